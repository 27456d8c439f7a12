// Hourvane's check for updates at its start, end to end: the built Hourvane
// and the built updater in an install tree of their own, the command file
// written by the project's tool, the version-definition file on a local HTTP
// server, all in a real X session with a window manager. With nothing newer
// the updater writes "False" and ends without a window; with a newer module
// it writes "True" and its window shows the row to update. Then the update
// itself, as an ordinary user asked through a stand-in for pkexec: "Rileva"
// and "Aggiorna" pressed, the question answered Yes, a script installer
// replacing a module, the success dialog and the row up to date.
#include "Fixtures.h"
#include "Pictures.h"
#include "QtPrinters.h"
#include "TestHttpServer.h"
#include "Waits.h"
#include "XSession.h"

#include "UpdaterIcons.h"
#include "untCommandFile.h"
#include "untLocalVersion.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QStyle>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <unistd.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using testing_support::ShowsImage;
using testing_support::TestHttpServer;

using testing_support::WaitUntil;

namespace {

const QString kSilentCheckLog = QStringLiteral("SilentCheck.log");

QByteArray ReadAll(const QString& strFile)
{
    QFile file(strFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool CopyExecutable(const QString& strFrom, const QString& strTo)
{
    QDir().mkpath(QFileInfo(strTo).path());
    return QFile::copy(strFrom, strTo) &&
           QFile::setPermissions(strTo, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// An install tree: Hourvane, its Media folder and the updater in Updater
// with its starter and its command file, made from plain lines by vanta_cmdfile.
class InstallTree {
public:
    InstallTree()
    {
        m_strRoot = QDir::homePath() + QStringLiteral("/install");
        const QString strBuilt = QFileInfo(QStringLiteral(HV_HOURVANE_PATH)).absolutePath();
        m_fOk = CopyExecutable(QStringLiteral(HV_HOURVANE_PATH), Hourvane()) &&
                CopyExecutable(QStringLiteral(VU_UPDATER_PATH), Updater()) &&
                CopyExecutable(QStringLiteral(VU_RUNAS_PATH),
                               QFileInfo(Updater()).path() + QStringLiteral("/vanta_runas"));
        QDirIterator media(strBuilt + QStringLiteral("/Media"), QDir::Files, QDirIterator::Subdirectories);
        while (media.hasNext()) {
            const QString strFile = media.next();
            const QString strCopy = m_strRoot + QStringLiteral("/Media/") +
                                    QDir(strBuilt + QStringLiteral("/Media")).relativeFilePath(strFile);
            QDir().mkpath(QFileInfo(strCopy).path());
            m_fOk = m_fOk && QFile::copy(strFile, strCopy);
        }
    }

    bool Ok() const { return m_fOk; }
    QString Hourvane() const { return m_strRoot + QStringLiteral("/Hourvane"); }
    QString Updater() const { return m_strRoot + QStringLiteral("/Updater/VantaUpdater_ENG"); }

    // Writes the command file through the project's tool; its error output, or "".
    QString WriteCommandFile(const QStringList& slPlain) const
    {
        const QString strPlain = QDir::homePath() + QStringLiteral("/command.txt");
        QFile plain(strPlain);
        if (!plain.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return plain.errorString();
        plain.write(slPlain.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        plain.close();
        QProcess tool;
        tool.start(QStringLiteral(VU_CMDFILE_PATH),
                   {QStringLiteral("write"), strPlain, vu::CommandFilePath(QFileInfo(Updater()).path())});
        if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return QStringLiteral("vanta_cmdfile failed: ") + QString::fromLocal8Bit(tool.readAllStandardError());
        return QString();
    }

private:
    QString m_strRoot;
    bool m_fOk = false;
};

// The processes that run this program file now (zombies have none).
QList<qint64> ProcessesOf(const QString& strProgram)
{
    QList<qint64> pids;
    const QString strTarget = QFileInfo(strProgram).canonicalFilePath();
    for (const QString& strPid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool fNumber = false;
        const qint64 pid = strPid.toLongLong(&fNumber);
        const QString strExe = QStringLiteral("/proc/") + strPid + QStringLiteral("/exe");
        if (fNumber && QFileInfo(strExe).symLinkTarget() == strTarget)
            pids.append(pid);
    }
    return pids;
}

QStringList VisibleUpdaterWindows(const XSession& session)
{
    return session
        .Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--name"), QStringLiteral("VantaUpdater")})
        .split(u'\n', Qt::SkipEmptyParts);
}

// The window's contents as the X server holds them.
QImage Capture(const XSession& session, const QString& strWindow)
{
    int intScreen = 0;
    xcb_connection_t* pConnection = xcb_connect(session.Display().toLocal8Bit().constData(), &intScreen);
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(pConnection, &xcb_disconnect);
    if (xcb_connection_has_error(pConnection))
        return {};
    const xcb_window_t window = strWindow.toUInt(nullptr, 0);
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
        xcb_get_geometry_reply(pConnection, xcb_get_geometry(pConnection, window), nullptr), &free);
    if (!geometry || geometry->depth != 24)
        return {};
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
        xcb_get_image_reply(pConnection,
                            xcb_get_image(pConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width,
                                          geometry->height, ~0u),
                            nullptr),
        &free);
    if (!image || xcb_get_image_data_length(image.get()) != int(geometry->width) * geometry->height * 4)
        return {};
    // 32 bits a pixel, blue first: Qt's RGB32 on this little-endian machine.
    return QImage(xcb_get_image_data(image.get()), geometry->width, geometry->height, geometry->width * 4,
                  QImage::Format_RGB32)
        .copy();
}

bool Shows(const QImage& picture, const QIcon& icon)
{
    return ShowsImage(picture, icon.pixmap(16, 16).toImage());
}

// The version with its last part one higher.
QString NextBuild(const QString& strVersion)
{
    QStringList slParts = strVersion.split(u'.');
    slParts.last() = QString::number(slParts.last().toLongLong() + 1);
    return slParts.join(u'.');
}

class CheckRoadE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
        ASSERT_TRUE(tree.Ok());
        // The connection test finds no network service to ask and counts the
        // machine as connected, whatever network this machine has.
        session.WithoutSystemBus();
        session.SetEnvironmentVariable(QStringLiteral("GIO_USE_NETWORK_MONITOR"), QStringLiteral("base"));
        strHourvaneVersion = vu::GetLocalFileVersion(tree.Hourvane());
        strUpdaterVersion = vu::GetLocalFileVersion(tree.Updater());
        ASSERT_NE(strHourvaneVersion, QStringLiteral("???"));
        ASSERT_NE(strUpdaterVersion, QStringLiteral("???"));
        const QString strError = tree.WriteCommandFile({
            QStringLiteral("SOFTWARE_NAME=Hourvane"),
            QStringLiteral("SERVER_NAME=Local test server"),
            QStringLiteral("VERSIGN_DEF_FILE_URL=") + server.Url(QStringLiteral("/hv/versions.def")),
            QStringLiteral("MODULE=Hourvane|") + tree.Hourvane() + u'|' + server.Url(QStringLiteral("/hv/Hourvane")) +
                QStringLiteral("|True"),
            QStringLiteral("MODULE=VantaUpdater|") + tree.Updater() + u'|' +
                server.Url(QStringLiteral("/hv/VantaUpdater")) + QStringLiteral("|False"),
        });
        ASSERT_TRUE(strError.isEmpty()) << strError;
        // Hourvane checks for updates at its start.
        const QString strConfig = QDir::homePath() + QStringLiteral("/.config/Hourvane/config.dat");
        QDir().mkpath(QFileInfo(strConfig).path());
        QDir().mkpath(QDir::homePath() + QStringLiteral("/Documents"));
        QFile config(strConfig);
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(">General\r\nCheckUpdatesOnStartup = True\r\nAlwaysOnTop = False\r\n<\r\n"
                     ">Confirmations\r\nConfirmExit = False\r\n<\r\n");
    }

    QByteArray Definitions(const QString& strUpdaterOnServer) const
    {
        return ("MODULE=Hourvane|" + strHourvaneVersion + "|01/02/2025\r\nMODULE=VantaUpdater|" + strUpdaterOnServer +
                "|15/01/2025\r\n")
            .toUtf8();
    }

    QString LogPath() const { return QDir::homePath() + QStringLiteral("/.config/VantaUpdater/") + kSilentCheckLog; }

    qsizetype DefinitionRequests() const
    {
        return server.Paths().count("/hv/versions.def");
    }

    XSession session;
    TestHttpServer server;
    InstallTree tree;
    QString strHourvaneVersion;
    QString strUpdaterVersion;
};

} // namespace

TEST_F(CheckRoadE2e, NothingNewerWritesFalseAndTheUpdaterEndsWithoutAWindow)
{
    server.Serve("/hv/versions.def", Definitions(strUpdaterVersion));
    QProcess* pHourvane = session.Start(tree.Hourvane());
    ASSERT_EQ(pHourvane->state(), QProcess::Running);

    // Until the verdict is there and the updater has ended, no window of it appears.
    // A quick check can start and end between two looks, so the verdict in this
    // fresh tree and the server's request, not a sighting, show that it ran.
    QStringList slSeen;
    QDeadlineTimer deadline(60s);
    while (!deadline.hasExpired()) {
        slSeen += VisibleUpdaterWindows(session);
        if (QFileInfo::exists(LogPath()) && ProcessesOf(tree.Updater()).isEmpty())
            break;
        QThread::msleep(50);
    }
    ASSERT_TRUE(QFileInfo::exists(LogPath())) << "no verdict";
    EXPECT_TRUE(ProcessesOf(tree.Updater()).isEmpty()) << "the updater did not end";
    EXPECT_TRUE(slSeen.isEmpty()) << slSeen.join(u' ');
    EXPECT_EQ(ReadAll(LogPath()), QByteArray("False\r\n"));
    EXPECT_EQ(DefinitionRequests(), 1);
    // Hourvane goes on.
    EXPECT_EQ(pHourvane->state(), QProcess::Running);
}

TEST_F(CheckRoadE2e, NewerModuleWritesTrueAndTheWindowShowsTheRowToUpdate)
{
    server.Serve("/hv/versions.def", Definitions(NextBuild(strUpdaterVersion)));
    QProcess* pHourvane = session.Start(tree.Hourvane());
    ASSERT_EQ(pHourvane->state(), QProcess::Running);

    const auto window = session.WaitForWindow(QStringLiteral("^VantaUpdater$"), 60s);
    ASSERT_TRUE(window) << "the updater shows no window";
    EXPECT_EQ(ReadAll(LogPath()), QByteArray("True\r\n"));
    EXPECT_EQ(DefinitionRequests(), 1);

    // The updater's row shows the image of a module to update, Hourvane's
    // that of one up to date; the window may still be painting at first.
    const QList<QIcon> icons = vu::icons::ImageList();
    session.Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), *window});
    bool fToUpdate = false;
    bool fUpToDate = false;
    QDeadlineTimer deadline(20s);
    while (!(fToUpdate && fUpToDate) && !deadline.hasExpired()) {
        const QImage picture = Capture(session, *window);
        fToUpdate = Shows(picture, icons[vu::icons::kToUpdate]);
        fUpToDate = Shows(picture, icons[vu::icons::kUpToDate]);
        if (!(fToUpdate && fUpToDate))
            QThread::msleep(100);
    }
    EXPECT_TRUE(fToUpdate) << "no row to update";
    EXPECT_TRUE(fUpToDate) << "no row up to date";

    // Esc closes the window and the updater ends.
    session.PressKeys(*window, {QStringLiteral("Escape")});
    QDeadlineTimer end(20s);
    while (!ProcessesOf(tree.Updater()).isEmpty() && !end.hasExpired())
        QThread::msleep(50);
    EXPECT_TRUE(ProcessesOf(tree.Updater()).isEmpty()) << "the updater did not end";
    EXPECT_EQ(pHourvane->state(), QProcess::Running);
}

