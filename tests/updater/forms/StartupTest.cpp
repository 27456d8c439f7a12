// The updater's start-up in this process: the order of its steps, the end
// without a message loop after a refused command file or a silent verdict,
// the loop that runs until the window closes, and Qt's own texts in Italian.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "QtPrinters.h"
#include "TestEnv.h"

#include "UpdaterStartup.h"
#include "frmMain.h"
#include "frmPreview.h"
#include "untCommandFile.h"
#include "untLocalVersion.h"
#include "untModuleList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

using testing_support::ForwardingPresenter;
using testing_support::RecordingPresenter;
using vu_testing::TScriptedFormMain;

namespace {

// Arguments handed to RunVantaUpdater as its command line, first the program name, then one
// switch; the tests that want the silent check use kSilentArgs instead.
const QStringList kArgs{QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/nochkmods")};

// Starts from the real services and swaps three of them: boxes and task dialogs go through a
// forwarding presenter into the test's RecordingPresenter, folders are private ones around a
// freshly written updater program, and formats are Italian. The services are returned by value and
// moved into RunVantaUpdater, so the presenter passed in must outlive that call.
TServices ServicesRecordingInto(RecordingPresenter& presenter)
{
    TServices services = vu::TGlobal::RealServices();
    services.presenter = std::make_unique<ForwardingPresenter>(presenter);
    services.folders = vu_testing::PrivateFolders(vu_testing::WriteUpdaterProgram());
    services.formats = vu_testing::ItalianFormats();
    return services;
}

// Runs fn once the program's message loop runs. The timer ends with the
// test, so a loop that never ran leaves nothing to fire later.
[[nodiscard]] std::unique_ptr<QTimer> WhenLoopRuns(std::function<void()> fn)
{
    // The timer fires only while events are processed, but processEvents outside any exec() also
    // delivers it; loopLevel() is 0 then, so those ticks are skipped and fn waits for a real
    // message loop.
    auto pTimer = std::make_unique<QTimer>();
    QObject::connect(pTimer.get(), &QTimer::timeout, [pTimer = pTimer.get(), fn] {
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        // Stopped before fn runs, so fn runs at most once even if it spins events itself.
        pTimer->stop();
        fn();
    });
    // Polls every 10 ms; the caller keeps the returned pointer alive for the whole test, which is
    // why the result is nodiscard.
    pTimer->start(10);
    return pTimer;
}

// The tests' process must have created a QApplication, since RunVantaUpdater takes one by
// reference.
QApplication& App()
{
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Returns the first top-level main window, or nullptr once the start-up has destroyed it, which is
// how the tests check teardown.
vu::TFormMain* MainWindow()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (auto* pMain = qobject_cast<vu::TFormMain*>(pWidget))
            return pMain;
    }
    return nullptr;
}

// A fresh box asks Qt's current translator for the Yes and No texts, with the mnemonic ampersand
// removed. It returns "Yes", "No" in English and "Sì", "No" while the Italian texts are installed.
QStringList YesNoTexts()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return {box.button(QMessageBox::Yes)->text().remove(u'&'), box.button(QMessageBox::No)->text().remove(u'&')};
}

// Folder the start-up is expected to have created by the time its first box shows.
QString SettingsFolder()
{
    return QDir::homePath() + QStringLiteral("/.config/Pellatra Studio 1.2");
}

void WriteAcceptedCommandFile()
{
    const QString strApp = QDir::homePath() + QStringLiteral("/app");
    vu_testing::WriteModuleFile(strApp + QStringLiteral("/Hourvane"), QStringLiteral("1.4.0.12"));
    vu_testing::WriteCommandFileBytes(vu_test::MakeFile(vu_test::SampleLines(strApp)));
}

} // namespace

