// Start-up of Hourvane in this process: the second-instance box and a lock
// that cannot be made.
#include "Doubles.h"
#include "QtPrinters.h"
#include "ScopedGlobal.h"
#include "TestEnv.h"

#include "HourvaneStartup.h"
#include "MainIcons.h"
#include "frmMain.h"

#include "platform/InstanceLock.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

using namespace testing_support;

namespace {

TServices ServicesRecordingInto(RecordingPresenter& presenter)
{
    TServices services = TServices::Real();
    services.presenter = std::make_unique<ForwardingPresenter>(presenter);
    services.formats = TestFormats();
    return services;
}

// Settings of a user who checks for updates by hand, as a test must.
void WriteSettingsWithoutUpdateCheck()
{
    const QString strFolder = QDir::homePath() + QStringLiteral("/.config/Hourvane");
    QDir().mkpath(strFolder);
    QFile file(strFolder + QStringLiteral("/config.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(">General\r\nCheckUpdatesOnStartup = False\r\n<\r\n");
}

// Runs fn once the program's message loop runs: the start-up itself lets
// pending events through while it loads, before the loop starts. The timer
// ends with the test, so a loop that never ran leaves nothing to fire in the
// next test's loop.
[[nodiscard]] std::unique_ptr<QTimer> WhenLoopRuns(std::function<void()> fn)
{
    auto timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [pTimer = timer.get(), fn] {
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        pTimer->stop();
        fn();
    });
    timer->start(10);
    return timer;
}

QApplication& App()
{
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

} // namespace

TEST(Startup, SecondCopyShowsTheBoxAndEnds)
{
    const QString strProgram = platform::ProgramFilePath();
    platform::InstanceLock first;
    ASSERT_EQ(first.Acquire(strProgram), platform::InstanceLock::Outcome::Acquired);

    RecordingPresenter presenter;
    // The running copy's window may be kept on top: the box stays on top, with the program's icon.
    bool fBoxOnTop = false;
    QList<QSize> iconSizes;
    presenter.fnWhileShown = [&] {
        fBoxOnTop = objGlobal && objGlobal->fWindowsOnTop;
        iconSizes = QApplication::windowIcon().availableSizes();
    };
    bool fLoopRan = false;
    const auto timer = WhenLoopRuns([&] {
        fLoopRan = true;
        QApplication::quit();
    });
    EXPECT_EQ(RunHourvane(App(), ServicesRecordingInto(presenter)), 0);

    EXPECT_TRUE(fBoxOnTop);
    EXPECT_EQ(iconSizes, mainicons::AppIcon().availableSizes());
    EXPECT_FALSE(iconSizes.isEmpty());
    const QString strName = QFileInfo(strProgram).completeBaseName();
    ASSERT_EQ(presenter.boxes.size(), 1);
    EXPECT_EQ(presenter.boxes[0].strText,
              strName + QStringLiteral(" has already started.\r\nYou cannot start a second instance of it."));
    EXPECT_EQ(presenter.boxes[0].strTitle, strName + QStringLiteral(" is running"));
    EXPECT_EQ(presenter.boxes[0].crdStyle, 64u);
    EXPECT_EQ(objGlobal, nullptr);
    EXPECT_FALSE(fLoopRan);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST(Startup, BoxNameComesFromTheProgramFile)
{
    ScopedGlobal g;
    const AlreadyRunningBox box = AlreadyRunningMessage(QStringLiteral("/opt/Time Keeper/HourVane.bin"));
    EXPECT_EQ(box.strText, QStringLiteral("HourVane has already started.\r\nYou cannot start a second instance of it."));
    EXPECT_EQ(box.strTitle, QStringLiteral("HourVane is running"));
}

TEST(Startup, LockThatCannotBeMadeDoesNotStopTheProgram)
{
    // Nothing can be created in /proc, not even by root.
    EnvGuard env;
    env.Set("XDG_RUNTIME_DIR", "/proc");
    WriteSettingsWithoutUpdateCheck();
    RecordingPresenter presenter;
    bool fMainShown = false;
    const auto timer = WhenLoopRuns([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            fMainShown |= qobject_cast<TFormMain*>(w) && w->isVisible();
        // Not quit(): it asks the windows to close, and the main window only hides or minimises.
        QApplication::exit(0);
    });
    EXPECT_EQ(RunHourvane(App(), ServicesRecordingInto(presenter)), 0);
    EXPECT_TRUE(fMainShown);
    EXPECT_TRUE(presenter.boxes.isEmpty());

    const QByteArray log = ReadBytes(QDir::homePath() + QStringLiteral("/.config/Hourvane/HVN_AppMessage.log"));
    // The reason is the first line, before the program's own start-up lines.
    const QByteArray first = log.left(log.indexOf('\n') + 1);
    EXPECT_TRUE(first.contains(" >        [!] Single-instance lock not available, started anyway: "))
        << log.toStdString();
    EXPECT_TRUE(first.endsWith(" [!]\r\n"));
}

TEST(Startup, MainWindowShowsAtStartOnlyWithoutTray)
{
    WriteSettingsWithoutUpdateCheck();
    for (const bool fTray : {true, false}) {
        RecordingPresenter presenter;
        TServices services = ServicesRecordingInto(presenter);
        services.fnTrayAvailable = [fTray] { return fTray; };
        bool fMainShown = false;
        const auto timer = WhenLoopRuns([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                fMainShown |= qobject_cast<TFormMain*>(w) && w->isVisible();
            QApplication::exit(0);
        });
        EXPECT_EQ(RunHourvane(App(), std::move(services)), 0);
        EXPECT_EQ(fMainShown, !fTray) << "tray " << fTray;
    }
}

TEST(Startup, FirstCopyRunsUntilItsWindowCloses)
{
    RecordingPresenter presenter;
    TServices services = ServicesRecordingInto(presenter);
    services.fnTrayAvailable = [] { return true; };
    bool fClosedOnlyHides = false;
    QStringList slHiddenDialogs;
    bool fWindowsOnTop = true;
    QList<QSize> iconSizes;
    const auto timer = WhenLoopRuns([&] {
        // Only the main window is kept on top, by its setting; every window has the program's icon.
        fWindowsOnTop = objGlobal->fWindowsOnTop;
        iconSizes = QApplication::windowIcon().availableSizes();
        // The about, options and bug-report windows wait hidden, belonging to
        // the main window: they stack above it also while it is kept on top.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(w) && !w->isVisible() && qobject_cast<TFormMain*>(w->parentWidget()))
                slHiddenDialogs << w->objectName();
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* pMain = qobject_cast<TFormMain*>(w)) {
                // The frame's close hides the window; the Exit command ends the program.
                pMain->close();
                fClosedOnlyHides = !pMain->isVisible();
                pMain->mnuFileExit1Click();
            }
        }
    });
    EXPECT_EQ(RunHourvane(App(), std::move(services)), 0);
    EXPECT_TRUE(fClosedOnlyHides);
    EXPECT_FALSE(fWindowsOnTop);
    EXPECT_EQ(iconSizes, mainicons::AppIcon().availableSizes());
    slHiddenDialogs.sort();
    EXPECT_EQ(slHiddenDialogs, (QStringList{"frmAuthor", "frmBug", "frmOptions"}));
    // The exit question, answered with OK (scripted default), then the end.
    ASSERT_FALSE(presenter.boxes.isEmpty());
    EXPECT_EQ(presenter.boxes.last().strText, QStringLiteral("Are you sure you wish to exit?"));
    // The settings folder exists, named after the title.
    EXPECT_TRUE(QFileInfo(QDir::homePath() + QStringLiteral("/.config/Hourvane")).isDir());
    // The lock is free again.
    platform::InstanceLock next;
    EXPECT_EQ(next.Acquire(platform::ProgramFilePath()), platform::InstanceLock::Outcome::Acquired);
}

TEST(Startup, QtTextsStayEnglish)
{
    // The updater shows Qt's buttons in Italian; Hourvane keeps them English.
    WriteSettingsWithoutUpdateCheck();
    RecordingPresenter presenter;
    QStringList slButtons;
    const auto loopWatch = WhenLoopRuns([&] {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        for (auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            slButtons << box.button(button)->text().remove(u'&');
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* pMain = qobject_cast<TFormMain*>(w))
                pMain->mnuFileExit1Click();
        }
    });
    EXPECT_EQ(RunHourvane(App(), ServicesRecordingInto(presenter)), 0);
    EXPECT_EQ(slButtons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")}));
}
