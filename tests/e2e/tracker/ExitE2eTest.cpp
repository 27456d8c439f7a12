// Hourvane itself in a real X session: the Exit command ends the program at
// once while the picture of a program's icon is still being read, a picture
// that takes many seconds (a drawing of very many text elements).
#include "HourvaneE2e.h"
#include "QtPrinters.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

using namespace std::chrono_literals;
using namespace hv_e2e;

namespace {

bool WriteFile(const QString& strFile, const QByteArray& bytes)
{
    QFile file(strFile);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The most processor time, in seconds, that one thread of the process other
// than its main thread has taken.
double BusiestOtherThreadSeconds(qint64 pid)
{
    const QString strTasks = QStringLiteral("/proc/%1/task").arg(pid);
    double dblMost = 0;
    for (const QString& strTid : QDir(strTasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (strTid.toLongLong() == pid)
            continue;
        // Fields after the name, which is in parentheses: utime and stime are the 12th and 13th.
        const QString strStat = ReadText(strTasks + u'/' + strTid + QStringLiteral("/stat"));
        const QStringList fields = strStat.mid(strStat.lastIndexOf(u')') + 2).split(u' ');
        if (fields.size() > 12)
            dblMost =
                std::max(dblMost, (fields[11].toDouble() + fields[12].toDouble()) / double(::sysconf(_SC_CLK_TCK)));
    }
    return dblMost;
}

} // namespace

TEST(ExitE2e, ExitEndsTheProgramWhileAnIconPictureIsStillRead)
{
    // The window helper's desktop entry names a drawing that takes long to read.
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString strHelper = QFileInfo(QStringLiteral(HV_XWINDOW_HELPER_PATH)).canonicalFilePath();
    QByteArray slow = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">";
    for (int i = 0; i < 200000; ++i)
        slow += "<text x=\"1\" y=\"9\">a</text>";
    ASSERT_TRUE(WriteFile(data.filePath(QStringLiteral("slow.svg")), slow + "</svg>\n"));
    ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("applications"))));
    ASSERT_TRUE(WriteFile(data.filePath(QStringLiteral("applications/helper.desktop")),
                          "[Desktop Entry]\nType=Application\nName=Helper\nExec=" + strHelper.toUtf8() +
                              "\nIcon=" + data.filePath(QStringLiteral("slow.svg")).toUtf8() + '\n'));

    XSession session;
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    UsePrivateSessionBus(session, bus);
    session.SetEnvironmentVariable(QStringLiteral("XDG_DATA_HOME"), data.path());
    session.SetEnvironmentVariable(QStringLiteral("XDG_DATA_DIRS"), data.filePath(QStringLiteral("none")));

    const QString strHome = QDir::homePath();
    const QString strMessages = strHome + QStringLiteral("/.config/Hourvane/HVN_AppMessage.log");
    const QString strAppLog = strHome + QStringLiteral("/Documents/Hourvane/DBAppReg.dat");
    QFile::remove(strMessages);
    QFile::remove(strAppLog);
    WriteQuietSettings(strHome);

    const ShownHourvane hourvane = StartAndShowMainWindow(session, strMessages);
    ASSERT_TRUE(hourvane.strError.isEmpty()) << hourvane.strError.toStdString();
    QProcess* pHourvane = hourvane.pProcess;

    // Once the helper's entry is written, the main window draws its row and
    // asks for its icon.
    session.Start(strHelper, {QStringLiteral("Alpha")});
    const auto alpha = session.WaitForWindow(QStringLiteral("^Alpha$"));
    ASSERT_TRUE(alpha);
    ASSERT_TRUE(WriteEntryOf(session, *alpha, QStringLiteral("Alpha"), hourvane.strMain, strAppLog))
        << "the helper's entry was not written";
    ASSERT_TRUE(WaitFor([&] { return BusiestOtherThreadSeconds(pHourvane->processId()) >= 1.0; }, 60s))
        << "the picture is not being read";

    ASSERT_TRUE(ExitThroughTrayMenu(session, pHourvane->processId(), hourvane.strTray))
        << "the tray menu does not show";
    ASSERT_TRUE(WaitForExit(*pHourvane, 10s)) << "Hourvane did not end while the picture was read";
    EXPECT_TRUE(EndedNormally(*pHourvane, strMessages));
}