// A server that sends a byte now and then would hold a check for long: the
// window's close, by Esc or by the window manager, ends the check and the
// updater at once, without a box, a verdict or a partial file.
TEST_F(CheckRoadE2e, ClosingDuringACheckEndsTheUpdaterAtOnce)
{
    const QString strFolder = QDir::homePath() + QStringLiteral("/.config/VantaUpdater");
    // Two bytes, twenty seconds apart.
    server.ServeAs("/hv/versions.def", "xx", TestHttpServer::Send::Drip, 1, 20000);
    for (const QString& strClose : {QStringLiteral("Escape"), QStringLiteral("alt+F4")}) {
        SCOPED_TRACE(strClose.toStdString());
        const qsizetype intRequests = DefinitionRequests();
        QProcess* pUpdater = session.Start(tree.Updater());
        const auto window = session.WaitForWindow(QStringLiteral("^VantaUpdater$"), 60s);
        ASSERT_TRUE(window) << "the updater shows no window";

        // Enter checks; the server has begun to send when the partial file is there.
        session.PressKeys(*window, {QStringLiteral("Return")});
        QDeadlineTimer started(30s);
        while (!(DefinitionRequests() > intRequests &&
                 QFileInfo::exists(strFolder + QStringLiteral("/versions.def.part"))) &&
               !started.hasExpired())
            QThread::msleep(20);
        ASSERT_GT(DefinitionRequests(), intRequests) << "no check";

        session.PressKeys(*window, {strClose});
        EXPECT_TRUE(WaitForExit(*pUpdater, 10s)) << "the updater did not end";
        EXPECT_EQ(pUpdater->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(pUpdater->exitCode(), 0);
        EXPECT_FALSE(QFileInfo::exists(strFolder + QStringLiteral("/versions.def.part")));
        EXPECT_FALSE(QFileInfo::exists(strFolder + QStringLiteral("/versions.def")));
        EXPECT_FALSE(QFileInfo::exists(LogPath()));
        EXPECT_TRUE(VisibleUpdaterWindows(session).isEmpty());
    }
}

// --- the update ---

namespace {

// The icon of a task dialog as the updater's style draws it.
QImage DialogIcon(QStyle::StandardPixmap icon)
{
    QStyle* pStyle = QApplication::style();
    const int intSize = pStyle->pixelMetric(QStyle::PM_MessageBoxIconSize);
    return pStyle->standardIcon(icon).pixmap(intSize, intSize).toImage();
}

// The visible windows named exactly "VantaUpdater" other than those given.
std::optional<QString> WaitForOtherUpdaterWindow(const XSession& session, const QStringList& slKnown)
{
    QDeadlineTimer deadline(60s);
    while (!deadline.hasExpired()) {
        for (const QString& strWindow : VisibleUpdaterWindows(session)) {
            if (!slKnown.contains(strWindow) && session.WindowName(strWindow) == QStringLiteral("VantaUpdater"))
                return strWindow;
        }
        QThread::msleep(50);
    }
    return std::nullopt;
}

// Whether the window comes to show the picture within twenty seconds; it may still be painting.
template <typename Fn>
bool WaitForPicture(const XSession& session, const QString& strWindow, Fn fnShows)
{
    QDeadlineTimer deadline(20s);
    while (!deadline.hasExpired()) {
        if (fnShows(Capture(session, strWindow)))
            return true;
        QThread::msleep(100);
    }
    return false;
}

// Enter checks; once a row to update shows, the update button has the focus
// and Enter presses it: the question that follows, or none.
std::optional<QString> CheckAndAskToUpdate(const XSession& session, const QString& strWindow)
{
    const QList<QIcon> icons = vu::icons::ImageList();
    session.PressKeys(strWindow, {QStringLiteral("Return")});
    if (!WaitForPicture(session, strWindow,
                        [&](const QImage& picture) { return Shows(picture, icons[vu::icons::kToUpdate]); }))
        return std::nullopt;
    session.PressKeys(strWindow, {QStringLiteral("Return")});
    return WaitForOtherUpdaterWindow(session, {strWindow});
}

// Every start through pkexec goes to a stand-in, never to the system's, which
// would ask for a password, or fail where no polkit agent runs. In a user
// namespace the system's pkexec is no setuid program and ends with 127, which
// the updater takes for a refusal: so each test of this road checks that the
// stand-in answered.

// A stand-in for the system's pkexec: it records how it answered and,
// after the moment a user takes at the prompt, refuses as pkexec does when its
// caller has ended meanwhile, or hands over to the program.
QByteArray StandInPkexec(const QString& strLog)
{
    return "#!/bin/bash\n"
           "log='" + strLog.toUtf8() + "'\n"
           "parent=$PPID\n"
           // the starter, DISPLAY=..., --, the program, /silent
           "program=\"${@: -2:1}\"\n"
           "program=\"${program##*/}\"\n"
           "i=0\n"
           "while [ $i -lt 50 ]; do\n"
           "  if [ \"$(cut -d' ' -f4 /proc/$$/stat)\" != \"$parent\" ]; then\n"
           "    echo \"refused $program\" >>\"$log\"\n"
           "    echo 'Refusing to render service to dead parents.' >&2\n"
           "    exit 127\n"
           "  fi\n"
           "  sleep 0.02; i=$((i+1))\n"
           "done\n"
           "echo \"handed over $program\" >>\"$log\"\n"
           // Once authorised pkexec closes every descriptor but the standard ones.
           "for fd in $(ls /proc/$$/fd); do\n"
           "  case $fd in 0|1|2|255) ;; *) eval \"exec $fd>&-\" ;; esac\n"
           "done\n"
           "exec \"$@\"\n";
}

// The updater as an ordinary user, who is asked through pkexec, with the
// stand-in mounted over the system's pkexec in a mount namespace of its own.
// The administrator runs it in a user namespace of its own as uid 1000;
// another user first becomes root of a user namespace, to mount.
QProcess* StartAsUser(XSession& session, const QString& strStandIn, const QString& strProgram)
{
    QStringList slArgs;
    if (::geteuid() != 0)
        slArgs << QStringLiteral("--user") << QStringLiteral("--map-root-user");
    slArgs << QStringLiteral("--mount") << QStringLiteral("sh") << QStringLiteral("-c")
           << QStringLiteral("mount --bind \"$1\" /usr/bin/pkexec && shift && exec \"$@\"") << QStringLiteral("sh")
           << strStandIn << QStringLiteral("unshare") << QStringLiteral("--user") << QStringLiteral("--map-user=1000")
           << QStringLiteral("--map-group=1000") << strProgram;
    return session.Start(QStringLiteral("unshare"), slArgs);
}

const char* const kNoPkexec =
    "pkexec is not installed (scripts/install-deps.sh installs it): there is nothing to mount the stand-in over";

// The update as an ordinary user, through the stand-in, which every test here
// asks; the stand-in and its record in the private HOME, for their owner alone.
class InstallRoadE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The road through pkexec is the one users take: it is tested here, not skipped.
        ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/usr/bin/pkexec"))) << kNoPkexec;
        ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
        ASSERT_TRUE(tree.Ok());
        session.WithoutSystemBus();
        session.SetEnvironmentVariable(QStringLiteral("GIO_USE_NETWORK_MONITOR"), QStringLiteral("base"));
        vu_test::WriteBytes(strStandIn, StandInPkexec(strLog));
        ASSERT_TRUE(QFile::setPermissions(strStandIn,
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    // Whatever a test expects of pkexec, the stand-in gave it: without its
    // mark, the answer came from elsewhere.
    void TearDown() override
    {
        const QByteArray log = ReadAll(strLog);
        EXPECT_TRUE(log.startsWith("handed over ") || log.startsWith("refused "))
            << "the stand-in for pkexec was not asked: " << log.toStdString();
    }

    QProcess* StartUpdater() { return StartAsUser(session, strStandIn, tree.Updater()); }

    const QString strStandIn = QDir::homePath() + QStringLiteral("/pkexec-stand-in");
    const QString strLog = QDir::homePath() + QStringLiteral("/pkexec.log");
    XSession session;
    TestHttpServer server;
    InstallTree tree;
};

} // namespace

TEST_F(InstallRoadE2e, AnsweredYesTheInstallerReplacesTheModuleAndTheUpdateSucceeds)
{
    // A module of the product at 3.1.0.7; its installer puts 3.1.0.8 in place.
    const QString strTools = QFileInfo(tree.Hourvane()).path() + QStringLiteral("/HvTools");
    const QString strNew = QDir::homePath() + QStringLiteral("/new/HvTools");
    const QString strArgs = QDir::homePath() + QStringLiteral("/installer-args");
    QDir().mkpath(QFileInfo(strNew).path());
    vu_test::WriteBytes(strTools, vu_test::PeWithFileVersion(QStringLiteral("3.1.0.7")));
    vu_test::WriteBytes(strNew, vu_test::PeWithFileVersion(QStringLiteral("3.1.0.8")));
    server.Serve("/hv/HvTools-setup", "#!/bin/sh\n"
                                      "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" +
                                          strArgs.toUtf8() + "'\n"
                                          "cp '" + strNew.toUtf8() + "' '" + strTools.toUtf8() + "'\n");
    const QString strHourvane = vu::GetLocalFileVersion(tree.Hourvane());
    const QString strUpdater = vu::GetLocalFileVersion(tree.Updater());
    server.Serve("/hv/versions.def", ("MODULE=Hourvane|" + strHourvane + "|01/02/2025\r\nMODULE=HvTools|3.1.0.8|"
                                      "01/03/2025\r\nMODULE=VantaUpdater|" + strUpdater + "|15/01/2025\r\n")
                                         .toUtf8());
    const QString strError = tree.WriteCommandFile({
        QStringLiteral("SOFTWARE_NAME=Hourvane"),
        QStringLiteral("SERVER_NAME=Local test server"),
        QStringLiteral("VERSIGN_DEF_FILE_URL=") + server.Url(QStringLiteral("/hv/versions.def")),
        QStringLiteral("MODULE=Hourvane|") + tree.Hourvane() + u'|' + server.Url(QStringLiteral("/hv/Hourvane")) +
            QStringLiteral("|True"),
        QStringLiteral("MODULE=HvTools|") + strTools + u'|' + server.Url(QStringLiteral("/hv/HvTools-setup")) +
            QStringLiteral("|False"),
        QStringLiteral("MODULE=VantaUpdater|") + tree.Updater() + u'|' +
            server.Url(QStringLiteral("/hv/VantaUpdater")) + QStringLiteral("|False"),
    });
    ASSERT_TRUE(strError.isEmpty()) << strError;

    QProcess* pUpdater = StartUpdater();
    const auto window = session.WaitForWindow(QStringLiteral("^VantaUpdater$"), 60s);
    ASSERT_TRUE(window) << "the updater shows no window";
    const QList<QIcon> icons = vu::icons::ImageList();

    // The question, with its default button Yes ("Sì").
    const auto question = CheckAndAskToUpdate(session, *window);
    ASSERT_TRUE(question) << "no row to update, or no question";
    EXPECT_TRUE(WaitForPicture(session, *question, [](const QImage& picture) {
        return ShowsImage(picture, DialogIcon(QStyle::SP_MessageBoxQuestion));
    })) << "the question shows no question icon";
    session.PressKeys(*question, {QStringLiteral("Return")});

    // The verdict: success.
    const auto verdict = WaitForOtherUpdaterWindow(session, {*window, *question});
    ASSERT_TRUE(verdict) << "no verdict";
    EXPECT_TRUE(WaitForPicture(session, *verdict, [](const QImage& picture) {
        return ShowsImage(picture, DialogIcon(QStyle::SP_MessageBoxInformation));
    })) << "the verdict shows no information icon";
    EXPECT_FALSE(ShowsImage(Capture(session, *verdict), DialogIcon(QStyle::SP_MessageBoxCritical)));
    EXPECT_EQ(ReadAll(strLog), QByteArray("handed over HvTools-setup\n"));
    EXPECT_EQ(ReadAll(strArgs), QByteArray("[/silent]\n"));
    EXPECT_EQ(vu::GetLocalFileVersion(strTools), QStringLiteral("3.1.0.8"));
    session.PressKeys(*verdict, {QStringLiteral("Return")});

    // Every row is up to date now.
    EXPECT_TRUE(WaitForPicture(session, *window, [&](const QImage& picture) {
        return Shows(picture, icons[vu::icons::kUpToDate]) && !Shows(picture, icons[vu::icons::kToUpdate]) &&
               VisibleUpdaterWindows(session) == QStringList{*window};
    })) << "a row is still to update";

    session.PressKeys(*window, {QStringLiteral("Escape")});
    EXPECT_TRUE(WaitForExit(*pUpdater, 20s)) << "the updater did not end";
}

// --- started from the menu of Hourvane's window kept on top ---

namespace {

// A menu of the process is open: a shown window that the window manager leaves alone.
bool MenuOpen(const XSession& session, qint64 pid)
{
    const QStringList slWindows = session
                                      .Run(QStringLiteral("xdotool"), {QStringLiteral("search"),
                                                                       QStringLiteral("--onlyvisible"),
                                                                       QStringLiteral("--pid"), QString::number(pid)})
                                      .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& strWindow : slWindows) {
        if (session.Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), strWindow.trimmed()})
                .contains(QStringLiteral("Override Redirect State: yes")))
            return true;
    }
    return false;
}

} // namespace

