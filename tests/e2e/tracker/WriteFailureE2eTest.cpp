// Hourvane itself in a real X session: the documents folder's Hourvane folder
// disappears while an entry is open, and F12 in the main window switches
// monitoring off. The write of the open entry fails: the program shows the
// error box and goes on, and the Exit command still ends it normally.
#include "QtPrinters.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace {

QString ReadText(const QString& strFile)
{
    QFile file(strFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool WaitFor(const std::function<bool()>& fnCondition, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!fnCondition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The caption of the application log's last line.
QString LastCaption(const QString& strFile)
{
    const QStringList lines = ReadText(strFile).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().section(u'\u00a4', 2, 2);
}

// The viewable windows of a process (a tray icon is one, inside the tray).
QStringList WindowsOf(const XSession& session, qint64 pid)
{
    QStringList viewable;
    const QString strIds = session.Run(QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid)});
    for (const QString& id : strIds.split(u'\n', Qt::SkipEmptyParts)) {
        if (session.Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains(QStringLiteral("IsViewable")))
            viewable << id;
    }
    return viewable;
}

} // namespace

TEST(WriteFailureE2e, F12WithTheLogFolderGoneShowsTheErrorAndTheProgramGoesOn)
{
    XSession session;
    ASSERT_TRUE(session.Error().isEmpty()) << session.Error();
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty());
    session.SetEnvironmentVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
    session.WithoutSystemBus();

    const QString strHome = QDir::homePath();
    const QString strFolder = strHome + QStringLiteral("/Documents/Hourvane");
    const QString strAppLog = strFolder + QStringLiteral("/DBAppReg.dat");
    const QString strMessages = strHome + QStringLiteral("/.config/Hourvane/HVN_AppMessage.log");
    // Nothing of an earlier test in this HOME.
    QDir(strFolder).removeRecursively();
    QFile::remove(strMessages);
    QDir().mkpath(strHome + QStringLiteral("/Documents"));
    QDir().mkpath(strHome + QStringLiteral("/.config/Hourvane"));
    {
        QFile config(strHome + QStringLiteral("/.config/Hourvane/config.dat"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(">General\r\nCheckUpdatesOnStartup = False\r\nAlwaysOnTop = False\r\n<\r\n"
                     ">Confirmations\r\nConfirmExit = False\r\n<\r\n");
    }

    QProcess* pHourvane = session.Start(QStringLiteral(HV_HOURVANE_PATH));
    ASSERT_TRUE(WaitFor([&] { return ReadText(strMessages).contains(QStringLiteral("Log activated")); }, 30s))
        << ReadText(strMessages).toStdString();
    // The window starts hidden: the program's one window is its tray icon, which shows the window.
    std::optional<QString> tray;
    ASSERT_TRUE(WaitFor(
        [&] {
            const QStringList ids = WindowsOf(session, pHourvane->processId());
            if (ids.size() == 1 && session.WindowName(ids[0]) == QLatin1String("Hourvane"))
                tray = ids[0];
            return tray.has_value();
        },
        20s))
        << "no tray icon";
    session.Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), *tray,
                                            QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("click"),
                                            QStringLiteral("1")});
    QString strMain;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const QString& id : WindowsOf(session, pHourvane->processId())) {
                if (id != *tray && session.WindowName(id) == QLatin1String("Hourvane"))
                    strMain = id;
            }
            return !strMain.isEmpty();
        },
        20s))
        << "the main window does not show";

    // Another window and the main window in front in turn, until the other
    // window's entry is written with the main window in front: the main
    // window's entry is then the open one, and nothing more is written while
    // it stays in front.
    session.Start(QStringLiteral(HV_XWINDOW_HELPER_PATH), {QStringLiteral("Gamma")});
    const auto other = session.WaitForWindow(QStringLiteral("^Gamma$"));
    ASSERT_TRUE(other);
    auto activate = [&](const QString& strWindow) {
        session.Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), strWindow});
    };
    bool fMainOpen = false;
    QDeadlineTimer deadline(60s);
    while (!fMainOpen && !deadline.hasExpired()) {
        const QString strBefore = ReadText(strAppLog);
        activate(*other);
        WaitFor([&] { return ReadText(strAppLog) != strBefore; }, 3s);
        activate(strMain);
        fMainOpen = WaitFor([&] { return LastCaption(strAppLog) == QLatin1String("Gamma"); }, 3s);
    }
    ASSERT_TRUE(fMainOpen) << ReadText(strAppLog).toStdString();

    ASSERT_TRUE(QDir(strFolder).removeRecursively());
    session.PressKeys(strMain, {QStringLiteral("F12")});

    const auto box = session.WaitForWindow(QStringLiteral("Critical error"));
    ASSERT_TRUE(box) << "no error box";
    EXPECT_EQ(session.WindowName(*box), QStringLiteral("Hourvane- Critical error"));
    EXPECT_EQ(pHourvane->state(), QProcess::Running);
    // Monitoring went off, then the failed write was reported.
    const QRegularExpression reported(
        QStringLiteral("Log inactive\r\n[^\r\n]*") +
        QRegularExpression::escape(QStringLiteral("[!!!] Critical error [!!!] --> enabling/disabling applications "
                                                  "monitor: No such file or directory.\r\n")));
    EXPECT_TRUE(WaitFor([&] { return ReadText(strMessages).contains(reported); }, 10s))
        << ReadText(strMessages).toStdString();
    session.PressKeys(*box, {QStringLiteral("Return")});
    EXPECT_TRUE(WaitFor([&] { return !session.WaitForWindow(QStringLiteral("Critical error"), 0ms); }, 10s));
    EXPECT_EQ(pHourvane->state(), QProcess::Running);

    // Exit through the tray menu, its last item, once the menu shows.
    const int intWindows = WindowsOf(session, pHourvane->processId()).size();
    session.Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), *tray,
                                            QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("click"),
                                            QStringLiteral("3")});
    ASSERT_TRUE(WaitFor([&] { return WindowsOf(session, pHourvane->processId()).size() > intWindows; }, 10s))
        << "the tray menu does not show";
    session.Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up")});
    session.Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(WaitForExit(*pHourvane, 20s)) << "Hourvane did not end";
    EXPECT_EQ(pHourvane->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pHourvane->exitCode(), 0);
    EXPECT_TRUE(ReadText(strMessages).endsWith(QStringLiteral("* Application terminated *\r\n")))
        << ReadText(strMessages).toStdString();
    // Nothing was written after the folder went.
    EXPECT_FALSE(QDir(strFolder).exists());
}
