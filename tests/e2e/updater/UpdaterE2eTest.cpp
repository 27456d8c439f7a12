// The built updater in a real X session with a window manager, copied into a
// folder of the private HOME: without a command file it shows its box and
// ends when the box is answered; with one it shows its main window, which
// Esc closes, and the program ends.
#include "Fixtures.h"
#include "QtPrinters.h"
#include "XSession.h"

#include "untCommandFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSize>

using namespace std::chrono_literals;

namespace {

// The program's copy in HOME/app/Updater, where it looks for its command file.
QString CopyProgram()
{
    const QString strFolder = QDir::homePath() + QStringLiteral("/app/Updater");
    const QString strCopy = strFolder + QStringLiteral("/VantaUpdater_ENG");
    EXPECT_TRUE(QDir().mkpath(strFolder));
    QFile::remove(strCopy);
    EXPECT_TRUE(QFile::copy(QStringLiteral(VU_UPDATER_PATH), strCopy));
    EXPECT_TRUE(QFile::setPermissions(strCopy, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner));
    QFile::remove(vu::CommandFilePath(strFolder));
    return strCopy;
}

// The visible windows of a process.
QStringList VisibleWindowsOf(const XSession& session, qint64 pid)
{
    const QString strIds = session.Run(QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(pid)});
    return strIds.split(u'\n', Qt::SkipEmptyParts);
}

QSize WindowSize(const XSession& session, const QString& strWindow)
{
    const QString strOut =
        session.Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), strWindow});
    const auto match = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(strOut);
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

} // namespace

TEST(UpdaterE2e, WithoutCommandFileTheBoxIsAnsweredAndTheProgramEnds)
{
    XSession session;
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    const QString strProgram = CopyProgram();

    QProcess* pUpdater = session.Start(strProgram, {QStringLiteral("/nochkmods")});
    ASSERT_EQ(pUpdater->state(), QProcess::Running);
    // The box is titled with the main window's caption; the main window itself stays hidden.
    const auto box = session.WaitForWindow(QStringLiteral("^VantaUpdater$"));
    ASSERT_TRUE(box) << "no box";
    EXPECT_EQ(session.WindowName(*box), QStringLiteral("VantaUpdater"));
    EXPECT_EQ(VisibleWindowsOf(session, pUpdater->processId()), QStringList{*box});
    EXPECT_NE(WindowSize(session, *box), QSize(658, 426));
    EXPECT_EQ(pUpdater->state(), QProcess::Running);

    session.PressKeys(*box, {QStringLiteral("Return")});
    ASSERT_TRUE(WaitForExit(*pUpdater, 20s)) << "the program did not end";
    EXPECT_EQ(pUpdater->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pUpdater->exitCode(), 0);
}

TEST(UpdaterE2e, WithCommandFileTheMainWindowShowsAndEscEndsTheProgram)
{
    XSession session;
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    const QString strProgram = CopyProgram();
    // The one module is the program itself, so nothing is missing.
    vu_test::WriteBytes(vu::CommandFilePath(QDir::homePath() + QStringLiteral("/app/Updater")),
                        vu_test::MakeFile({QStringLiteral("SOFTWARE_NAME=Hourvane"),
                                           QStringLiteral("SERVER_NAME=Vanta server"),
                                           QStringLiteral("MODULE=VantaUpdater|") + strProgram +
                                               QStringLiteral("|http://updates.example.org/VantaUpdater.exe|False")}));

    QProcess* pUpdater = session.Start(strProgram);
    const auto main = session.WaitForWindow(QStringLiteral("^VantaUpdater$"));
    ASSERT_TRUE(main) << "no main window";
    EXPECT_EQ(WindowSize(session, *main), QSize(658, 426));
    EXPECT_EQ(VisibleWindowsOf(session, pUpdater->processId()), QStringList{*main});

    session.PressKeys(*main, {QStringLiteral("Escape")});
    ASSERT_TRUE(WaitForExit(*pUpdater, 20s)) << "the program did not end";
    EXPECT_EQ(pUpdater->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pUpdater->exitCode(), 0);
}