TEST_F(CheckRoadE2e, FromTheMenuOfTheWindowKeptOnTopTheUpdaterShowsAboveItAndTakesKeys)
{
    // Without a notification area Hourvane shows its window at start, kept on top.
    ASSERT_TRUE(session.RestartWindowManager(XSession::Tray::Without)) << session.Error();
    QFile config(QDir::homePath() + QStringLiteral("/.config/Hourvane/config.dat"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(">General\r\nCheckUpdatesOnStartup = False\r\nAlwaysOnTop = True\r\n<\r\n");
    config.close();
    server.Serve("/hv/versions.def", Definitions(NextBuild(strUpdaterVersion)));
    QProcess* pHourvane = session.Start(tree.Hourvane());
    const auto main = session.WaitForWindow(QStringLiteral("^Hourvane$"), 60s);
    ASSERT_TRUE(main) << "Hourvane shows no window";
    ASSERT_TRUE(session.Run(QStringLiteral("xprop"), {QStringLiteral("-id"), *main, QStringLiteral("_NET_WM_STATE")})
                    .contains(QStringLiteral("_NET_WM_STATE_ABOVE")))
        << "Hourvane's window is not kept on top";

    // Tools (the third menu), "Check for updates..." after "Always on top" and "Options...".
    ASSERT_TRUE(WaitUntil([&] {
        session.Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), *main,
                                                QStringLiteral("12"), QStringLiteral("8"), QStringLiteral("click"),
                                                QStringLiteral("1")});
        return WaitUntil([&] { return MenuOpen(session, pHourvane->processId()); }, 5s);
    })) << "the File menu did not open";
    session.Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                            QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Down"),
                                            QStringLiteral("Down"), QStringLiteral("Return")});

    const auto window = session.WaitForWindow(QStringLiteral("^VantaUpdater$"), 60s);
    ASSERT_TRUE(window) << "the updater shows no window";
    const quint32 idMain = main->toUInt();
    const quint32 idUpdater = window->toUInt();
    EXPECT_TRUE(WaitUntil([&] {
        const int intMain = session.StackingIndex(idMain);
        return intMain >= 0 && session.StackingIndex(idUpdater) > intMain;
    })) << "the updater's window is below Hourvane's";
    EXPECT_TRUE(WaitUntil([&] { return session.ActiveWindow() == idUpdater; })) << session.ActiveWindow();
    EXPECT_EQ(DefinitionRequests(), 0);

    // The user works in it: Enter, typed to whatever has the focus, presses
    // "Rileva", and the check marks the row to update.
    session.Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                            QStringLiteral("Return")});
    const QList<QIcon> icons = vu::icons::ImageList();
    EXPECT_TRUE(WaitForPicture(session, *window, [&](const QImage& picture) {
        return Shows(picture, icons[vu::icons::kToUpdate]);
    })) << "no row to update";
    EXPECT_EQ(DefinitionRequests(), 1);

    // Esc closes it, and the updater ends; Hourvane goes on.
    session.Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                                            QStringLiteral("Escape")});
    EXPECT_TRUE(WaitUntil([&] { return ProcessesOf(tree.Updater()).isEmpty(); })) << "the updater did not end";
    EXPECT_EQ(pHourvane->state(), QProcess::Running);
}

