// Hourvane itself in a real X session: the Exit command ends the program at
// once while its icon reader still draws the picture of a program's icon, a
// picture that takes minutes, and no reader outlives it.
#include "ChildProcesses.h"
#include "HourvaneE2e.h"
#include "Pictures.h"
#include "QtPrinters.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>


using namespace std::chrono_literals;
using namespace hv_e2e;

namespace {

bool WriteFile(const QString& strFile, const QByteArray& bytes)
{
    QFile file(strFile);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(ExitE2e, ExitEndsTheProgramWhileTheIconReaderStillDraws)
{
    // The window helper's desktop entry names a drawing that takes long to read.
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString strHelper = QFileInfo(QStringLiteral(HV_XWINDOW_HELPER_PATH)).canonicalFilePath();
    ASSERT_TRUE(WriteFile(data.filePath(QStringLiteral("slow.svg")), testing_support::SlowSvg(20000)));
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
    // The reader is at it; its deadline ends it after a few seconds, so Exit follows at once.
    qint64 reader = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto readers = testing_support::RunningChildren(pHourvane->processId(), "hv_icon_reader");
            if (readers.size() != 1 || readers.first().dblCpuSeconds < 0.3)
                return false;
            reader = readers.first().pid;
            return true;
        },
        60s))
        << "the picture is not being drawn";

    ASSERT_TRUE(ExitThroughTrayMenu(session, pHourvane->processId(), hourvane.strTray))
        << "the tray menu does not show";
    ASSERT_TRUE(WaitForExit(*pHourvane, 10s)) << "Hourvane did not end while the picture was drawn";
    EXPECT_TRUE(EndedNormally(*pHourvane, strMessages));
    EXPECT_TRUE(WaitFor([&] { return !testing_support::IsRunning(reader); }, 10s)) << "the reader outlived Hourvane";
}