// No command file is written, so the start-up must show exactly one box and return 0 before any
// message loop runs.
TEST(UpdaterStartup, WithoutCommandFileItEndsAfterItsMessageWithoutALoop)
{
    RecordingPresenter presenter;
    // Every field starts at the opposite of its expected value, so a callback that never ran fails
    // the checks instead of passing them by default.
    struct Seen {
        bool fGlobal = false;
        QString strAppName;
        bool fMainExists = false;
        bool fMainVisible = true;
        QString strCaption;
        bool fSettingsFolder = false;
        QStringList slButtons;
        bool fQuitOnLastWindowClosed = true;
        bool fPreviewHidden = false;
    } seen;
    // Runs while the presenter shows the box, so it sees the state the start-up built before
    // reporting: the global object, the hidden main window, the preview window and the Italian
    // translator.
    presenter.fnWhileShown = [&] {
        seen.fGlobal = vu::objGlobal != nullptr;
        seen.strAppName = QCoreApplication::applicationName();
        if (vu::TFormMain* pMain = MainWindow()) {
            seen.fMainExists = true;
            seen.fMainVisible = pMain->isVisible();
            seen.strCaption = pMain->windowTitle();
        }
        seen.fSettingsFolder = QFileInfo(SettingsFolder()).isDir();
        seen.slButtons = YesNoTexts();
        seen.fQuitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (qobject_cast<vu::TFormPreview*>(pWidget))
                seen.fPreviewHidden = !pWidget->isVisible();
        }
    };
    bool fLoopRan = false;
    // If the start-up wrongly entered its loop, this flags it and ends the loop, so the test fails
    // instead of hanging.
    const auto loopWatch = WhenLoopRuns([&] {
        fLoopRan = true;
        QCoreApplication::exit(0);
    });

    EXPECT_EQ(vu::RunVantaUpdater(App(), ServicesRecordingInto(presenter), kArgs), 0);

    ASSERT_EQ(presenter.boxes.size(), 1);
    EXPECT_EQ(presenter.boxes[0].strText,
              QStringLiteral("Il file di comando non è stato trovato.\r\nNon sarà possibile utilizzare VantaUpdater."));
    EXPECT_EQ(presenter.boxes[0].strTitle, QStringLiteral("VantaUpdater"));
    EXPECT_EQ(presenter.boxes[0].crdStyle, 16u);
    EXPECT_TRUE(presenter.tasks.isEmpty());
    EXPECT_FALSE(fLoopRan);
    // What stood while the box was shown.
    EXPECT_TRUE(seen.fGlobal);
    EXPECT_EQ(seen.strAppName, QStringLiteral("VantaUpdater"));
    EXPECT_TRUE(seen.fMainExists);
    EXPECT_FALSE(seen.fMainVisible);
    EXPECT_EQ(seen.strCaption, QStringLiteral("VantaUpdater"));
    EXPECT_TRUE(seen.fSettingsFolder);
    // Qt's own buttons are Italian while the start-up runs and English again once it returns
    // (checked below), so the translator lives only as long as the start-up.
    EXPECT_EQ(seen.slButtons, (QStringList{QStringLiteral("Sì"), QStringLiteral("No")}));
    // Quit-on-last-window is off even while the box is shown, so closing a box never ends the
    // program by itself.
    EXPECT_FALSE(seen.fQuitOnLastWindowClosed);
    EXPECT_TRUE(seen.fPreviewHidden);
    // Everything the start-up made is gone, and Qt speaks English again.
    EXPECT_EQ(vu::objGlobal, nullptr);
    EXPECT_EQ(MainWindow(), nullptr);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    EXPECT_EQ(YesNoTexts(), (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
}

// With an accepted command file, RunVantaUpdater returns only after the loop ends, and clicking
// the exit button is what ends it here.
TEST(UpdaterStartup, AcceptedCommandFileRunsTheLoopUntilTheWindowCloses)
{
    WriteAcceptedCommandFile();
    RecordingPresenter presenter;
    bool fShown = false;
    QString strCaption;
    bool fCheckEnabled = false;
    bool fQuitOnLastWindowClosed = true;
    const auto loopWatch = WhenLoopRuns([&] {
        vu::TFormMain* pMain = MainWindow();
        // An ASSERT inside the lambda returns from the lambda only; the failure is still recorded
        // for the test.
        ASSERT_NE(pMain, nullptr);
        fShown = pMain->isVisible();
        strCaption = pMain->labCaption->text();
        fCheckEnabled = pMain->btnChkVer->isEnabled();
        // Still false while the loop runs, so the loop ends on the window's closing through the
        // start-up's own handling, not Qt's last-window rule.
        fQuitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
        pMain->btnExit->click();
    });

    EXPECT_EQ(vu::RunVantaUpdater(App(), ServicesRecordingInto(presenter), kArgs), 0);

    EXPECT_TRUE(fShown);
    EXPECT_EQ(strCaption, QStringLiteral("Aggiornamenti on-line per Hourvane"));
    EXPECT_TRUE(fCheckEnabled);
    EXPECT_FALSE(fQuitOnLastWindowClosed);
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_TRUE(presenter.tasks.isEmpty());
    EXPECT_EQ(vu::objGlobal, nullptr);
    EXPECT_EQ(MainWindow(), nullptr);
}

// An update that ends with the window open (nothing replaced the updater)
// leaves the program running, however it was started.
TEST(UpdaterStartup, AnUpdateThatEndsWithTheWindowOpenLeavesTheProgramRunning)
{
    WriteAcceptedCommandFile();
    // Runs once with the on-top variable set to "1" and once with it removed. The EnvGuard is
    // scoped to the iteration.
    for (const char* pszOnTop : {"1", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(pszOnTop ? pszOnTop : "unset");
        testing_support::EnvGuard env;
        if (pszOnTop)
            env.Set("HOURVANE_ON_TOP", pszOnTop);
        else
            env.Unset("HOURVANE_ON_TOP");
        RecordingPresenter presenter;
        bool fRunningAfter = false;
        const auto loopWatch = WhenLoopRuns([&] {
            vu::TFormMain* pMain = MainWindow();
            ASSERT_NE(pMain, nullptr);
            // Emitted by hand, as at the end of an update sequence in which nothing replaced the
            // updater.
            emit pMain->UpdateSequenceEnded();
            // Runs only while the program's loop still runs.
            QTimer::singleShot(0, pMain, [&, pMain] {
                fRunningAfter = pMain->isVisible();
                pMain->btnExit->click();
            });
        });
        EXPECT_EQ(vu::RunVantaUpdater(App(), ServicesRecordingInto(presenter), kArgs), 0);
        EXPECT_TRUE(fRunningAfter);
    }
}

TEST(UpdaterStartup, StartedByHourvaneKeptOnTopItsWindowsStayOnTop)
{
    WriteAcceptedCommandFile();
    struct Case {
        const char* szValue; // nullptr: not set
        bool fOnTop;
    };
    // Only "1" turns on-top on; an unset variable and "0" both leave it off.
    const Case cases[] = {{"1", true}, {nullptr, false}, {"0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szValue ? c.szValue : "unset");
        // Set with qputenv directly, so each case overwrites what the previous one left.
        if (c.szValue)
            qputenv("HOURVANE_ON_TOP", c.szValue);
        else
            qunsetenv("HOURVANE_ON_TOP");
        RecordingPresenter presenter;
        // Asked in the silent check, before any window shows: its boxes stay on top too.
        bool fOnTopInCheck = !c.fOnTop;
        // The factory is RunVantaUpdater's fourth argument and builds the main window from the
        // arguments. A scripted window lets the test answer the silent check: false means no
        // verdict, so the window still shows.
        const auto fnCreate = [&](const QStringList& slArguments) {
            auto pMain = std::make_unique<TScriptedFormMain>(slArguments);
            pMain->fnSilentCheck = [&] {
                fOnTopInCheck = vu::objGlobal->fWindowsOnTop;
                return false;
            };
            return std::unique_ptr<vu::TFormMain>(std::move(pMain));
        };
        bool fGlobalOnTop = !c.fOnTop;
        bool fMainOnTop = !c.fOnTop;
        bool fPreviewOnTop = !c.fOnTop;
        bool fShown = false;
        QList<QSize> iconSizes;
        const auto loopWatch = WhenLoopRuns([&] {
            vu::TFormMain* pMain = MainWindow();
            ASSERT_NE(pMain, nullptr);
            fShown = pMain->isVisible();
            fGlobalOnTop = vu::objGlobal->fWindowsOnTop;
            fMainOnTop = pMain->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            for (QWidget* pWidget : QApplication::topLevelWidgets()) {
                if (qobject_cast<vu::TFormPreview*>(pWidget))
                    fPreviewOnTop = pWidget->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            }
            // Read from the application, since every window and box takes its icon from there.
            iconSizes = QApplication::windowIcon().availableSizes();
            pMain->btnExit->click();
        });
        // "/silentchk" makes the start-up call the scripted silent check before any window shows.
        EXPECT_EQ(vu::RunVantaUpdater(App(), ServicesRecordingInto(presenter),
                                      {QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silentchk"),
                                       QStringLiteral("/nochkmods")},
                                      fnCreate),
                  0);
        EXPECT_TRUE(fShown);
        // The boxes follow the global object's request (the presenter's own test).
        EXPECT_EQ(fOnTopInCheck, c.fOnTop);
        EXPECT_EQ(fGlobalOnTop, c.fOnTop);
        EXPECT_EQ(fMainOnTop, c.fOnTop);
        EXPECT_EQ(fPreviewOnTop, c.fOnTop);
        // Every window and box has the product's picture as its icon.
        EXPECT_EQ(iconSizes, QList<QSize>{QSize(64, 64)});
    }
}

// A silent check that reaches a verdict ends the start-up with return 0, without showing the
// window, entering the loop or showing any box.
TEST(UpdaterStartup, SilentVerdictEndsWithoutShowingTheWindow)
{
    WriteAcceptedCommandFile();
    RecordingPresenter presenter;
    bool fLoopRan = false;
    const auto loopWatch = WhenLoopRuns([&] {
        fLoopRan = true;
        QCoreApplication::exit(0);
    });
    QStringList slSeenArgs;
    bool fSilentRan = false;
    bool fEverShown = false;
    const QStringList slArgs{QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silentchk"),
                             QStringLiteral("/nochkmods")};
    const auto fnCreate = [&](const QStringList& slArguments) {
        slSeenArgs = slArguments;
        auto pMain = std::make_unique<TScriptedFormMain>(slArguments);
        // The script both returns true and sets fSilentChk, as a real verdict would, and records
        // that it ran.
        pMain->fnSilentCheck = [&, pMain = pMain.get()] {
            fSilentRan = true;
            pMain->fSilentChk = true;
            return true;
        };
        // Only called if the start-up ever shows the window.
        pMain->fnOnShow = [&] { fEverShown = true; };
        return std::unique_ptr<vu::TFormMain>(std::move(pMain));
    };

    EXPECT_EQ(vu::RunVantaUpdater(App(), ServicesRecordingInto(presenter), slArgs, fnCreate), 0);

    // The factory receives the arguments exactly as passed to RunVantaUpdater, switches and
    // program name included.
    EXPECT_EQ(slSeenArgs, slArgs);
    EXPECT_TRUE(fSilentRan);
    EXPECT_FALSE(fLoopRan);
    EXPECT_FALSE(fEverShown);
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_EQ(vu::objGlobal, nullptr);
}

TEST(UpdaterStartup, SilentCheckWithoutVerdictShowsTheWindow)
{
    WriteAcceptedCommandFile();
    RecordingPresenter presenter;
    bool fShown = false;
    const auto loopWatch = WhenLoopRuns([&] {
        vu::TFormMain* pMain = MainWindow();
        ASSERT_NE(pMain, nullptr);
        fShown = pMain->isVisible();
        // close() rather than the exit button: closing the window by itself is enough to end the
        // loop.
        pMain->close();
    });
    const auto fnCreate = [&](const QStringList& slArguments) {
        auto pMain = std::make_unique<TScriptedFormMain>(slArguments);
        pMain->fnSilentCheck = [] { return false; };
        return std::unique_ptr<vu::TFormMain>(std::move(pMain));
    };
    EXPECT_EQ(vu::RunVantaUpdater(App(), ServicesRecordingInto(presenter),
                                  {QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silentchk")}, fnCreate),
              0);
    EXPECT_TRUE(fShown);
}

// An exception thrown while the window is created does not leave RunVantaUpdater. It is reported
// as one task dialog, the global object is freed, and 0 is still returned.
TEST(UpdaterStartup, ErrorThatEscapesTheStartIsReportedAndTheGlobalObjectFreed)
{
    WriteAcceptedCommandFile();
    RecordingPresenter presenter;
    EXPECT_EQ(vu::RunVantaUpdater(App(), ServicesRecordingInto(presenter), kArgs,
                                  [](const QStringList&) -> std::unique_ptr<vu::TFormMain> {
                                      throw std::runtime_error("finestra non creata");
                                  }),
              0);
    ASSERT_EQ(presenter.tasks.size(), 1);
    EXPECT_EQ(presenter.tasks[0].strTitle, QStringLiteral("VantaUpdater - Errore critico"));
    // The exception text is appended after a line break with a full stop: "finestra non creata"
    // becomes "...VantaUpdater:\r\nfinestra non creata.".
    EXPECT_EQ(presenter.tasks[0].strContent,
              QStringLiteral("Si è verificato il seguente errore durante l'avvio di VantaUpdater:\r\n"
                             "finestra non creata."));
    EXPECT_EQ(vu::objGlobal, nullptr);
}

TEST(UpdaterQtTexts, ItalianButtonsWhileInstalledEnglishAfter)
{
    EXPECT_EQ(YesNoTexts(), (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    {
        // Installs Qt's Italian texts for as long as the object lives and removes them when it
        // goes out of scope, as the English texts checked after the block show.
        const vu::TItalianQtTexts texts;
        // Installed() is false when the Italian translation file cannot be found, so the message
        // names the package to install.
        ASSERT_TRUE(texts.Installed()) << "qtbase_it.qm not found: install qt6-translations-l10n";
        EXPECT_EQ(YesNoTexts(), (QStringList{QStringLiteral("Sì"), QStringLiteral("No")}));
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // "OK" is the same in both languages; "Cancel" shows the translation is really active.
        EXPECT_EQ(box.button(QMessageBox::Ok)->text().remove(u'&'), QStringLiteral("OK"));
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Annulla"));
    }
    EXPECT_EQ(YesNoTexts(), (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
}

// --- the built program ---

TEST(UpdaterProgram, LiesInTheUpdaterFolderBesideHourvaneWithItsVersion)
{
    // The path and version macros come from the build. The program must sit in an Updater folder
    // inside the main program's folder, be executable, and report the project version.
    const QString strProgram = QStringLiteral(VU_UPDATER_PATH);
    EXPECT_EQ(QFileInfo(strProgram).absolutePath(),
              QDir(QStringLiteral(HV_HOURVANE_DIR)).absolutePath() + QStringLiteral("/Updater"));
    EXPECT_EQ(QFileInfo(strProgram).fileName(), QStringLiteral("VantaUpdater_ENG"));
    EXPECT_TRUE(QFileInfo(strProgram).isExecutable());
    EXPECT_EQ(vu::GetLocalFileVersion(strProgram), QStringLiteral(HV_PROJECT_VERSION));
}

// --- the silent check against a server ---

namespace {

// Like kArgs, with "/silentchk" added so the start-up runs the check against the server.
const QStringList kSilentArgs{QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silentchk"),
                              QStringLiteral("/nochkmods")};

// The program's two modules, the updater itself at 1.2.3.45 and Hourvane at
// 1.4.0.12, with their definition file on the server.
void WriteServerCommandFile(const testing_support::TestHttpServer& server)
{
    // The command file names the program, points its definition-file URL at the test server, and
    // lists two MODULE lines as name|path|URL|flag: the module file written here, and the updater
    // program the folders service was built around.
    const QString strApp = QDir::homePath() + QStringLiteral("/app");
    vu_testing::WriteModuleFile(strApp + QStringLiteral("/Hourvane"), QStringLiteral("1.4.0.12"));
    vu_testing::WriteCommandFileBytes(vu_test::MakeFile({
        QStringLiteral("SOFTWARE_NAME=Hourvane"),
        QStringLiteral("VERSIGN_DEF_FILE_URL=") + server.Url(QStringLiteral("/hv/versions.def")),
        QStringLiteral("MODULE=Hourvane|") + strApp + QStringLiteral("/Hourvane|http://u/h|True"),
        QStringLiteral("MODULE=VantaUpdater|") + vu_testing::UpdaterProgramPath() + QStringLiteral("|http://u/v|False"),
    }));
}

// Returns "<missing>" when the log cannot be opened, so a case can expect the log's absence as an
// ordinary byte string.
QByteArray ReadLog()
{
    QFile file(QDir::homePath() + QStringLiteral("/.config/VantaUpdater/SilentCheck.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The silent check's one box: the definition file did not come, for a reason
// on the way to the server.
void ExpectDefFileFailedOnTheWay(const RecordingPresenter& presenter, const QString& strUrl, const QString& strReason)
{
    ASSERT_EQ(presenter.boxes.size(), 1);
    EXPECT_EQ(presenter.boxes[0].strTitle, QStringLiteral("VantaUpdater - Download fallito"));
    EXPECT_EQ(presenter.boxes[0].strText,
              QStringLiteral("Impossibile scaricare il file di definizione versioni dal server (") + strUrl +
                  QStringLiteral(").\r\n\r\nNon è attiva una connessione, il firewall ha bloccato l'accesso, oppure "
                                 "il server non è disponibile.\r\n\r\n") +
                  strReason);
    EXPECT_TRUE(presenter.tasks.isEmpty());
}

} // namespace

// The cases run in order against one server and one command file, so each one meets whatever log
// the previous case left. Every case that expects "<missing>" follows one that wrote a verdict,
// which shows that a check without a verdict removes the old log rather than just not writing one.
TEST(UpdaterStartup, SilentCheckWritesItsVerdictAndShowsTheWindowOnlyForAnUpdate)
{
    testing_support::TestHttpServer server;
    WriteServerCommandFile(server);
    struct Case {
        const char* szName;
        bool fConnected;
        // An empty value makes the server answer 404 for the definition file, and that download
        // failure is the one case with a box.
        QByteArray definitions; // empty: the server has none
        QByteArray log;
        bool fWindow;
        int intBoxes;
        // Only the non-numeric version produces a task dialog; the other cases without a verdict
        // end with no dialog at all.
        int intTasks = 0; // error dialogs
    };
    const QByteArray nothingNew = "MODULE=Hourvane|1.4.0.12|d\r\nMODULE=VantaUpdater|1.2.3.45|d\r\n";
    const Case cases[] = {
        {"nothing new", true, nothingNew, "False\r\n", false, 0},
        {"a newer module", true, "MODULE=Hourvane|1.4.0.12|d\r\nMODULE=VantaUpdater|1.3.0.0|d\r\n", "True\r\n", true,
         0},
        {"nothing new again", true, nothingNew, "False\r\n", false, 0},
        {"no definition file", true, {}, "<missing>", false, 1},
        {"a newer module once more", true, "MODULE=Hourvane|1.5.0.0|d\r\n", "True\r\n", true, 0},
        {"no connection", false, "MODULE=Hourvane|1.5.0.0|d\r\n", "<missing>", false, 0},
        // Nothing newer, but not every module compared: no verdict either way.
        {"nothing new before", true, nothingNew, "False\r\n", false, 0},
        {"an error page", true, "<html><body>Service unavailable</body></html>\r\n", "<missing>", false, 0},
        {"nothing new before a NUL", true, nothingNew, "False\r\n", false, 0},
        {"a NUL hides the newer module", true,
         "MODULE=Hourvane|1.4.0.12|d\r\n" + QByteArray(1, '\0') + "\r\nMODULE=VantaUpdater|1.3.0.0|d\r\n",
         "<missing>", false, 0},
        {"nothing new before a bad version", true, nothingNew, "False\r\n", false, 0},
        {"a version that is no number", true, "MODULE=Hourvane|1.4.0.12|d\r\nMODULE=VantaUpdater|1.2.x.45|d\r\n",
         "<missing>", false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        if (c.definitions.isEmpty())
            server.Status("/hv/versions.def", 404, "gone");
        else
            server.Serve("/hv/versions.def", c.definitions);
        RecordingPresenter presenter;
        TServices services = ServicesRecordingInto(presenter);
        // A real downloader with the tests' inactivity time-out, so the definition file really
        // comes over HTTP from the test server.
        services.downloader = platform::CreateDownloader(vu_testing::kTestInactivity);
        auto connectivity = std::make_unique<testing_support::ScriptedConnectivity>();
        // When false, the check ends before any download: no box and no log, even though the
        // server would have newer modules.
        connectivity->fConnected = c.fConnected;
        services.connectivity = std::move(connectivity);
        struct Seen {
            bool fLoopRan = false;
            bool fShown = false;
            QByteArray log;
            int intUpdateRow = -1;
            bool fUpdateEnabled = false;
        } seen;
        // The download runs an event loop of its own: the program's loop is
        // the one that runs once the check is over.
        QTimer loopWatch;
        QObject::connect(&loopWatch, &QTimer::timeout, [&] {
            vu::TFormMain* pMain = MainWindow();
            // Besides a running loop, the window must exist and be idle, so the snapshot is taken
            // after the silent check and not during its own download loop.
            if (QThread::currentThread()->loopLevel() == 0 || !pMain || pMain->IsBusy())
                return;
            loopWatch.stop();
            seen.fLoopRan = true;
            seen.log = ReadLog();
            seen.fShown = pMain->isVisible();
            // Keeps the last row whose image index is 2.
            for (int i = 0; i < pMain->Modules()->rowCount(); ++i) {
                if (pMain->Modules()->ImageIndex(i) == 2)
                    seen.intUpdateRow = i;
            }
            seen.fUpdateEnabled = pMain->btnDownload->isEnabled();
            pMain->btnExit->click();
            // Ends the loop even if the exit click did not, so a failing case cannot hang the
            // remaining ones.
            QCoreApplication::exit(0);
        });
        loopWatch.start(10);

        EXPECT_EQ(vu::RunVantaUpdater(App(), std::move(services), kSilentArgs), 0);

        // Read again after the return, so the log on disk is checked in every case, not only the
        // ones with a window.
        EXPECT_EQ(ReadLog(), c.log);
        EXPECT_EQ(seen.fLoopRan, c.fWindow);
        EXPECT_EQ(seen.fShown, c.fWindow);
        if (c.fWindow) {
            // The log already holds the verdict while the window is open, so it is written before
            // the window shows.
            EXPECT_EQ(seen.log, c.log);
            EXPECT_GE(seen.intUpdateRow, 0);
            EXPECT_TRUE(seen.fUpdateEnabled);
        }
        EXPECT_EQ(presenter.boxes.size(), c.intBoxes);
        if (c.intBoxes > 0) {
            EXPECT_EQ(presenter.boxes[0].strTitle, QStringLiteral("VantaUpdater - Download fallito"));
        }
        EXPECT_EQ(presenter.tasks.size(), c.intTasks);
        EXPECT_EQ(vu::objGlobal, nullptr);
        EXPECT_EQ(MainWindow(), nullptr);
    }
}

// A "True" log from an earlier run is put in place first. Without a command file, the silent check
// must end with no box or dialog, never run the loop, and delete that log.
TEST(UpdaterStartup, SilentCheckWithoutCommandFileEndsWithoutAWordAndTakesAnOldVerdictAway)
{
    const QString strLog = QDir::homePath() + QStringLiteral("/.config/VantaUpdater/SilentCheck.log");
    QDir().mkpath(QFileInfo(strLog).path());
    vu_test::WriteBytes(strLog, "True\r\n");
    RecordingPresenter presenter;
    bool fLoopRan = false;
    const auto loopWatch = WhenLoopRuns([&] {
        fLoopRan = true;
        QCoreApplication::exit(0);
    });

    EXPECT_EQ(vu::RunVantaUpdater(App(), ServicesRecordingInto(presenter), kSilentArgs), 0);

    EXPECT_FALSE(fLoopRan);
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_TRUE(presenter.tasks.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(strLog));
}

// A server that sends a byte now and then holds the check for long: closing
// the window ends it at once, the partial file goes, and so does the program.
TEST(UpdaterStartup, ClosingTheWindowDuringACheckEndsTheCheckAndTheProgram)
{
    testing_support::TestHttpServer server;
    WriteServerCommandFile(server);
    // Two bytes, one every twenty seconds.
    server.ServeAs("/hv/versions.def", QByteArray(2, 'x'), testing_support::TestHttpServer::Send::Drip, 1, 20000);
    const QString strFolder = QDir::homePath() + QStringLiteral("/.config/VantaUpdater");
    RecordingPresenter presenter;
    TServices services = ServicesRecordingInto(presenter);
    // A five-minute inactivity time-out, so only the closing of the window can end this download
    // quickly.
    services.downloader = platform::CreateDownloader(std::chrono::minutes(5));
    services.connectivity = std::make_unique<testing_support::ScriptedConnectivity>();

    struct Seen {
        bool fChecking = false;
        bool fPartFile = false;
        bool fExitEnabled = false;
        bool fStayedOpen = false;
    } seen;
    // Starts the check once the loop runs, then closes the window once the
    // server has begun to send.
    QTimer watch;
    bool fStarted = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        vu::TFormMain* pMain = MainWindow();
        if (QThread::currentThread()->loopLevel() == 0 || !pMain)
            return;
        // The first tick with a running loop only queues the click on the check button. The zero
        // timer makes the click, and the check's own event loop, run from a later pass of the loop
        // rather than inside this timer's slot.
        if (!fStarted) {
            fStarted = true;
            QTimer::singleShot(0, pMain->btnChkVer, &QPushButton::click);
            return;
        }
        // Waits until the server has a request and the partial file exists, so the close lands in
        // the middle of a download.
        if (!QFileInfo::exists(strFolder + QStringLiteral("/versions.def.part")) || server.Requests().isEmpty())
            return;
        watch.stop();
        seen.fChecking = pMain->IsBusy();
        seen.fPartFile = true;
        seen.fExitEnabled = pMain->btnExit->isEnabled();
        pMain->close();
        // A window that stayed open would keep the program going: this test ends it then.
        QTimer::singleShot(0, pMain, [pMain, &seen] {
            seen.fStayedOpen = pMain->isVisible();
            if (seen.fStayedOpen)
                QCoreApplication::exit(1);
        });
    });
    watch.start(10);
    QElapsedTimer elapsed;
    elapsed.start();

    EXPECT_EQ(vu::RunVantaUpdater(App(), std::move(services), kArgs), 0);

    // Long before the server would have sent its second byte.
    EXPECT_LT(elapsed.elapsed(), 20000);
    EXPECT_TRUE(seen.fChecking);
    EXPECT_TRUE(seen.fPartFile);
    EXPECT_TRUE(seen.fExitEnabled);
    EXPECT_FALSE(seen.fStayedOpen);
    // Neither the partial nor the finished definition file may remain, and no verdict log is
    // written for an interrupted check.
    EXPECT_FALSE(QFileInfo::exists(strFolder + QStringLiteral("/versions.def.part")));
    EXPECT_FALSE(QFileInfo::exists(strFolder + QStringLiteral("/versions.def")));
    EXPECT_FALSE(QFileInfo::exists(strFolder + QStringLiteral("/SilentCheck.log")));
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_TRUE(presenter.tasks.isEmpty());
    EXPECT_EQ(vu::objGlobal, nullptr);
    EXPECT_EQ(MainWindow(), nullptr);
}

// A silent check shows no window that the user could close: a server that
// keeps sending, too little to matter, still ends it, and the box says why.
TEST(UpdaterStartup, SilentCheckAgainstADrippingServerEndsAtTheSpeedFloor)
{
    testing_support::TestHttpServer server;
    WriteServerCommandFile(server);
    // A byte every 50 ms, never silent for the time-out; a minute in all.
    server.ServeAs("/hv/versions.def", QByteArray(1200, 'x'), testing_support::TestHttpServer::Send::Drip, 1, 50);
    RecordingPresenter presenter;
    TServices services = ServicesRecordingInto(presenter);
    // The floor asks for at least 1024 bytes in each 1500 ms. At one byte every 50 ms only about
    // 30 bytes arrive in 1500 ms, so the floor ends the download long before the file is complete.
    services.downloader = platform::CreateDownloader(std::chrono::minutes(5), {1024, std::chrono::milliseconds(1500)});
    services.connectivity = std::make_unique<testing_support::ScriptedConnectivity>();

    EXPECT_EQ(vu::RunVantaUpdater(App(), std::move(services), kSilentArgs), 0);

    const QString strUrl = server.Url(QStringLiteral("/hv/versions.def"));
    // The reason text carries the floor's numbers, so a download ended by the inactivity time-out
    // would not match.
    ExpectDefFileFailedOnTheWay(presenter, strUrl, QStringLiteral("Ricevuti meno di 1024 byte in 1500 ms: ") + strUrl);
    EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + QStringLiteral("/.config/VantaUpdater/SilentCheck.log")));
    EXPECT_EQ(vu::objGlobal, nullptr);
    EXPECT_EQ(MainWindow(), nullptr);
}

// A definition file is small: its download has a deadline, whatever the
// server does, so a silent check that nobody sees always ends.
TEST(UpdaterStartup, SilentCheckAgainstADripAboveTheFloorEndsAtItsDeadline)
{
    testing_support::TestHttpServer server;
    WriteServerCommandFile(server);
    // 64 bytes every 20 ms, far above the floor and never silent: a megabyte in five minutes.
    server.ServeAs("/hv/versions.def", QByteArray(1 << 20, 'x'), testing_support::TestHttpServer::Send::Drip, 64, 20);
    RecordingPresenter presenter;
    TServices services = ServicesRecordingInto(presenter);
    services.downloader = platform::CreateDownloader(std::chrono::minutes(5));
    services.connectivity = std::make_unique<testing_support::ScriptedConnectivity>();
    std::optional<std::chrono::milliseconds> deadline;
    // Builds the real window, records its default definition-file deadline, then shortens it to
    // two seconds so the test ends quickly. The reason text below reflects the shortened value.
    const auto fnCreate = [&](const QStringList& slArguments) {
        auto pMain = std::make_unique<vu::TFormMain>(slArguments);
        deadline = pMain->defFileDeadline;
        pMain->defFileDeadline = std::chrono::seconds(2);
        return pMain;
    };

    EXPECT_EQ(vu::RunVantaUpdater(App(), std::move(services), kSilentArgs, fnCreate), 0);

    // The default deadline is two minutes, compared in milliseconds.
    EXPECT_EQ(deadline, std::chrono::milliseconds(std::chrono::minutes(2)));
    const QString strUrl = server.Url(QStringLiteral("/hv/versions.def"));
    ExpectDefFileFailedOnTheWay(presenter, strUrl, QStringLiteral("Download non completato entro 2 s: ") + strUrl);
    // The partial file from the cut-off download is removed, and no verdict log is left.
    EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + QStringLiteral("/.config/VantaUpdater/versions.def.part")));
    EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + QStringLiteral("/.config/VantaUpdater/SilentCheck.log")));
    EXPECT_EQ(vu::objGlobal, nullptr);
}
