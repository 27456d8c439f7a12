// Hourvane itself in a real X session with a window manager and a private
// session bus: windows of two programs come in front in turn, one caption
// changes, the screen saver locks and unlocks, and the Exit command of the
// tray menu ends the program. The application log then holds exactly the
// expected lines.
#include "HourvaneE2e.h"
#include "QtPrinters.h"
#include "ScopedGlobal.h"
#include "XSession.h"

#include "untMonitor.h"

#include "platform/LocaleFormats.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <thread>

using namespace std::chrono_literals;

namespace {

// The separator between the fields of each line of the application log.
const QString kSep = QStringLiteral("\u00a4");

QString ReadText(const QString& strFile)
{
    QFile file(strFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The same polling as hv_e2e::WaitFor, with the condition fixed to the file containing the text.
bool WaitForText(const QString& strFile, const QString& strText, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!ReadText(strFile).contains(strText)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

void SendScreenSaverActive(const QString& strBus, bool fActive)
{
    // Qt reuses an open connection with this name, so the unlock signal goes out over the same
    // connection as the lock signal.
    QDBusConnection bus = QDBusConnection::connectToBus(strBus, QStringLiteral("hv-e2e-sender"));
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("ActiveChanged"));
    // The single boolean argument is true for the lock and false for the unlock.
    signal << fActive;
    // Inside this void helper, ASSERT_TRUE only returns from the helper. The test goes on to its
    // wait for the message log.
    ASSERT_TRUE(bus.send(signal));
    // A call after the signal returns once the bus has taken it.
    bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
}

// The seven fields of each line of the application log.
QList<QStringList> Records(const QString& strFile)
{
    QList<QStringList> records;
    // SkipEmptyParts drops the empty piece after the final CRLF, so each record stands for one
    // real line.
    for (const QString& strLine : ReadText(strFile).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        records << strLine.split(kSep);
    return records;
}

} // namespace

TEST(MainRoadE2e, WindowsLockUnlockAndExit)
{
    XSession session;
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    // This comes before Hourvane is started, so Hourvane sees the private bus and no system bus.
    hv_e2e::UsePrivateSessionBus(session, bus);

    const QString strHome = QDir::homePath();
    QDir().mkpath(strHome + QStringLiteral("/Documents"));
    QDir().mkpath(strHome + QStringLiteral("/.config/Hourvane"));
    {
        QFile config(strHome + QStringLiteral("/.config/Hourvane/config.dat"));
        // The same settings as WriteQuietSettings, except that a failure to open the file stops
        // the test here.
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(">General\r\nCheckUpdatesOnStartup = False\r\nAlwaysOnTop = False\r\n<\r\n"
                     ">Confirmations\r\nConfirmExit = False\r\n<\r\n");
    }
    const QString strMessages = strHome + QStringLiteral("/.config/Hourvane/HVN_AppMessage.log");
    const QString strAppLog = strHome + QStringLiteral("/Documents/Hourvane/DBAppReg.dat");

    // Two programs: the window helper and a copy of it under another name.
    QTemporaryDir programs;
    // Canonical paths, because the folder of the first program is later compared with the folder
    // field Hourvane writes.
    const QString strFirst = QFileInfo(QStringLiteral(HV_XWINDOW_HELPER_PATH)).canonicalFilePath();
    const QString strSecond = programs.filePath(QStringLiteral("hv_other_program"));
    // The copy gives a second file name and a second folder. It is made executable for its owner
    // so that the session can start it.
    ASSERT_TRUE(QFile::copy(strFirst, strSecond));
    QFile::setPermissions(strSecond, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess* pHourvane = session.Start(QStringLiteral(HV_HOURVANE_PATH));
    ASSERT_TRUE(WaitForText(strMessages, QStringLiteral("Log activated"), 30s)) << ReadText(strMessages).toStdString();

    auto openWindow = [&](const QString& strProgram, const QString& strTitle) {
        session.Start(strProgram, {strTitle});
        // The anchors make "Alpha" match only that exact title.
        const auto id = session.WaitForWindow(u'^' + strTitle + u'$');
        EXPECT_TRUE(id) << strTitle.toStdString();
        // If the window does not appear, the id is empty and the test goes on after the failed
        // expectation.
        return id.value_or(QString());
    };
    const QString strAlpha = openWindow(strFirst, QStringLiteral("Alpha"));
    const QString strBeta = openWindow(strSecond, QStringLiteral("Beta"));
    const QString strGamma = openWindow(strFirst, QStringLiteral("Gamma"));
    auto bringToFront = [&](const QString& strWindow, std::chrono::milliseconds stay) {
        session.Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), strWindow});
        std::this_thread::sleep_for(stay);
    };
    // Each window stays in front for 2500 ms, which the expected durations of 1 to 4 s allow for.
    bringToFront(strAlpha, 2500ms);
    bringToFront(strBeta, 2500ms);
    // The same window with another caption.
    session.Run(QStringLiteral("xprop"), {QStringLiteral("-id"), strBeta, QStringLiteral("-f"),
                                          QStringLiteral("_NET_WM_NAME"), QStringLiteral("8u"), QStringLiteral("-set"),
                                          QStringLiteral("_NET_WM_NAME"), QStringLiteral("Beta \u00a4 two")});
    std::this_thread::sleep_for(2500ms);
    bringToFront(strGamma, 2500ms);

    SendScreenSaverActive(bus.Address(), true);
    // Waits for the message log to record the lock before the test moves on.
    ASSERT_TRUE(WaitForText(strMessages, QStringLiteral("ID = 7 >> Monitoring = False"), 10s))
        << ReadText(strMessages).toStdString();
    // The session stays locked for 2 s, yet the lock line expects 0 seconds and the duration text
    // "0".
    std::this_thread::sleep_for(2s);
    SendScreenSaverActive(bus.Address(), false);
    ASSERT_TRUE(WaitForText(strMessages, QStringLiteral("ID = 8 >> Monitoring = True"), 10s));
    std::this_thread::sleep_for(2500ms);
    // Gamma is still in front after the unlock, so it gets a second entry, which bringing Alpha to
    // the front then closes. Alpha's own entry is written at exit.
    bringToFront(strAlpha, 2500ms);

    // Exit through the tray menu: its last item.
    // The icon is the program's one mapped window named after it.
    std::optional<QString> tray;
    // Looks through every window for a viewable one named Hourvane. If several match, the last one
    // listed is used.
    for (const QString& id : session.Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                                                     QString()})
                                 .split(u'\n', Qt::SkipEmptyParts)) {
        if (session.WindowName(id) == QLatin1String("Hourvane") &&
            session.Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains(QStringLiteral("IsViewable")))
            tray = id;
    }
    ASSERT_TRUE(tray);
    session.Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), *tray,
                                            QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("click"),
                                            QStringLiteral("3")});
    // Here the menu gets a fixed 1 s to open, instead of waiting for a new window as
    // ExitThroughTrayMenu does.
    std::this_thread::sleep_for(1s);
    session.Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up")});
    session.Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(WaitForExit(*pHourvane, 20s)) << "Hourvane did not end";
    EXPECT_EQ(pHourvane->exitCode(), 0);
    EXPECT_TRUE(ReadText(strMessages).contains(QStringLiteral("* Application terminated *")));

    testing_support::ScopedGlobal g; // for the duration texts
    const platform::LocaleFormats formats = platform::LocaleFormats::FromSystem();
    // The date field is compared with today's date, formatted in the system locale.
    const QString strToday = formats.FormatDate(QDate::currentDate());
    const QString strFirstFolder = QFileInfo(strFirst).path();
    struct Expected {
        QString strFile, strFolder, strCaption;
        int intMinSecs, intMaxSecs;
    };
    const QString strLock = QStringLiteral("User log-off or session locked [monitoring deactivated]");
    const QString strUnlock = QStringLiteral("User log-on or session unlocked [monitoring restored]");
    // One entry per expected log line, in the order the lines are written: the four windows, then
    // lock, unlock, Gamma again and Alpha.
    const Expected expected[] = {
        {QStringLiteral("hv_xwindow_helper"), strFirstFolder, QStringLiteral("Alpha"), 1, 4},
        {QStringLiteral("hv_other_program"), programs.path(), QStringLiteral("Beta"), 1, 4},
        {QStringLiteral("hv_other_program"), programs.path(), QStringLiteral("Beta  two"), 1, 4},
        {QStringLiteral("hv_xwindow_helper"), strFirstFolder, QStringLiteral("Gamma"), 1, 4},
        {QString(), QString(), strLock, 0, 0},
        {QString(), QString(), strUnlock, 0, 2},
        {QStringLiteral("hv_xwindow_helper"), strFirstFolder, QStringLiteral("Gamma"), 1, 4},
        {QStringLiteral("hv_xwindow_helper"), strFirstFolder, QStringLiteral("Alpha"), 1, 4},
    };
    const QList<QStringList> records = Records(strAppLog);
    // The line count must match exactly: eight lines, and no extra entry from the tray menu or the
    // exit.
    ASSERT_EQ(records.size(), std::size(expected)) << ReadText(strAppLog).toStdString();
    for (int i = 0; i < records.size(); ++i) {
        const QStringList& r = records[i];
        const Expected& e = expected[i];
        // Exactly seven fields. A separator left inside a caption would make more.
        ASSERT_EQ(r.size(), 7) << i;
        EXPECT_EQ(r[0], e.strFile) << i;
        EXPECT_EQ(r[1], e.strFolder) << i;
        EXPECT_EQ(r[2], e.strCaption) << i;
        EXPECT_EQ(r[3], strToday) << i;
        // The time field only has to parse as a time in the locale's formats, since its value
        // depends on when the test runs.
        EXPECT_TRUE(formats.ParseTime(r[4])) << r[4];
        const int intSecs = r[5].toInt();
        EXPECT_GE(intSecs, e.intMinSecs) << i;
        EXPECT_LE(intSecs, e.intMaxSecs) << i;
        // The lock line's last field is "0". Every other line must carry the duration text
        // computed from its own seconds field, for example 3 seconds giving SecsToDurationText(3).
        EXPECT_EQ(r[6], e.strCaption == strLock ? QStringLiteral("0") : TMonitor::SecsToDurationText(intSecs)) << i;
    }
}
