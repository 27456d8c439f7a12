// Start-up of Hourvane in this process: the second-instance box and a lock
// that cannot be made.
#include "Doubles.h"
#include "ScopedGlobal.h"

#include "HourvaneStartup.h"
#include "frmMain.h"

#include "platform/InstanceLock.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

using namespace testing_support;

namespace {

// Uses the real services, except that boxes reach the test's presenter, which must outlive the
// run, and formats come from TestFormats.
TServices ServicesRecordingInto(RecordingPresenter& presenter)
{
    TServices services = TServices::Real();
    services.presenter = std::make_unique<ForwardingPresenter>(presenter);
    services.formats = TestFormats();
    return services;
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
    // The lock is held here, so RunHourvane finds another instance already running.
    ASSERT_EQ(first.Acquire(strProgram), platform::InstanceLock::Outcome::Acquired);

    RecordingPresenter presenter;
    bool fLoopRan = false;
    // Fires only if an event loop runs, so fLoopRan staying false shows that RunHourvane returned
    // first.
    QTimer::singleShot(0, [&] {
        fLoopRan = true;
        QApplication::quit();
    });
    EXPECT_EQ(RunHourvane(App(), ServicesRecordingInto(presenter)), 0);

    const QString strName = QFileInfo(strProgram).completeBaseName();
    ASSERT_EQ(presenter.boxes.size(), 1);
    EXPECT_EQ(presenter.boxes[0].strText,
              strName + QStringLiteral(" has already started.\r\nYou cannot start a second instance of it."));
    EXPECT_EQ(presenter.boxes[0].strTitle, strName + QStringLiteral(" is running"));
    EXPECT_EQ(presenter.boxes[0].crdStyle, 64u);
    // The run leaves no global object behind.
    EXPECT_EQ(objGlobal, nullptr);
    EXPECT_FALSE(fLoopRan);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST(Startup, BoxNameComesFromTheProgramFile)
{
    ScopedGlobal g;
    // The name is the file's complete base name, so "HourVane.bin" gives "HourVane", and the space
    // in the folder name plays no part.
    const AlreadyRunningBox box = AlreadyRunningMessage(QStringLiteral("/opt/Time Keeper/HourVane.bin"));
    EXPECT_EQ(box.strText, QStringLiteral("HourVane has already started.\r\nYou cannot start a second instance of it."));
    EXPECT_EQ(box.strTitle, QStringLiteral("HourVane is running"));
}

TEST(Startup, LockThatCannotBeMadeDoesNotStopTheProgram)
{
    // Nothing can be created in /proc, not even by root.
    qputenv("XDG_RUNTIME_DIR", "/proc");
    RecordingPresenter presenter;
    bool fMainShown = false;
    // Runs once the event loop starts. It records whether a visible main window is there, then
    // quits.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            fMainShown |= qobject_cast<TFormMain*>(w) && w->isVisible();
        QApplication::quit();
    });
    EXPECT_EQ(RunHourvane(App(), ServicesRecordingInto(presenter)), 0);
    EXPECT_TRUE(fMainShown);
    EXPECT_TRUE(presenter.boxes.isEmpty());

    // Home is the test's private one, so the log holds only this run's lines, and exactly one line
    // is expected.
    const QByteArray log = ReadBytes(QDir::homePath() + QStringLiteral("/.config/Hourvane/HVN_AppMessage.log"));
    EXPECT_TRUE(log.contains(" >        [!] Single-instance lock not available, started anyway: "))
        << log.toStdString();
    EXPECT_TRUE(log.endsWith(" [!]\r\n"));
    EXPECT_EQ(log.count('\n'), 1);
}

TEST(Startup, FirstCopyRunsUntilItsWindowCloses)
{
    RecordingPresenter presenter;
    // Closing the main window is what ends the run here.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<TFormMain*>(w))
                w->close();
        }
    });
    EXPECT_EQ(RunHourvane(App(), ServicesRecordingInto(presenter)), 0);
    EXPECT_TRUE(presenter.boxes.isEmpty());
    // The settings folder exists, named after the title.
    EXPECT_TRUE(QFileInfo(QDir::homePath() + QStringLiteral("/.config/Hourvane")).isDir());
    // The lock is free again.
    platform::InstanceLock next;
    // Succeeds only if the run released its lock on exit.
    EXPECT_EQ(next.Acquire(platform::ProgramFilePath()), platform::InstanceLock::Outcome::Acquired);
}