// The road README follows: no notification area, so Hourvane shows its
// window at start, and its check at start finds an update, or fails. Whether
// Hourvane's window is kept on top or not, each box and window of the
// updater comes above it, as the top-most window on the screen.
TEST_F(CheckRoadE2e, AtHourvanesStartTheUpdatersBoxesAndWindowShowAboveItsWindow)
{
    ASSERT_TRUE(session.RestartWindowManager(XSession::Tray::Without)) << session.Error();
    const QByteArray update = "UsrMsg_on_UpdateAvailable=A new version of Hourvane is ready to install.\r\n" +
                              Definitions(NextBuild(strUpdaterVersion));
    struct Case {
        const char* szName;
        bool fOnTop;
        bool fUpdate; // else the definition file is not found
    };
    for (const Case c : {Case{"kept on top, an update", true, true}, Case{"not on top, an update", false, true},
                         Case{"kept on top, no definition file", true, false},
                         Case{"not on top, no definition file", false, false}}) {
        SCOPED_TRACE(c.szName);
        QFile config(QDir::homePath() + QStringLiteral("/.config/Hourvane/config.dat"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(QByteArray(">General\r\nCheckUpdatesOnStartup = True\r\nAlwaysOnTop = ") +
                     (c.fOnTop ? "True" : "False") + "\r\n<\r\n>Confirmations\r\nConfirmExit = False\r\n<\r\n");
        config.close();
        if (c.fUpdate)
            server.Serve("/hv/versions.def", update);
        else
            server.Status("/hv/versions.def", 404, "Not here");
        const qsizetype intRequests = DefinitionRequests();
        QProcess* pHourvane = session.Start(tree.Hourvane());

        const auto main = session.WaitForWindow(QStringLiteral("^Hourvane$"), 60s);
        ASSERT_TRUE(main) << "Hourvane shows no window";
        const quint32 idMain = main->toUInt();
        const auto AboveAll = [&](const QString& strWindow) {
            return WaitUntil([&] {
                const int intMain = session.StackingIndex(idMain);
                const int intWindow = session.StackingIndex(strWindow.toUInt());
                return intMain >= 0 && intWindow > intMain && intWindow == session.TopMappedIndex();
            });
        };

        const auto box = session.WaitForWindow(
            c.fUpdate ? QStringLiteral("^VantaUpdater$") : QStringLiteral("^VantaUpdater - Download fallito$"), 60s);
        ASSERT_TRUE(box) << "the updater shows no box";
        EXPECT_TRUE(AboveAll(*box)) << "the box is below Hourvane's window, or not on top";
        EXPECT_GT(DefinitionRequests(), intRequests);
        session.PressKeys(*box, {QStringLiteral("Return")});

        if (c.fUpdate) {
            const auto window = WaitForOtherUpdaterWindow(session, {*box});
            ASSERT_TRUE(window) << "the updater shows no window";
            EXPECT_TRUE(AboveAll(*window)) << "the updater's window is below Hourvane's window, or not on top";
            EXPECT_EQ(ReadAll(LogPath()), QByteArray("True\r\n"));
            session.PressKeys(*window, {QStringLiteral("Escape")});
        }
        EXPECT_TRUE(WaitUntil([&] { return ProcessesOf(tree.Updater()).isEmpty(); })) << "the updater did not end";
        EXPECT_EQ(pHourvane->state(), QProcess::Running);
        pHourvane->kill();
        ASSERT_TRUE(WaitForExit(*pHourvane, 20s));
    }
}

namespace {

// The window the given one is transient for, or 0.
quint32 TransientFor(const XSession& session, const QString& strWindow)
{
    const QString strProp =
        session.Run(QStringLiteral("xprop"), {QStringLiteral("-id"), strWindow, QStringLiteral("WM_TRANSIENT_FOR")});
    const qsizetype intHash = strProp.indexOf(u'#');
    return intHash < 0 ? 0 : strProp.mid(intHash + 1).trimmed().toUInt(nullptr, 16);
}

bool KeptOnTop(const XSession& session, const QString& strWindow)
{
    return session.Run(QStringLiteral("xprop"), {QStringLiteral("-id"), strWindow, QStringLiteral("_NET_WM_STATE")})
        .contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
}

} // namespace

// The updater's own row listed before another out-of-date module: that
// module is installed first and awaited, the updater's own installer is
// started last, and the updater ends only once both have been handed over.
// A module left at its old version is told once the own installer has been
// handed over, in a box like the others, before the updater ends.
TEST_F(InstallRoadE2e, ThroughPkexecTheOwnInstallerComesLastAndNothingIsRefused)
{
    // A decoy first on the search path, where any program of the session could put one.
    const QString strBin = QDir::homePath() + QStringLiteral("/bin");
    QDir().mkpath(strBin);
    vu_test::WriteBytes(strBin + QStringLiteral("/pkexec"),
                        "#!/bin/sh\necho 'the search path' >>'" + strLog.toUtf8() + "'\nexit 127\n");
    ASSERT_TRUE(QFile::setPermissions(strBin + QStringLiteral("/pkexec"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    session.SetEnvironmentVariable(QStringLiteral("PATH"), strBin + u':' + qEnvironmentVariable("PATH"));

    // HvTools at 3.1.0.7, whose installer puts 3.1.0.8 in place, or leaves it;
    // the updater's own installer records its arguments.
    const QString strTools = QFileInfo(tree.Hourvane()).path() + QStringLiteral("/HvTools");
    const QString strNew = QDir::homePath() + QStringLiteral("/new/HvTools");
    const QString strOwnArgs = QDir::homePath() + QStringLiteral("/updater-setup-args");
    QDir().mkpath(QFileInfo(strNew).path());
    vu_test::WriteBytes(strNew, vu_test::PeWithFileVersion(QStringLiteral("3.1.0.8")));
    server.Serve("/hv/VantaUpdater-setup", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >'" +
                                               strOwnArgs.toUtf8() + "'\n");
    const QString strUpdater = vu::GetLocalFileVersion(tree.Updater());
    server.Serve("/hv/versions.def", ("MODULE=VantaUpdater|" + NextBuild(strUpdater) +
                                      "|15/01/2025\r\nMODULE=HvTools|3.1.0.8|01/03/2025\r\n")
                                         .toUtf8());
    const QString strError = tree.WriteCommandFile({
        QStringLiteral("SOFTWARE_NAME=Hourvane"),
        QStringLiteral("SERVER_NAME=Local test server"),
        QStringLiteral("VERSIGN_DEF_FILE_URL=") + server.Url(QStringLiteral("/hv/versions.def")),
        QStringLiteral("MODULE=VantaUpdater|") + tree.Updater() + u'|' +
            server.Url(QStringLiteral("/hv/VantaUpdater-setup")) + QStringLiteral("|False"),
        QStringLiteral("MODULE=HvTools|") + strTools + u'|' + server.Url(QStringLiteral("/hv/HvTools-setup")) +
            QStringLiteral("|False"),
    });
    ASSERT_TRUE(strError.isEmpty()) << strError;

    struct Case {
        const char* szName;
        bool fToolsInstalled;
    };
    for (const Case c : {Case{"every installer works", true}, Case{"HvTools left at its old version", false}}) {
        SCOPED_TRACE(c.szName);
        QFile::remove(strLog);
        QFile::remove(strOwnArgs);
        vu_test::WriteBytes(strTools, vu_test::PeWithFileVersion(QStringLiteral("3.1.0.7")));
        server.Serve("/hv/HvTools-setup", c.fToolsInstalled ? "#!/bin/sh\ncp '" + strNew.toUtf8() + "' '" +
                                                                  strTools.toUtf8() + "'\n"
                                                            : QByteArray("#!/bin/sh\nexit 0\n"));

        QProcess* pUpdater = StartUpdater();
        const auto window = session.WaitForWindow(QStringLiteral("^VantaUpdater$"), 60s);
        ASSERT_TRUE(window) << "the updater shows no window";
        const auto question = CheckAndAskToUpdate(session, *window);
        ASSERT_TRUE(question) << "no row to update, or no question";
        const bool fQuestionOnTop = KeptOnTop(session, *question);
        session.PressKeys(*question, {QStringLiteral("Return")});

        const QByteArray handedOver("handed over HvTools-setup\nhanded over VantaUpdater-setup\n");
        if (!c.fToolsInstalled) {
            // The box comes once pkexec has taken the own installer over, above the window, as the question.
            const auto box = WaitForOtherUpdaterWindow(session, {*window, *question});
            ASSERT_TRUE(box) << "no box names the module left behind";
            EXPECT_EQ(ReadAll(strLog), handedOver);
            EXPECT_EQ(TransientFor(session, *box), window->toUInt());
            EXPECT_EQ(KeptOnTop(session, *box), fQuestionOnTop);
            EXPECT_TRUE(WaitForPicture(session, *box, [](const QImage& picture) {
                return ShowsImage(picture, DialogIcon(QStyle::SP_MessageBoxCritical));
            })) << "the box shows no error icon";
            session.PressKeys(*box, {QStringLiteral("Return")});
        }

        // The window closes for the updater's own installer and the program ends.
        EXPECT_TRUE(WaitForExit(*pUpdater, 60s)) << "the updater did not end";
        QDeadlineTimer deadline(20s);
        while (ReadAll(strLog).count('\n') < 2 && !deadline.hasExpired())
            QThread::msleep(50);
        EXPECT_EQ(ReadAll(strLog), handedOver);
        EXPECT_EQ(vu::GetLocalFileVersion(strTools),
                  c.fToolsInstalled ? QStringLiteral("3.1.0.8") : QStringLiteral("3.1.0.7"));
        // Not awaited: it may still be writing.
        QDeadlineTimer ownDeadline(20s);
        while (ReadAll(strOwnArgs) != "[/silent]\n" && !ownDeadline.hasExpired())
            QThread::msleep(50);
        EXPECT_EQ(ReadAll(strOwnArgs), QByteArray("[/silent]\n"));
    }
}
