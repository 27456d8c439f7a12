// The update sequence on its own road: the question, the downloads from a
// local HTTP server, installers that are shell scripts started directly as
// the administrator (they record their arguments and put a newer module in
// place), the package, the updater's own installer, the new reading of the
// command file and the verdict, with every dialog, row and button on the way.
#include "Fixtures.h"
#include "MainWindowFixture.h"
#include "Waits.h"

#include "UpdaterIcons.h"
#include "UpdaterStartup.h"
#include "untCommandFile.h"
#include "untLocalVersion.h"
#include "untModuleList.h"

#include "platform/Services.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>

using testing_support::RecordingPresenter;
using testing_support::TestHttpServer;
using vu_testing::DownloadFolder;
using vu_testing::TScriptedFormMain;

using testing_support::WaitUntil;

namespace {

// Drives the updater's main window through its install sequence against a local HTTP server that
// serves shell-script installers and the definition file. InstallRoadBase writes the module files
// and the command file, and builds those scripts. TestElevator, reached through a non-owning
// ForwardingElevator, records every start and can refuse chosen programs. InstallRoad puts a
// scripted window on a ScopedGlobal whose presenter records each task dialog and box, so a test
// clicks the update button and then compares headings, contents, row images, buttons and recorded
// arguments. OwnInstaller and EndingTheDownload instead run the whole start-up, driving the window
// from a polling QTimer once the event loop runs.
const QString kTitle = QStringLiteral("VantaUpdater");
const QString kQuestion =
    QStringLiteral("L'aggiornamento di Hourvane richiede l'elevazione a privilegi amministrativi.\r\n\r\nContinuare?");
const QString kQuestionHeading = QStringLiteral("Avvio procedura di aggiornamento");
const QString kFailedHeading = QStringLiteral("Aggiornamento non riuscito!");
const QString kFailedText = QStringLiteral("Non è stato possibile completare l'aggiornamento di alcuni moduli, "
                                           "riprovare più tardi o contattare Hourvane.");
// The verdict's line for installers whose rights were refused, or could not be asked for.
QString RefusedFor(const QString& strModules)
{
    // Appended to the verdict after kFailedText and after any line of modules to update, with the
    // names already joined; for example RefusedFor("Strumenti") ends in "per: Strumenti." and
    // starts a new paragraph through the blank line.
    return QStringLiteral("\r\n\r\nAutorizzazione negata, o impossibile da richiedere, per: ") + strModules + u'.';
}
const QString kDoneHeading = QStringLiteral("Aggiornamento completato con successo");
const QString kDoneText = QStringLiteral("Tutti i moduli obsoleti sono stati aggiornati con successo.");
// Answers queued in the presenter's taskAnswers for the opening question; a single kYes lets the
// sequence go on, and kNo ends it at once.
constexpr int kYes = 6;
constexpr int kNo = 7;

// Gives the marker "<missing>" instead of an empty array when the file cannot be opened, so a test
// tells an installer that never ran (no file) from one that ran with no arguments (an empty file,
// as the package case expects).
QByteArray ReadAll(const QString& strFile)
{
    QFile file(strFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString Home(const QString& strRel)
{
    // Joins with a plain '/' and no normalizing, so strRel must be relative; for example
    // Home("ran") is "<home>/ran".
    return QDir::homePath() + u'/' + strRel;
}

// What an installer left: its arguments, one per line in brackets.
QString RanFolder()
{
    return Home(QStringLiteral("ran"));
}
QByteArray ArgsOf(const QString& strInstaller)
{
    // Reads the file an installer script left under its own name: "[/silent]\n" means one
    // argument, /silent; an empty array means no arguments; "<missing>" means the script never got
    // that far.
    return ReadAll(RanFolder() + u'/' + strInstaller);
}

// An elevator that starts programs directly, as for the administrator, and
// records each start as "file name|parameters|wait"; the programs named in
// slRefused are refused as a dismissed prompt.
class TestElevator final : public platform::IElevator {
public:
    using platform::IElevator::StartElevated;
    // Records the start before deciding anything, so refused programs still appear in slStarts,
    // and only then calls fnOnStart, so a test sees the window at the moment of the start and can
    // change files or server answers before the program runs. A refused name returns fRefused with
    // exit code 126 and starts nothing; any other goes to the real elevator through the overload
    // without the prompt hook.
    platform::ElevatedStart StartElevated(const QString& strProgram, const QString& strParams, bool fWait,
                                          const platform::ElevationPromptHook&) override
    {
        const QString strName = QFileInfo(strProgram).fileName();
        // For example "Strumenti-setup|/silent|wait"; only the file name is kept, so the download
        // folder's path never enters the comparisons.
        slStarts << strName + u'|' + strParams + u'|' + (fWait ? QStringLiteral("wait") : QStringLiteral("no wait"));
        // Noting fEnding at each start lets a test check that no installer was started after
        // EndWaits had been called.
        endingAtStart.append(fEnding);
        if (fnOnStart)
            fnOnStart(strName);
        if (slRefused.contains(strName))
            return {.fRefused = true, .intExitCode = 126};
        return m_real->StartElevated(strProgram, strParams, fWait);
    }
    void EndWaits() override
    {
        // The flag is set before forwarding, so any start recorded from then on shows true in
        // endingAtStart.
        fEnding = true;
        m_real->EndWaits();
    }
    // Starts through this pkexec and starter from now on, as a user who is not the administrator.
    void ThroughPkexec(const QString& strPkexec, const QString& strStarter)
    {
        // Replaces the real elevator for the rest of the test; the predicate returning false is
        // what makes the new one act as for a user who is not the administrator, going through
        // strPkexec and strStarter.
        m_real = platform::CreateElevator({strPkexec, [] { return false; }, strStarter});
    }

    QStringList slStarts;
    QList<bool> endingAtStart; // whether the waits had been ended when each start came
    QStringList slRefused;
    bool fEnding = false;
    // Called with the file name on every start, refused or not, before the program runs; tests use
    // it to capture state or to change what the sequence meets next.
    std::function<void(const QString&)> fnOnStart;

private:
    // Built like ThroughPkexec's elevator but with no pkexec or starter and a predicate that
    // returns true, the setting under which these tests expect programs to be started directly.
    std::unique_ptr<platform::IElevator> m_real = platform::CreateElevator({QString(), [] { return true; }, QString()});
};

// Lets the fixture keep its TestElevator while the options or services take an owning pointer:
// this forwarder holds only a reference, so the fixture's elevator must outlive whatever owns the
// forwarder, and the prompt hook is passed on unchanged.
class ForwardingElevator final : public platform::IElevator {
public:
    explicit ForwardingElevator(platform::IElevator& target) : m_target(target) {}
    using platform::IElevator::StartElevated;
    platform::ElevatedStart StartElevated(const QString& strProgram, const QString& strParams, bool fWait,
                                          const platform::ElevationPromptHook& fnPrompt) override
    {
        return m_target.StartElevated(strProgram, strParams, fWait, fnPrompt);
    }
    void EndWaits() override { m_target.EndWaits(); }

private:
    platform::IElevator& m_target;
};

// One module in both generated files: Prepare writes strInstalled into the file at strPath and
// strOnServer into the definition file, and CommandFile lists the name, path, strUrl and fSuite.
struct Module {
    QString strName;
    QString strPath;
    QString strInstalled; // the version in place before the update
    QString strOnServer;
    QString strUrl;       // the installer's address; a path on the server unless it has a scheme or is blank
    // Written as True or False in the command file; with SUITE_FULL given, PackageSequences relies
    // on it to send the update through the full package.
    bool fSuite = false;
};

QString App(const QString& strName)
{
    // For example App("Strumenti") is "<home>/app/Strumenti", the file that installers overwrite
    // and GetLocalFileVersion reads.
    return Home(QStringLiteral("app/") + strName);
}

// The test's server, installers and command file.
class InstallRoadBase {
protected:
    // An installer that records its arguments, lets a moment pass (an
    // installer that is not awaited has not finished when the updater looks
    // again) and puts the module's new version in place; with fHold it waits
    // for the test's release first (a minute at most) and leaves "done".
    void ServeInstaller(const QString& strInstaller, const QString& strModulePath, const QString& strNewVersion,
                        bool fHold = false)
    {
        // Served under "/hv/<name>", the path Url(<name>) builds, so a Module's strUrl made with
        // Url points at this script.
        server.Serve(("/hv/" + strInstaller).toUtf8(),
                     InstallerScript(strInstaller, strModulePath, strNewVersion, fHold));
    }

    // Builds the script without serving it, so a test can append commands, as the rewritten
    // command file test does, or serve it with its own framing.
    QByteArray InstallerScript(const QString& strInstaller, const QString& strModulePath, const QString& strNewVersion,
                               bool fHold = false)
    {
        // The script writes into this folder but never creates it, so the folder must exist before
        // any installer runs.
        QDir().mkpath(RanFolder());
        // The script writes its pid first, for ReleaseHeld to wait on, then its arguments to a
        // .tmp file that it renames into place, so ArgsOf never reads a half-written list while
        // polling.
        QByteArray script = "#!/bin/sh\n"
                            "r='" + RanFolder().toUtf8() + "'\n"
                            "n='" + strInstaller.toUtf8() + "'\n"
                            "echo $$ > \"$r/$n.pid\"\n"
                            "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$r/$n.tmp\"\n"
                            "mv \"$r/$n.tmp\" \"$r/$n\"\n";
        if (fHold) {
            slHeld << strInstaller;
            // The loop looks for the .release file every 20 ms and gives up after 3000 rounds,
            // about a minute, then touches .done either way, so a test that never releases does
            // not leave the script running.
            script += "i=0\n"
                      "while [ ! -e \"$r/$n.release\" ] && [ $i -lt 3000 ]; do sleep 0.02; i=$((i+1)); done\n"
                      "touch \"$r/$n.done\"\n";
        } else {
            script += "sleep 0.3\n";
        }
        // An empty module path puts nothing in place, as for the updater's own installer and the
        // package, whose effect the tests read only from the recorded arguments.
        if (!strModulePath.isEmpty()) {
            // The new module, carrying strNewVersion as its file version, is written by the test
            // at this point and only copied by the script; naming it after the installer keeps two
            // installers' new files apart.
            const QString strNew = Home(QStringLiteral("new/")) + strInstaller;
            QDir().mkpath(QFileInfo(strNew).path());
            vu_test::WriteBytes(strNew, vu_test::PeWithFileVersion(strNewVersion));
            script += "cp '" + strNew.toUtf8() + "' '" + strModulePath.toUtf8() + "'\n";
        }
        return script;
    }

    // Held installers end now and are reaped before the elevator goes.
    void ReleaseHeld()
    {
        // Every release file is written before any wait, so the held installers end side by side
        // rather than one after another.
        for (const QString& strName : std::as_const(slHeld))
            vu_test::WriteBytes(RanFolder() + u'/' + strName + QStringLiteral(".release"), {});
        for (const QString& strName : std::as_const(slHeld)) {
            // If the script never ran there is no pid file, ReadAll gives "<missing>" and the
            // existence check skips the wait. Otherwise the wait lasts until /proc/<pid> is gone,
            // which happens only once the process has exited and been reaped.
            const QString strPid = QString::fromLatin1(ReadAll(RanFolder() + u'/' + strName + ".pid").trimmed());
            if (QFileInfo::exists(RanFolder() + u'/' + strName + ".pid")) {
                EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/") + strPid); }));
            }
        }
        // Cleared so a later call does not release or wait on the same installers again.
        slHeld.clear();
    }

    QString Url(const QString& strInstaller) const { return server.Url(QStringLiteral("/hv/") + strInstaller); }

    // The modules' files, the command file and the definition file.
    void Prepare(const QList<Module>& modules, const QByteArray& messages = {}, const QString& strSuiteFull = {})
    {
        QByteArray definitions;
        for (const Module& m : modules) {
            // The updater's own program file comes from WriteUpdaterProgram, so Prepare does not
            // overwrite it with a plain module file.
            if (m.strPath != vu_testing::UpdaterProgramPath())
                vu_testing::WriteModuleFile(m.strPath, m.strInstalled);
            // One line per module with the server's version and a fixed date; messages passed in
            // are appended after all MODULE lines, for example "UsrMsg_after_Updating=Grazie per
            // l'attesa.\r\n".
            definitions += "MODULE=" + m.strName.toUtf8() + '|' + m.strOnServer.toUtf8() + "|01/03/2025\r\n";
        }
        vu_testing::WriteCommandFileBytes(CommandFile(modules, strSuiteFull));
        // Each call rewrites both files and the definition answer, so every case of a test loop
        // starts from the versions it lists.
        server.Serve("/hv/versions.def", definitions + messages);
    }

    // The command file that lists these modules.
    QByteArray CommandFile(const QList<Module>& modules, const QString& strSuiteFull = {}) const
    {
        // The definition file's address is built from the same server, so the check always
        // downloads what Prepare served.
        QStringList slLines{
            QStringLiteral("SOFTWARE_NAME=Hourvane"),
            QStringLiteral("SERVER_NAME=Vanta server"),
            QStringLiteral("VERSIGN_DEF_FILE_URL=") + server.Url(QStringLiteral("/hv/versions.def")),
        };
        // SUITE_FULL is written only when a package installer is named, with its address built by
        // Url like the modules' addresses.
        if (!strSuiteFull.isEmpty())
            slLines << QStringLiteral("SUITE_FULL=") + Url(strSuiteFull);
        for (const Module& m : modules) {
            // For example a module with a blank address gives
            // "MODULE=Vuoto|<home>/app/Vuoto||False".
            slLines << QStringLiteral("MODULE=") + m.strName + u'|' + m.strPath + u'|' + m.strUrl + u'|' +
                           (m.fSuite ? QStringLiteral("True") : QStringLiteral("False"));
        }
        return vu_test::MakeFile(slLines);
    }

    TestHttpServer server;
    // One TestElevator per fixture, reached by every window made in the test, so its recordings
    // run across windows until a test clears them.
    TestElevator elevator;
    // Names of installers served with fHold, for ReleaseHeld.
    QStringList slHeld;
};

// The window of the check's road with the elevator above.
class InstallRoad : public ::testing::Test, protected InstallRoadBase {
protected:
    InstallRoad()
    {
        // options is already filled from strProgram by the member initializers; the forwarder is
        // added, then the options are moved into the ScopedGlobal that all of the test's windows
        // share.
        options.elevator = std::make_unique<ForwardingElevator>(elevator);
        g = std::make_unique<vu_testing::ScopedGlobal>(std::move(options));
        // The sibling setup program runs twice, one of them in capitals.
        processes = {{11, QStringLiteral("/opt/zempa/ZEMPASetup"), QStringLiteral("ZEMPASetup")},
                     {12, QStringLiteral("/tmp/zempasetup"), QStringLiteral("zempasetup")},
                     {13, QStringLiteral("/usr/bin/other"), QStringLiteral("other")}};
    }
    ~InstallRoad() override
    {
        // The window goes first, so nothing waits on an installer any more when ReleaseHeld lets
        // the held ones end and waits for their processes.
        frm.reset();
        ReleaseHeld();
    }

    void MakeWindow(const QStringList& slArguments = {QStringLiteral("VantaUpdater_ENG")})
    {
        // The old window is destroyed before the new one is built.
        frm.reset();
        frm = std::make_unique<TScriptedFormMain>(slArguments);
        frm->UseOwnRoad();
        // Each process listing records how many requests the server had seen at that moment, which
        // is how ModuleSequences proves the sibling setup program is closed before the first
        // download.
        frm->objProcessControl.fnProcesses = [this] {
            requestsAtSiblingClose.append(server.Requests().size());
            return processes;
        };
        // Every end request succeeds, and its pid is kept for the test to compare.
        frm->objProcessControl.fnEndProcess = [this](qint64 pid) {
            endedPids.append(pid);
            return true;
        };
        // Counts FormClosed across every window of the test; tests that loop over cases reset it.
        QObject::connect(frm.get(), &vu::TFormMain::FormClosed, [this] { ++intClosed; });
    }

    // The window reads the command file and checks.
    void LoadAndCheck()
    {
        ASSERT_TRUE(frm->LoadCommandFile());
        frm->btnChkVerClick();
        ASSERT_TRUE(frm->fAtLeastOneToUpdate);
        ASSERT_TRUE(frm->btnDownload->isEnabled());
        // Clearing after the check leaves only what the update sequence shows, so Instructions()
        // starts with the question.
        g->presenter.tasks.clear();
        g->presenter.boxes.clear();
    }

    QStringList Instructions() const
    {
        // The headings of the task dialogs in the order shown: the question, failed downloads
        // under their module's name, the closing or after-update message, and the verdict.
        QStringList sl;
        for (const auto& task : std::as_const(g->presenter.tasks))
            sl << task.strInstruction;
        return sl;
    }

    QList<int> Images() const
    {
        // The image index of each module row in list order; the ModuleSequences cases give 1 to
        // rows at the server's version and 2 to rows left older.
        QList<int> images;
        for (int i = 0; i < frm->Modules()->rowCount(); ++i)
            images << frm->Modules()->ImageIndex(i);
        return images;
    }

    // Runs fn whenever a box or dialog is shown.
    void WhileEachShown(std::function<void()> fn)
    {
        // After calling fn the hook sets a fresh copy of itself, so fn runs again at every later
        // box or dialog; the capture of this ties the hook to the fixture.
        g->presenter.fnWhileShown = [this, fn] {
            fn();
            WhileEachShown(fn);
        };
    }

    bool ButtonsDisabled() const
    {
        // True only when all three buttons are off, the state the tests expect at every question,
        // box and installer start of a sequence.
        return !frm->btnChkVer->isEnabled() && !frm->btnDownload->isEnabled() && !frm->btnExit->isEnabled();
    }

    // A new window checks, then "Aggiorna" is answered Yes.
    void CheckAndUpdate()
    {
        MakeWindow();
        LoadAndCheck();
        // Cleared after the check, so slStarts holds only the sequence's starts; the click returns
        // once the sequence has run, since tests compare results right after it.
        elevator.slStarts.clear();
        g->presenter.taskAnswers = {kYes};
        frm->btnDownload->click();
    }

    // Declared before options, whose initializer reads it, so member order matters here.
    QString strProgram = vu_testing::WriteUpdaterProgram();
    testing_support::ScriptedConnectivity* pConnectivity = nullptr;
    // Receives pConnectivity's address, so the options can hand back the connectivity object they
    // set up.
    vu_testing::ScopedGlobal::Options options = vu_testing::DownloadingOptions(strProgram, &pConnectivity);
    std::unique_ptr<vu_testing::ScopedGlobal> g;
    std::unique_ptr<TScriptedFormMain> frm;
    QList<platform::SystemProcess> processes;
    QList<qint64> endedPids;
    // One entry per process listing, holding the server's request count at that moment.
    QList<qsizetype> requestsAtSiblingClose;
    int intClosed = 0;
};

// The box of a failed download, with the downloader's reason when it has one.
RecordingPresenter::Task FailedDownload(const QString& strHeading, const QString& strUrl, const QString& strReason)
{
    // The expected box for a failed download: the fixed text with the address, then a paragraph
    // for the reason only when there is one, with 98 and 1 for icon and buttons as in every failed
    // download here. The blank-address test passes an empty address and reason.
    return {nullptr, kTitle, strHeading,
            QStringLiteral("Impossibile effettuare il download del seguente url: ") + strUrl +
                QStringLiteral("\r\n\r\nImpossibile installare il pacchetto.") +
                (strReason.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + strReason),
            98, 1};
}

// The downloader's words for a 404.
QString NotFound(const QString& strUrl)
{
    // Only the status and the address appear, not the "gone" body that the server sends.
    return QStringLiteral("Il server ha risposto con il codice 404: ") + strUrl;
}

// pOwner is not compared, so expected tasks pass nullptr; tests that care check the owner
// separately.
void ExpectTask(const RecordingPresenter::Task& seen, const RecordingPresenter::Task& expected)
{
    EXPECT_EQ(seen.strTitle, expected.strTitle);
    EXPECT_EQ(seen.strInstruction, expected.strInstruction);
    EXPECT_EQ(seen.strContent, expected.strContent);
    EXPECT_EQ(seen.intIcon, expected.intIcon);
    EXPECT_EQ(seen.intButtons, expected.intButtons);
}

} // namespace

TEST_F(InstallRoad, QuestionComesWithTheServersMessageFirstAndNoEndsAtOnce)
{
    struct Case {
        const char* szName;
        QByteArray message;
        QString strQuestion;
    };
    // A message made only of blanks counts as none: the question then appears alone, exactly as
    // with no message line.
    const Case cases[] = {
        {"a message", "UsrMsg_before_Downloading=Chiudere Hourvane prima di continuare.\r\n",
         QStringLiteral("Chiudere Hourvane prima di continuare.\r\n\r\n") + kQuestion},
        {"only blanks", "UsrMsg_before_Downloading=   \r\n", kQuestion},
        {"none", {}, kQuestion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        Prepare({{QStringLiteral("Hourvane"), App(QStringLiteral("Hourvane")), QStringLiteral("1.4.0.12"),
                  QStringLiteral("1.5.0.0"), Url(QStringLiteral("Hourvane-setup"))}},
                c.message);
        MakeWindow();
        LoadAndCheck();
        // Taken after the check, so any request made by the sequence would raise the count.
        const qsizetype intRequests = server.Requests().size();
        bool fDisabledWhileAsked = false;
        // Checked while the question is up: the window must already be updating with every button
        // off before the answer.
        g->presenter.fnWhileShown = [&] { fDisabledWhileAsked = ButtonsDisabled() && frm->fUpdating; };
        g->presenter.taskAnswers = {kNo};

        frm->btnDownload->click();

        ASSERT_EQ(g->presenter.tasks.size(), 1);
        // The question has its own icon and buttons, 104 and 6, unlike the 98 and 1 of a failed
        // verdict.
        ExpectTask(g->presenter.tasks[0], {nullptr, kTitle, kQuestionHeading, c.strQuestion, 104, 6});
        EXPECT_EQ(g->presenter.tasks[0].pOwner, frm.get());
        EXPECT_TRUE(fDisabledWhileAsked);
        // Nothing downloaded, started or ended; the buttons are back and the images blink on.
        EXPECT_EQ(server.Requests().size(), intRequests);
        EXPECT_TRUE(elevator.slStarts.isEmpty());
        // No process listing at all, so the sibling setup program was not closed either.
        EXPECT_TRUE(requestsAtSiblingClose.isEmpty());
        EXPECT_TRUE(frm->TimerBlink->isActive());
        EXPECT_FALSE(frm->fUpdating);
        EXPECT_TRUE(frm->btnChkVer->isEnabled());
        EXPECT_TRUE(frm->btnExit->isEnabled());
        EXPECT_TRUE(frm->btnDownload->isEnabled());
        EXPECT_EQ(Images(), QList<int>{2});
        EXPECT_TRUE(g->presenter.boxes.isEmpty());
    }
}

TEST_F(InstallRoad, ModuleSequences)
{
    struct Case {
        const char* szName;
        QStringList slMissing;   // installers the server does not have
        QStringList slRefused;   // installers whose elevation is refused
        QStringList slStarts;
        QList<int> imagesAfter;  // Hourvane, Vuoto, Strumenti, VantaUpdater
        QStringList slInstructions;
        QString strVerdict;
        bool fDownloadEnabled;
        QString strUpdaterOnServer = QStringLiteral("1.2.3.45");
    };
    const QString strHv = QStringLiteral("Hourvane-setup|/silent|wait");
    const QString strTools = QStringLiteral("Strumenti-setup|/silent|wait");
    // Expected headings of a run in which everything works: the question, the after-update message
    // and the success heading.
    const QStringList slDone{kQuestionHeading, QStringLiteral("Hourvane informa"), kDoneHeading};
    const Case cases[] = {
        {"every installer works", {}, {}, {strHv, strTools}, {1, 1, 1, 1}, slDone, kDoneText, false},
        {"one download fails", {QStringLiteral("Hourvane-setup")}, {}, {strTools}, {2, 1, 1, 1},
         {kQuestionHeading, QStringLiteral("Hourvane"), QStringLiteral("Hourvane informa"), kFailedHeading},
         kFailedText, true},
        {"one elevation refused", {}, {QStringLiteral("Strumenti-setup")}, {strHv, strTools}, {1, 1, 2, 1},
         {kQuestionHeading, QStringLiteral("Hourvane informa"), kFailedHeading},
         kFailedText + RefusedFor(QStringLiteral("Strumenti")), true},
        // The updater stays open, goes on and says that the update failed.
        {"the updater's own installer refused", {}, {QStringLiteral("VantaUpdater-setup")},
         {strHv, strTools, QStringLiteral("VantaUpdater-setup|/silent|no wait")}, {1, 1, 1, 2},
         {kQuestionHeading, QStringLiteral("Hourvane informa"), kFailedHeading},
         kFailedText + QStringLiteral("\r\n\r\nModuli da aggiornare: VantaUpdater.") +
             RefusedFor(QStringLiteral("VantaUpdater")) +
             QStringLiteral("\r\n\r\nIl programma di installazione di VantaUpdater non è stato avviato: ") +
             DownloadFolder() + QStringLiteral("/VantaUpdater-setup."),
         true, QStringLiteral("1.3.0.0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // Removed per case, so argument files left by a previous case cannot satisfy ArgsOf.
        QDir(RanFolder()).removeRecursively();
        ServeInstaller(QStringLiteral("Hourvane-setup"), App(QStringLiteral("Hourvane")), QStringLiteral("1.5.0.0"));
        ServeInstaller(QStringLiteral("Strumenti-setup"), App(QStringLiteral("Strumenti")),
                       QStringLiteral("2.1.0.0"));
        ServeInstaller(QStringLiteral("VantaUpdater-setup"), {}, {});
        // The 404 replaces, for this path only, the script served just above.
        for (const QString& strMissing : c.slMissing)
            server.Status(("/hv/" + strMissing).toUtf8(), 404, "gone");
        // "Vuoto" is up to date unless the case gives it no address.
        Prepare({{QStringLiteral("Hourvane"), App(QStringLiteral("Hourvane")), QStringLiteral("1.4.0.12"),
                  QStringLiteral("1.5.0.0"), Url(QStringLiteral("Hourvane-setup"))},
                 {QStringLiteral("Vuoto"), App(QStringLiteral("Vuoto")), QStringLiteral("3.0.0.0"),
                  QStringLiteral("3.0.0.0"), QString()},
                 {QStringLiteral("Strumenti"), App(QStringLiteral("Strumenti")), QStringLiteral("2.0.0.0"),
                  QStringLiteral("2.1.0.0"), Url(QStringLiteral("Strumenti-setup"))},
                 {QStringLiteral("VantaUpdater"), vu_testing::UpdaterProgramPath(), QStringLiteral("1.2.3.45"),
                  c.strUpdaterOnServer, Url(QStringLiteral("VantaUpdater-setup"))}},
                "UsrMsg_after_Updating=Grazie per l'attesa.\r\n");
        MakeWindow();
        LoadAndCheck();
        elevator.slStarts.clear();
        elevator.slRefused = c.slRefused;
        endedPids.clear();
        requestsAtSiblingClose.clear();
        // requestsAtSiblingClose must equal this count, which proves the process listing came
        // before any request made by the sequence.
        const qsizetype intRequests = server.Requests().size();
        // What each start sees: the status, the rows' images and the buttons.
        QStringList slStatus;
        QList<QList<int>> imagesAtStart;
        bool fDisabled = true;
        // Taken at each start, before the installer runs; fDisabled stays true only if every start
        // and every dialog found all three buttons off.
        elevator.fnOnStart = [&](const QString&) {
            slStatus << frm->sbStatusPanels[0]->text();
            imagesAtStart << Images();
            fDisabled = fDisabled && ButtonsDisabled();
        };
        WhileEachShown([&] { fDisabled = fDisabled && ButtonsDisabled(); });
        g->presenter.taskAnswers = {kYes};

        frm->btnDownload->click();

        EXPECT_EQ(elevator.slStarts, c.slStarts);
        // The sibling setup program is ended before the first download.
        EXPECT_EQ(requestsAtSiblingClose, QList<qsizetype>{intRequests});
        // Both instances of the sibling setup program are ended, though one name is in capitals,
        // and the unrelated process 13 is left alone.
        EXPECT_EQ(endedPids, (QList<qint64>{11, 12}));
        for (const QString& strStart : c.slStarts) {
            const QString strName = strStart.section(u'|', 0, 0);
            // A refused start never ran its script, so it left no argument file; every installer
            // that ran got exactly one argument, /silent.
            EXPECT_EQ(ArgsOf(strName), c.slRefused.contains(strName) ? QByteArray("<missing>") : "[/silent]\n")
                << strName.toStdString();
        }
        if (c.slStarts.contains(strTools)) {
            EXPECT_EQ(slStatus[c.slStarts.indexOf(strTools)], QStringLiteral("Installazione di Strumenti"));
            // The rows before it have been downloaded (4) or failed (3); it is started (4).
            const int intHourvane = c.slMissing.isEmpty() ? 4 : 3;
            // The updater's row already shows at that start the image it ends with, since its
            // installer comes after this one.
            EXPECT_EQ(imagesAtStart[c.slStarts.indexOf(strTools)],
                      (QList<int>{intHourvane, 1, 4, c.imagesAfter[3]}));
        }
        if (c.slStarts.contains(strHv)) {
            EXPECT_EQ(slStatus.first(), QStringLiteral("Installazione di Hourvane"));
            // At the first start the first row is being installed (4) and Strumenti still shows 2,
            // not yet reached.
            EXPECT_EQ(imagesAtStart.first(), (QList<int>{4, 1, 2, c.imagesAfter[3]}));
        }
        EXPECT_TRUE(fDisabled);
        // The rows as the installed versions now stand.
        EXPECT_EQ(Images(), c.imagesAfter);
        // The version column is read again from the files: the server's version where the row
        // ended at 1, the installed one otherwise.
        EXPECT_EQ(frm->Modules()->SubItem(0, 1),
                  c.imagesAfter[0] == 1 ? QStringLiteral("1.5.0.0") : QStringLiteral("1.4.0.12"));
        EXPECT_EQ(frm->Modules()->SubItem(2, 1),
                  c.imagesAfter[2] == 1 ? QStringLiteral("2.1.0.0") : QStringLiteral("2.0.0.0"));
        EXPECT_EQ(Instructions(), c.slInstructions);
        const RecordingPresenter::Task& verdict = g->presenter.tasks.last();
        // Code 0 reaches the dialog as the information icon, 81.
        ExpectTask(verdict, {nullptr, kTitle, c.slInstructions.last(), c.strVerdict,
                             c.strVerdict == kDoneText ? 81 : 98, 1});
        // The after-update message is the dialog just before the verdict in every case, shown even
        // when some module failed.
        EXPECT_EQ(g->presenter.tasks[c.slInstructions.size() - 2].strContent, QStringLiteral("Grazie per l'attesa."));
        if (!c.slMissing.isEmpty())
            ExpectTask(g->presenter.tasks[1],
                       FailedDownload(QStringLiteral("Hourvane"), Url(c.slMissing[0]), NotFound(Url(c.slMissing[0]))));
        EXPECT_FALSE(frm->fUpdating);
        EXPECT_FALSE(frm->fForceExit);
        EXPECT_EQ(intClosed, 0);
        EXPECT_TRUE(frm->btnChkVer->isEnabled());
        EXPECT_TRUE(frm->btnExit->isEnabled());
        // "Aggiorna" stays enabled, and the images keep blinking, only where some module is still
        // to update.
        EXPECT_EQ(frm->btnDownload->isEnabled(), c.fDownloadEnabled);
        EXPECT_EQ(frm->TimerBlink->isActive(), c.fDownloadEnabled);
        EXPECT_TRUE(g->presenter.boxes.isEmpty());
    }
}

TEST_F(InstallRoad, BlankAddressIsAFailedDownloadAndNothingStarts)
{
    // Vuoto is older than the server's version here, so it is marked, but its address is only two
    // spaces.
    Prepare({{QStringLiteral("Vuoto"), App(QStringLiteral("Vuoto")), QStringLiteral("3.0.0.0"),
              QStringLiteral("3.1.0.0"), QStringLiteral("  ")}});
    MakeWindow();
    LoadAndCheck();
    const qsizetype intRequests = server.Requests().size();
    g->presenter.taskAnswers = {kYes};
    frm->btnDownload->click();
    EXPECT_TRUE(elevator.slStarts.isEmpty());
    // Nothing is asked of the server: the verdict compares with the definition file in the folder.
    EXPECT_EQ(server.Requests().size(), intRequests);
    EXPECT_EQ(Instructions(), (QStringList{kQuestionHeading, QStringLiteral("Vuoto"), kFailedHeading}));
    // The command file keeps the address trimmed.
    ExpectTask(g->presenter.tasks[1], FailedDownload(QStringLiteral("Vuoto"), QString(), QString()));
    EXPECT_EQ(Images(), QList<int>{2});
    EXPECT_TRUE(frm->btnDownload->isEnabled());
}

// The verdict is over the modules that were to be updated: one that its
// installer left without a readable version is not up to date, though no
// longer older. It stays to be updated, under no check mark, and "Aggiorna"
// tries it again.
TEST_F(InstallRoad, ModuleLeftWithoutAReadableVersionFailsTheUpdate)
{
    struct Case {
        const char* szName;
        QByteArray action;
        QString strLocal;
    };
    const QByteArray tools = App(QStringLiteral("Strumenti")).toUtf8();
    const Case cases[] = {
        {"the installer removes its module", "rm -f '" + tools + "'\n", QStringLiteral("???")},
        {"it writes a file without a version block", "printf 'nuovo' >'" + tools + "'\n", QStringLiteral("...")},
    };
    const QList<QIcon> icons = vu::icons::ImageList();
    // Compares the summary pixmap with the same image list's icon rendered at 16×16, so it holds
    // only when the label was set from that icon at that size.
    const auto fnSummaryShows = [&](int intImage) {
        return frm->imgModsToUpg->pixmap().toImage() == icons[intImage].pixmap(16, 16).toImage();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        ServeInstaller(QStringLiteral("Hourvane-setup"), App(QStringLiteral("Hourvane")), QStringLiteral("1.5.0.0"));
        // Served directly, this script records no arguments and runs only the case's action.
        server.Serve("/hv/Strumenti-setup", "#!/bin/sh\n" + c.action);
        Prepare({{QStringLiteral("Hourvane"), App(QStringLiteral("Hourvane")), QStringLiteral("1.4.0.12"),
                  QStringLiteral("1.5.0.0"), Url(QStringLiteral("Hourvane-setup"))},
                 {QStringLiteral("Strumenti"), App(QStringLiteral("Strumenti")), QStringLiteral("2.0.0.0"),
                  QStringLiteral("2.1.0.0"), Url(QStringLiteral("Strumenti-setup"))}});

        CheckAndUpdate();

        EXPECT_EQ(elevator.slStarts, (QStringList{QStringLiteral("Hourvane-setup|/silent|wait"),
                                                  QStringLiteral("Strumenti-setup|/silent|wait")}));
        EXPECT_EQ(frm->Modules()->SubItem(1, 1), c.strLocal);
        EXPECT_EQ(Instructions(), (QStringList{kQuestionHeading, kFailedHeading}));
        ExpectTask(g->presenter.tasks.last(), {nullptr, kTitle, kFailedHeading, kFailedText, 98, 1});
        // The first row reached the server's version; the second stays marked, since a version
        // that cannot be read is not the server's.
        EXPECT_EQ(Images(), (QList<int>{1, 2}));
        EXPECT_EQ(frm->labModsToUpg->text(), QStringLiteral("Moduli da aggiornare: Strumenti."));
        EXPECT_TRUE(fnSummaryShows(vu::icons::kInformation));
        EXPECT_TRUE(frm->fAtLeastOneToUpdate);
        EXPECT_TRUE(frm->btnDownload->isEnabled());
        EXPECT_TRUE(frm->TimerBlink->isActive());

        // Tried again with an installer that works.
        ServeInstaller(QStringLiteral("Strumenti-setup"), App(QStringLiteral("Strumenti")),
                       QStringLiteral("2.1.0.0"));
        elevator.slStarts.clear();
        g->presenter.tasks.clear();
        g->presenter.taskAnswers = {kYes};
        frm->btnDownload->click();
        // The second try starts only the row still marked.
        EXPECT_EQ(elevator.slStarts, QStringList{QStringLiteral("Strumenti-setup|/silent|wait")});
        EXPECT_EQ(Instructions(), (QStringList{kQuestionHeading, kDoneHeading}));
        EXPECT_EQ(Images(), (QList<int>{1, 1}));
        EXPECT_EQ(frm->labModsToUpg->text(), QStringLiteral("Moduli da aggiornare: nessuno."));
        EXPECT_TRUE(fnSummaryShows(vu::icons::kUpToDate));
        EXPECT_FALSE(frm->btnDownload->isEnabled());
    }
}

// An installer may rewrite the command file. One that no longer lists its
// module leaves no row to install: "Aggiorna" is disabled, the summary line
// names no module that has no row, and nothing reports success, neither this
// sequence nor one that starts no installer at all.
TEST_F(InstallRoad, CommandFileRewrittenWithoutTheModuleLeavesNothingToInstall)
{
    // Already at the server's version, so the check marks only Strumenti.
    const Module hourvane{QStringLiteral("Hourvane"), App(QStringLiteral("Hourvane")), QStringLiteral("1.5.0.0"),
                          QStringLiteral("1.5.0.0"), Url(QStringLiteral("Hourvane-setup"))};
    // The replacement command file lists only the first module; Strumenti's installer copies it
    // over the updater's command file after putting its own new version in place.
    const QString strNewCommandFile = Home(QStringLiteral("new/VantaUpdater_command.dat"));
    QDir().mkpath(QFileInfo(strNewCommandFile).path());
    vu_test::WriteBytes(strNewCommandFile, CommandFile({hourvane}));
    server.Serve("/hv/Strumenti-setup",
                 InstallerScript(QStringLiteral("Strumenti-setup"), App(QStringLiteral("Strumenti")),
                                 QStringLiteral("2.1.0.0")) +
                     "cp '" + strNewCommandFile.toUtf8() + "' '" +
                     vu::CommandFilePath(vu_testing::UpdaterFolder()).toUtf8() + "'\n");
    Prepare({hourvane,
             {QStringLiteral("Strumenti"), App(QStringLiteral("Strumenti")), QStringLiteral("2.0.0.0"),
              QStringLiteral("2.1.0.0"), Url(QStringLiteral("Strumenti-setup"))}});
    MakeWindow();
    LoadAndCheck();
    ASSERT_EQ(frm->labModsToUpg->text(), QStringLiteral("Moduli da aggiornare: Strumenti."));
    const QList<QIcon> icons = vu::icons::ImageList();
    const auto fnSummaryShows = [&](int intImage) {
        return frm->imgModsToUpg->pixmap().toImage() == icons[intImage].pixmap(16, 16).toImage();
    };
    elevator.slStarts.clear();
    g->presenter.taskAnswers = {kYes};

    frm->btnDownload->click();

    EXPECT_EQ(elevator.slStarts, QStringList{QStringLiteral("Strumenti-setup|/silent|wait")});
    EXPECT_EQ(Instructions(), (QStringList{kQuestionHeading, kFailedHeading}));
    ExpectTask(g->presenter.tasks.last(), {nullptr, kTitle, kFailedHeading, kFailedText, 98, 1});
    // One row left, up to date.
    EXPECT_EQ(Images(), QList<int>{1});
    EXPECT_EQ(frm->labModsToUpg->text(), QStringLiteral("Moduli da aggiornare: nessuno."));
    EXPECT_TRUE(fnSummaryShows(vu::icons::kUpToDate));
    EXPECT_FALSE(frm->fAtLeastOneToUpdate);
    EXPECT_FALSE(frm->btnDownload->isEnabled());
    EXPECT_FALSE(frm->TimerBlink->isActive());
    EXPECT_TRUE(frm->btnChkVer->isEnabled());

    // Started all the same, the sequence finds nothing to install and says it failed.
    elevator.slStarts.clear();
    g->presenter.tasks.clear();
    g->presenter.taskAnswers = {kYes};
    // Called directly, since the button is disabled; the question is still asked and answered Yes,
    // yet no installer starts.
    frm->DownloadAndInstall();
    EXPECT_TRUE(elevator.slStarts.isEmpty());
    EXPECT_EQ(Instructions(), (QStringList{kQuestionHeading, kFailedHeading}));
    ExpectTask(g->presenter.tasks.last(), {nullptr, kTitle, kFailedHeading, kFailedText, 98, 1});
    EXPECT_FALSE(frm->btnDownload->isEnabled());
}

// A server that answers with a page under the installer's name: the page is
// never run, the module stays out of date and the update fails.
TEST_F(InstallRoad, PageServedAsInstallerIsNotRun)
{
    const QString strMark = Home(QStringLiteral("mark"));
    // The first page is a shell command with no #! line that would write the user id to the mark
    // if run; the second is an HTML page. The mark's absence is what shows the first was not run.
    const QByteArray pages[] = {
        "id -u >'" + strMark.toUtf8() + "'\n",
        "<html><body>Pagina non trovata</body></html>\n",
    };
    for (const QByteArray& page : pages) {
        SCOPED_TRACE(page.toStdString());
        // Removed per case, so only this case could leave it.
        QFile::remove(strMark);
        server.Serve("/hv/Strumenti-setup", page);
        Prepare({{QStringLiteral("Strumenti"), App(QStringLiteral("Strumenti")), QStringLiteral("2.0.0.0"),
                  QStringLiteral("2.1.0.0"), Url(QStringLiteral("Strumenti-setup"))}});

        CheckAndUpdate();

        // The elevator is still asked to start the download; the mark's absence and the unchanged
        // version show nothing ran.
        EXPECT_EQ(elevator.slStarts, QStringList{QStringLiteral("Strumenti-setup|/silent|wait")});
        EXPECT_FALSE(QFileInfo::exists(strMark));
        EXPECT_EQ(Instructions(), (QStringList{kQuestionHeading, kFailedHeading}));
        ExpectTask(g->presenter.tasks.last(), {nullptr, kTitle, kFailedHeading, kFailedText, 98, 1});
        EXPECT_EQ(Images(), QList<int>{2});
        EXPECT_EQ(vu::GetLocalFileVersion(App(QStringLiteral("Strumenti"))), QStringLiteral("2.0.0.0"));
        EXPECT_TRUE(frm->btnDownload->isEnabled());
    }
}

// The updater's own installer closes the window, and no verdict follows: once
// it has started, a module whose installer did not start, or did not put the
// server's version in place, is told by name before the window closes.
TEST_F(InstallRoad, ModulesLeftBehindAreToldOnceTheOwnInstallerHasStarted)
{
    struct Case {
        const char* szName;
        QByteArray toolsInstaller; // empty: one that puts the new version in place
        QStringList slRefused;
        QStringList slDownloadFailed; // headings of the failed downloads
        QString strNamed;          // the modules the verdict names; empty: no verdict
    };
    // "404" in toolsInstaller means a 404 answer, and any other non-empty value is served as the
    // body. The last case refuses the first module's installer and gives Strumenti an HTML page,
    // so two names appear.
    const Case cases[] = {
        {"every installer works", {}, {}, {}, {}},
        {"a page served as its installer", "<html><body>Pagina non trovata</body></html>\n", {}, {},
         QStringLiteral("Strumenti")},
        {"its password refused", {}, {QStringLiteral("Strumenti-setup")}, {}, QStringLiteral("Strumenti")},
        {"it leaves the old version", "#!/bin/sh\nexit 0\n", {}, {}, QStringLiteral("Strumenti")},
        {"its download fails", "404", {}, {QStringLiteral("Strumenti")}, QStringLiteral("Strumenti")},
        {"two of them fail", "<html></html>\n", {QStringLiteral("Hourvane-setup")}, {},
         QStringLiteral("Hourvane, Strumenti")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        QDir(RanFolder()).removeRecursively();
        intClosed = 0;
        ServeInstaller(QStringLiteral("VantaUpdater-setup"), {}, {});
        ServeInstaller(QStringLiteral("Hourvane-setup"), App(QStringLiteral("Hourvane")), QStringLiteral("1.5.0.0"));
        if (c.toolsInstaller.isEmpty())
            ServeInstaller(QStringLiteral("Strumenti-setup"), App(QStringLiteral("Strumenti")),
                           QStringLiteral("2.1.0.0"));
        else if (c.toolsInstaller == "404")
            server.Status("/hv/Strumenti-setup", 404, "gone");
        else
            server.Serve("/hv/Strumenti-setup", c.toolsInstaller);
        // The updater's module is listed first, yet its installer is the last start, as the check
        // after the click expects.
        Prepare({{QStringLiteral("VantaUpdater"), vu_testing::UpdaterProgramPath(), QStringLiteral("1.2.3.45"),
                  QStringLiteral("1.3.0.0"), Url(QStringLiteral("VantaUpdater-setup"))},
                 {QStringLiteral("Hourvane"), App(QStringLiteral("Hourvane")), QStringLiteral("1.4.0.12"),
                  QStringLiteral("1.5.0.0"), Url(QStringLiteral("Hourvane-setup"))},
                 {QStringLiteral("Strumenti"), App(QStringLiteral("Strumenti")), QStringLiteral("2.0.0.0"),
                  QStringLiteral("2.1.0.0"), Url(QStringLiteral("Strumenti-setup"))}});
        MakeWindow();
        LoadAndCheck();
        // Shown so isVisible can tell whether the window has closed.
        frm->show();
        elevator.slStarts.clear();
        elevator.slRefused = c.slRefused;
        // What the verdict finds: the window still open, the own installer started.
        const QString strOwnStart = QStringLiteral("VantaUpdater-setup|/silent|no wait");
        QStringList slAtVerdict;
        // Recorded only at the verdict's dialog; the expected pair shows the verdict comes after
        // the own installer's start and before the window closes.
        WhileEachShown([&] {
            if (g->presenter.tasks.last().strInstruction == kFailedHeading)
                slAtVerdict << (frm->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"))
                            << (elevator.slStarts.contains(strOwnStart) ? QStringLiteral("own installer started")
                                                                        : QStringLiteral("own installer waits"));
        });
        g->presenter.taskAnswers = {kYes};

        frm->btnDownload->click();

        QStringList slInstructions{kQuestionHeading};
        slInstructions << c.slDownloadFailed;
        if (!c.strNamed.isEmpty()) {
            slInstructions << kFailedHeading;
            // The installers are named after their modules.
            QStringList slRefusedModules;
            for (const QString& strRefused : c.slRefused)
                slRefusedModules << strRefused.section(u'-', 0, 0);
            ExpectTask(g->presenter.tasks.last(),
                       {nullptr, kTitle, kFailedHeading,
                        kFailedText + QStringLiteral("\r\n\r\nModuli da aggiornare: ") + c.strNamed + u'.' +
                            (slRefusedModules.isEmpty() ? QString() : RefusedFor(slRefusedModules.join(", "))),
                        98, 1});
            EXPECT_EQ(g->presenter.tasks.last().pOwner, frm.get());
            EXPECT_EQ(slAtVerdict, (QStringList{QStringLiteral("open"), QStringLiteral("own installer started")}));
        }
        EXPECT_EQ(Instructions(), slInstructions);
        EXPECT_EQ(elevator.slStarts.last(), strOwnStart);
        // The own installer is not awaited, so its argument file is polled for.
        EXPECT_TRUE(WaitUntil([] { return ArgsOf(QStringLiteral("VantaUpdater-setup")) == "[/silent]\n"; }));
        EXPECT_TRUE(frm->fForceExit);
        EXPECT_EQ(intClosed, 1);
        EXPECT_FALSE(frm->isVisible());
        EXPECT_EQ(vu::GetLocalFileVersion(App(QStringLiteral("Strumenti"))),
                  c.strNamed.contains(QStringLiteral("Strumenti")) ? QStringLiteral("2.0.0.0")
                                                                   : QStringLiteral("2.1.0.0"));
        EXPECT_TRUE(g->presenter.boxes.isEmpty());
    }
}

// Web servers compress scripts when asked: an installer cut short on the
// way, compressed or not, or sent without a length, which nothing proves
// whole, is a failed download and never runs.
TEST_F(InstallRoad, InstallerCutShortIsNeverStarted)
{
    using Framing = TestHttpServer::Framing;
    struct Case {
        const char* szName;
        TestHttpServer::Send send;
        QByteArray encoding;
        Framing framing;
        QList<QByteArray> headers = {};
        int intStatus = 200;
        QString strReason = {}; // followed by the address; empty: Qt's words or ours for a body cut short
    };
    const QByteArray script = InstallerScript(QStringLiteral("Strumenti-setup"), App(QStringLiteral("Strumenti")),
                                              QStringLiteral("2.1.0.0"));
    // Two Content-Length headers that disagree, the first five bytes short of the body; the
    // expected reason quotes both numbers in the order they were sent.
    const QByteArray length = "Content-Length: " + QByteArray::number(script.size());
    const QByteArray cut = "Content-Length: " + QByteArray::number(script.size() - 5);
    // The first case sends half of a gzip-encoded body under a length and has no fixed reason, so
    // only the start of its box is compared. A 206 with a Content-Range is refused on its status.
    const Case cases[] = {
        {"half of it compressed", TestHttpServer::Send::Half, "gzip", Framing::Length},
        {"in chunks without a length", TestHttpServer::Send::Whole, {}, Framing::Chunked, {}, 200,
         QStringLiteral("Il server non ha indicato la lunghezza del file: ")},
        {"ended by the close", TestHttpServer::Send::Whole, {}, Framing::Close, {}, 200,
         QStringLiteral("Il server non ha indicato la lunghezza del file: ")},
        {"two lengths", TestHttpServer::Send::Whole, {}, Framing::Close, {cut, length}, 200,
         QStringLiteral("Il server ha indicato due lunghezze diverse (%1, %2): ").arg(script.size() - 5).arg(script.size())},
        {"a range", TestHttpServer::Send::Whole, {}, Framing::Length, {"Content-Range: bytes 0-99/1000"}, 206,
         QStringLiteral("Il server ha risposto con il codice 206: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        TestHttpServer::Answer answer;
        answer.body = script;
        answer.send = c.send;
        answer.encoding = c.encoding;
        answer.framing = c.framing;
        answer.headers = c.headers;
        answer.intStatus = c.intStatus;
        // Replaces any earlier answer for this path with the case's body, framing, headers and
        // status.
        server.Set("/hv/Strumenti-setup", answer);
        Prepare({{QStringLiteral("Strumenti"), App(QStringLiteral("Strumenti")), QStringLiteral("2.0.0.0"),
                  QStringLiteral("2.1.0.0"), Url(QStringLiteral("Strumenti-setup"))}});
        // The progress bar as the box finds it, after the check's download reached its end.
        int intProgressAtBox = -1;
        // Taken when the failed-download box for Strumenti appears, that box being headed by the
        // module's name.
        WhileEachShown([&] {
            if (!g->presenter.tasks.isEmpty() && g->presenter.tasks.last().strInstruction == QStringLiteral("Strumenti"))
                intProgressAtBox = frm->pbDownload->value();
        });

        CheckAndUpdate();

        EXPECT_TRUE(elevator.slStarts.isEmpty());
        EXPECT_EQ(ArgsOf(QStringLiteral("Strumenti-setup")), "<missing>");
        // No file is left in the download folder under the installer's name.
        EXPECT_FALSE(QFileInfo::exists(DownloadFolder() + QStringLiteral("/Strumenti-setup")));
        ASSERT_EQ(Instructions(), (QStringList{kQuestionHeading, QStringLiteral("Strumenti"), kFailedHeading}));
        const QString strUrl = Url(QStringLiteral("Strumenti-setup"));
        if (c.strReason.isEmpty()) {
            const QString strBox = FailedDownload(QStringLiteral("Strumenti"), strUrl, QString()).strContent;
            EXPECT_TRUE(g->presenter.tasks[1].strContent.startsWith(strBox + QStringLiteral("\r\n\r\n")))
                << g->presenter.tasks[1].strContent.toStdString();
        } else {
            ExpectTask(g->presenter.tasks[1], FailedDownload(QStringLiteral("Strumenti"), strUrl, c.strReason + strUrl));
        }
        // Refused on its headers or cut short, it never showed the check's 100 %.
        EXPECT_LT(intProgressAtBox, 1000);
        EXPECT_GE(intProgressAtBox, 0);
        EXPECT_EQ(vu::GetLocalFileVersion(App(QStringLiteral("Strumenti"))), QStringLiteral("2.0.0.0"));
        EXPECT_EQ(Images(), QList<int>{2});
        EXPECT_TRUE(frm->btnDownload->isEnabled());
    }
}

TEST_F(InstallRoad, PackageSequences)
{
    struct Case {
        const char* szName;
        bool fServed;
        bool fRefused;
        bool fClosed;
        QStringList slInstructions;
    };
    const QString strClosing = QStringLiteral("Hourvane informa");
    // Only the package is requested in every case, so Strumenti's installer is never fetched and
    // it keeps 2.0.0.0.
    const Case cases[] = {
        {"the package starts and the updater closes", true, false, true, {kQuestionHeading, strClosing}},
        {"its download fails", false, false, false,
         {kQuestionHeading, QStringLiteral("Hourvane"), kFailedHeading}},
        {"it does not start", true, true, false, {kQuestionHeading, kFailedHeading}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        QDir(RanFolder()).removeRecursively();
        intClosed = 0;
        if (c.fServed)
            ServeInstaller(QStringLiteral("full-setup"), {}, {});
        else
            server.Status("/hv/full-setup", 404, "gone");
        ServeInstaller(QStringLiteral("Strumenti-setup"), App(QStringLiteral("Strumenti")),
                       QStringLiteral("2.1.0.0"));
        // A major change of the suite module takes the full package.
        Prepare({{QStringLiteral("Hourvane"), App(QStringLiteral("Hourvane")), QStringLiteral("1.4.0.12"),
                  QStringLiteral("2.0.0.0"), Url(QStringLiteral("Hourvane-setup")), true},
                 {QStringLiteral("Strumenti"), App(QStringLiteral("Strumenti")), QStringLiteral("2.0.0.0"),
                  QStringLiteral("2.1.0.0"), Url(QStringLiteral("Strumenti-setup"))}},
                "UsrMsg_on_closing_UpdateAvailable=A presto.\r\n", QStringLiteral("full-setup"));
        MakeWindow();
        LoadAndCheck();
        // The expected images {4, 2} assume the suite module is the first row.
        ASSERT_EQ(frm->liSuiteModule.row(), 0);
        frm->show();
        elevator.slStarts.clear();
        elevator.slRefused = c.fRefused ? QStringList{QStringLiteral("full-setup")} : QStringList{};
        QList<int> imagesAtStart;
        elevator.fnOnStart = [&](const QString&) { imagesAtStart = Images(); };
        const qsizetype intRequests = server.Requests().size();
        g->presenter.taskAnswers = {kYes};

        frm->btnDownload->click();

        // The package is started with a single blank as parameters and is not awaited.
        EXPECT_EQ(elevator.slStarts,
                  c.fServed ? QStringList{QStringLiteral("full-setup| |no wait")} : QStringList{});
        if (c.fServed) {
            EXPECT_EQ(imagesAtStart, (QList<int>{4, 2}));
        }
        // The other rows are left alone.
        EXPECT_EQ(server.Paths(intRequests), QList<QByteArray>{"/hv/full-setup"});
        EXPECT_EQ(Instructions(), c.slInstructions);
        if (c.fClosed) {
            // Started without an argument and left running; the window closed without asking.
            ASSERT_TRUE(WaitUntil([] { return QFileInfo::exists(RanFolder() + QStringLiteral("/full-setup")); }));
            EXPECT_EQ(ArgsOf(QStringLiteral("full-setup")), QByteArray());
            EXPECT_EQ(g->presenter.tasks[1].strContent, QStringLiteral("A presto."));
            EXPECT_TRUE(frm->fForceExit);
            EXPECT_EQ(intClosed, 1);
            EXPECT_FALSE(frm->isVisible());
            // After the close the first row still shows 4 and Strumenti 2.
            EXPECT_EQ(Images(), (QList<int>{4, 2}));
        } else {
            ExpectTask(g->presenter.tasks.last(),
                       {nullptr, kTitle, kFailedHeading,
                        kFailedText + (c.fRefused ? RefusedFor(QStringLiteral("Hourvane")) : QString()), 98, 1});
            if (!c.fServed)
                ExpectTask(g->presenter.tasks[1], FailedDownload(QStringLiteral("Hourvane"), Url(QStringLiteral("full-setup")),
                                                                 NotFound(Url(QStringLiteral("full-setup")))));
            EXPECT_FALSE(frm->fForceExit);
            EXPECT_EQ(intClosed, 0);
            EXPECT_TRUE(frm->isVisible());
            EXPECT_EQ(Images(), (QList<int>{2, 2}));
            EXPECT_TRUE(frm->btnDownload->isEnabled());
        }
        EXPECT_EQ(vu::GetLocalFileVersion(App(QStringLiteral("Strumenti"))), QStringLiteral("2.0.0.0"));
        EXPECT_FALSE(frm->fUpdating);
        EXPECT_TRUE(frm->btnChkVer->isEnabled());
        EXPECT_TRUE(g->presenter.boxes.isEmpty());
    }
}

TEST_F(InstallRoad, SilentRecheckWhoseDownloadFailsEndsInFailure)
{
    ServeInstaller(QStringLiteral("Strumenti-setup"), App(QStringLiteral("Strumenti")), QStringLiteral("2.1.0.0"));
    Prepare({{QStringLiteral("Strumenti"), App(QStringLiteral("Strumenti")), QStringLiteral("2.0.0.0"),
              QStringLiteral("2.1.0.0"), Url(QStringLiteral("Strumenti-setup"))}});
    // The silent check at the reading finds the update and leaves the window to the user.
    MakeWindow({QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silentchk")});
    ASSERT_TRUE(frm->LoadCommandFile());
    // After the reading fSilentChk is off, and the log holds the check's outcome, True.
    ASSERT_FALSE(frm->fSilentChk);
    ASSERT_TRUE(frm->btnDownload->isEnabled());
    ASSERT_EQ(ReadAll(DownloadFolder() + QStringLiteral("/SilentCheck.log")), "True\r\n");
    // Once the installer runs, the server has no definition file any more.
    elevator.fnOnStart = [&](const QString&) { server.Status("/hv/versions.def", 404, "gone"); };
    QStringList slDisabled;
    WhileEachShown([&] { slDisabled << (ButtonsDisabled() ? "disabled" : "enabled"); });
    g->presenter.taskAnswers = {kYes};

    frm->btnDownload->click();

    EXPECT_EQ(elevator.slStarts, QStringList{QStringLiteral("Strumenti-setup|/silent|wait")});
    // The module was updated, but no comparison could tell: no success without one.
    EXPECT_EQ(vu::GetLocalFileVersion(App(QStringLiteral("Strumenti"))), QStringLiteral("2.1.0.0"));
    // The one box is a failed download, from the sequence's own silent check, which could not
    // fetch the definition file.
    ASSERT_EQ(g->presenter.boxes.size(), 1);
    EXPECT_EQ(g->presenter.boxes[0].strTitle, QStringLiteral("VantaUpdater - Download fallito"));
    EXPECT_EQ(Instructions(), (QStringList{kQuestionHeading, kFailedHeading}));
    ExpectTask(g->presenter.tasks.last(), {nullptr, kTitle, kFailedHeading, kFailedText, 98, 1});
    // The start-up check's log is gone once the sequence has run.
    EXPECT_EQ(ReadAll(DownloadFolder() + QStringLiteral("/SilentCheck.log")), "<missing>");
    // The silent check inside the sequence left the buttons to the sequence;
    // no row is marked any more, so "Aggiorna" would install nothing.
    EXPECT_EQ(slDisabled, (QStringList{"disabled", "disabled", "disabled"}));
    EXPECT_TRUE(frm->btnChkVer->isEnabled());
    EXPECT_TRUE(frm->btnExit->isEnabled());
    EXPECT_FALSE(frm->btnDownload->isEnabled());
    EXPECT_EQ(frm->Modules()->SubItem(0, 1), QStringLiteral("2.1.0.0"));
}

TEST_F(InstallRoad, CommandFileRefusedAfterTheInstallersEndsTheSequenceInFailure)
{
    ServeInstaller(QStringLiteral("Strumenti-setup"), App(QStringLiteral("Strumenti")), QStringLiteral("2.1.0.0"));
    Prepare({{QStringLiteral("Strumenti"), App(QStringLiteral("Strumenti")), QStringLiteral("2.0.0.0"),
              QStringLiteral("2.1.0.0"), Url(QStringLiteral("Strumenti-setup"))}});
    MakeWindow();
    LoadAndCheck();
    // The installer takes the command file away.
    elevator.fnOnStart = [&](const QString&) { QFile::remove(vu::CommandFilePath(vu_testing::UpdaterFolder())); };
    g->presenter.taskAnswers = {kYes};
    frm->btnDownload->click();
    EXPECT_EQ(Instructions(), (QStringList{kQuestionHeading, kFailedHeading}));
    ExpectTask(g->presenter.tasks.last(), {nullptr, kTitle, kFailedHeading, kFailedText, 98, 1});
    ASSERT_EQ(g->presenter.boxes.size(), 1);
    // Once the command file is gone, the sequence's new reading of it fails, and this box says so.
    EXPECT_EQ(g->presenter.boxes[0].strText,
              QStringLiteral("Il file di comando non è stato trovato.\r\nNon sarà possibile utilizzare VantaUpdater."));
    // Nothing can be checked without a command file, nor installed without a marked row.
    EXPECT_FALSE(frm->btnChkVer->isEnabled());
    EXPECT_TRUE(frm->btnExit->isEnabled());
    EXPECT_FALSE(frm->btnDownload->isEnabled());
    EXPECT_FALSE(frm->fUpdating);
}

// The updater's own installer that does not start leaves the window open: no
// box before the verdict, and the one verdict names it, with every module
// still out of date and the rights refused; the status bar does not claim it
// is installing.
TEST_F(InstallRoad, OwnInstallerThatDoesNotStartIsNamedInTheVerdict)
{
    // The updater's own installer is an HTML page and the other module's installer is refused, so
    // neither module moves.
    server.Serve("/hv/VantaUpdater-setup", "<html><body>Pagina non trovata</body></html>\n");
    ServeInstaller(QStringLiteral("Hourvane-setup"), App(QStringLiteral("Hourvane")), QStringLiteral("1.5.0.0"));
    Prepare({{QStringLiteral("VantaUpdater"), vu_testing::UpdaterProgramPath(), QStringLiteral("1.2.3.45"),
              QStringLiteral("1.3.0.0"), Url(QStringLiteral("VantaUpdater-setup"))},
             {QStringLiteral("Hourvane"), App(QStringLiteral("Hourvane")), QStringLiteral("1.4.0.12"),
              QStringLiteral("1.5.0.0"), Url(QStringLiteral("Hourvane-setup"))}});
    MakeWindow();
    LoadAndCheck();
    frm->show();
    elevator.slStarts.clear();
    elevator.slRefused = {QStringLiteral("Hourvane-setup")};
    QString strStatusAtVerdict;
    WhileEachShown([&] { strStatusAtVerdict = frm->sbStatusPanels[0]->text(); });
    g->presenter.taskAnswers = {kYes};

    frm->btnDownload->click();

    // The other module first and awaited, then the updater's own, unawaited, though it could not
    // start.
    EXPECT_EQ(elevator.slStarts, (QStringList{QStringLiteral("Hourvane-setup|/silent|wait"),
                                              QStringLiteral("VantaUpdater-setup|/silent|no wait")}));
    EXPECT_EQ(Instructions(), (QStringList{kQuestionHeading, kFailedHeading}));
    // The names in list order, then the refusal line, then the own installer's line with its path
    // in the download folder.
    ExpectTask(g->presenter.tasks.last(),
               {nullptr, kTitle, kFailedHeading,
                kFailedText + QStringLiteral("\r\n\r\nModuli da aggiornare: VantaUpdater, Hourvane.") +
                    RefusedFor(QStringLiteral("Hourvane")) +
                    QStringLiteral("\r\n\r\nIl programma di installazione di VantaUpdater non è stato avviato: ") +
                    DownloadFolder() + QStringLiteral("/VantaUpdater-setup."),
                98, 1});
    EXPECT_EQ(strStatusAtVerdict, QStringLiteral("Impossibile avviare l'installazione di VantaUpdater"));
    EXPECT_EQ(Images(), (QList<int>{2, 2}));
    EXPECT_FALSE(frm->fForceExit);
    EXPECT_EQ(intClosed, 0);
    EXPECT_TRUE(frm->isVisible());
    EXPECT_TRUE(frm->btnDownload->isEnabled());
    EXPECT_TRUE(g->presenter.boxes.isEmpty());
}

// --- the updater's own installer, through the start-up ---

namespace {

class OwnInstaller : public ::testing::Test, protected InstallRoadBase {
protected:
    // No window of its own: each test runs the whole start-up, so only the held installers need
    // ending.
    ~OwnInstaller() override { ReleaseHeld(); }
};

// The updater's real services, but for the presenter, the folders below the
// private HOME, the downloader's short time-out, the connection and the elevator.
TServices StartupServices(RecordingPresenter& presenter, platform::IElevator& elevator)
{
    // Starts from the real services and replaces the listed pieces; the presenter and elevator are
    // forwarders, so the caller keeps the recording objects after the services are moved into the
    // start-up.
    TServices services = vu::TGlobal::RealServices();
    services.presenter = std::make_unique<testing_support::ForwardingPresenter>(presenter);
    services.folders = vu_testing::PrivateFolders(vu_testing::UpdaterProgramPath());
    services.formats = vu_testing::ItalianFormats();
    services.downloader = platform::CreateDownloader(vu_testing::kTestInactivity);
    services.connectivity = std::make_unique<testing_support::ScriptedConnectivity>();
    services.elevator = std::make_unique<ForwardingElevator>(elevator);
    return services;
}

} // namespace

// Listed first, the updater's own installer is started last, once the others
// have ended: pkexec refuses whatever a caller that has ended asks of it.
TEST_F(OwnInstaller, StartsLastOnceTheOthersHaveEndedAndTheProgramEndsAfterTheSequence)
{
    ServeInstaller(QStringLiteral("VantaUpdater-setup"), {}, {});
    ServeInstaller(QStringLiteral("Hourvane-setup"), App(QStringLiteral("Hourvane")), QStringLiteral("1.5.0.0"));
    ServeInstaller(QStringLiteral("Strumenti-setup"), App(QStringLiteral("Strumenti")), QStringLiteral("2.1.0.0"));
    // Written before Prepare, which skips that path.
    vu_testing::WriteUpdaterProgram();
    Prepare({{QStringLiteral("VantaUpdater"), vu_testing::UpdaterProgramPath(), QStringLiteral("1.2.3.45"),
              QStringLiteral("1.3.0.0"), Url(QStringLiteral("VantaUpdater-setup"))},
             {QStringLiteral("Hourvane"), App(QStringLiteral("Hourvane")), QStringLiteral("1.4.0.12"),
              QStringLiteral("1.5.0.0"), Url(QStringLiteral("Hourvane-setup"))},
             {QStringLiteral("Strumenti"), App(QStringLiteral("Strumenti")), QStringLiteral("2.0.0.0"),
              QStringLiteral("2.1.0.0"), Url(QStringLiteral("Strumenti-setup"))}},
            "UsrMsg_on_closing_UpdateAvailable=A presto.\r\n");

    RecordingPresenter presenter;
    presenter.taskAnswers = {kYes};
    TServices services = StartupServices(presenter, elevator);

    QStringList slEvents;
    QList<int> imagesAtEnd;
    // The modules as the updater's own installer finds them.
    QStringList slVersionsAtOwnStart;
    elevator.fnOnStart = [&](const QString& strName) {
        if (strName == QStringLiteral("VantaUpdater-setup"))
            slVersionsAtOwnStart = {vu::GetLocalFileVersion(App(QStringLiteral("Hourvane"))),
                                    vu::GetLocalFileVersion(App(QStringLiteral("Strumenti")))};
    };
    // Connected for this run only and disconnected afterwards, since qApp outlives the test.
    const QMetaObject::Connection quitting =
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { slEvents << QStringLiteral("quit"); });
    // The start-up builds its window through this factory, which lets the test give an empty
    // process list and watch the signals; the images are copied when UpdateSequenceEnded fires.
    const auto fnCreate = [&](const QStringList& slArguments) {
        auto pMain = std::make_unique<vu::TFormMain>(slArguments);
        vu::TFormMain* p = pMain.get();
        p->objProcessControl.fnProcesses = [] { return QList<platform::SystemProcess>{}; };
        QObject::connect(p, &vu::TFormMain::FormClosed, [&] { slEvents << QStringLiteral("closed"); });
        QObject::connect(p, &vu::TFormMain::UpdateSequenceEnded, [&, p] {
            slEvents << QStringLiteral("sequence ended");
            for (int i = 0; i < p->Modules()->rowCount(); ++i)
                imagesAtEnd << p->Modules()->ImageIndex(i);
        });
        return pMain;
    };
    // Once the program's loop runs: the check, then "Aggiorna".
    QTimer driver;
    // Ticks every 10 ms until an event loop runs, then stops and clicks on each main window, the
    // check before "Aggiorna".
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        driver.stop();
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (auto* pMain = qobject_cast<vu::TFormMain*>(pWidget)) {
                pMain->btnChkVerClick();
                pMain->btnDownload->click();
            }
        }
    });
    driver.start(10);

    // Runs the start-up to its end and expects 0 once the window has closed and the application
    // quit.
    EXPECT_EQ(vu::RunVantaUpdater(*qobject_cast<QApplication*>(qApp), std::move(services),
                                  {QStringLiteral("VantaUpdater_ENG")}, fnCreate),
              0);
    QObject::disconnect(quitting);

    // The others in list order, each awaited; the updater's own last, not awaited.
    EXPECT_EQ(elevator.slStarts, (QStringList{QStringLiteral("Hourvane-setup|/silent|wait"),
                                              QStringLiteral("Strumenti-setup|/silent|wait"),
                                              QStringLiteral("VantaUpdater-setup|/silent|no wait")}));
    // No start came after the waits were ended.
    EXPECT_EQ(elevator.endingAtStart, (QList<bool>{false, false, false}));
    EXPECT_EQ(slVersionsAtOwnStart, (QStringList{QStringLiteral("1.5.0.0"), QStringLiteral("2.1.0.0")}));
    for (const QString& strName :
         {QStringLiteral("VantaUpdater-setup"), QStringLiteral("Hourvane-setup"), QStringLiteral("Strumenti-setup")})
        EXPECT_TRUE(WaitUntil([&] { return ArgsOf(strName) == "[/silent]\n"; })) << strName.toStdString();
    // The program ended only once the sequence had returned, with no new reading and no verdict.
    EXPECT_EQ(slEvents, (QStringList{QStringLiteral("closed"), QStringLiteral("sequence ended"),
                                     QStringLiteral("quit")}));
    // All three rows show 4 when the sequence ends.
    EXPECT_EQ(imagesAtEnd, (QList<int>{4, 4, 4}));
    QStringList slInstructions;
    for (const auto& task : std::as_const(presenter.tasks))
        slInstructions << task.strInstruction;
    EXPECT_EQ(slInstructions, (QStringList{kQuestionHeading, QStringLiteral("Hourvane informa")}));
    EXPECT_EQ(presenter.tasks.value(1).strContent, QStringLiteral("A presto."));
    EXPECT_TRUE(presenter.boxes.isEmpty());
    // The global is cleared by the time the start-up returns.
    EXPECT_EQ(vu::objGlobal, nullptr);
}

// Started by Hourvane's start-up check ("/silentchk"), whose silent check
// found the update: whatever the installer takes away, the user hears how the
// update ended, and "Aggiorna" is offered only for rows still marked.
TEST_F(OwnInstaller, SilentStartHearsHowTheUpdateEnded)
{
    struct Case {
        const char* szName;
        std::function<void()> fnInstallerTakes;
        QString strBox;     // text, or title when the text names the server
        bool fCheckEnabled; // a command file is there to check with
        bool fUpdateEnabled;
    };
    // In the first case the command file is gone, so "Verifica" stays off; in the second only the
    // definition file is, so the check stays on. In both, "Aggiorna" is off.
    const Case cases[] = {
        {"the command file",
         [] { QFile::remove(vu::CommandFilePath(vu_testing::UpdaterFolder())); },
         QStringLiteral("Il file di comando non è stato trovato.\r\nNon sarà possibile utilizzare VantaUpdater."),
         false, false},
        {"the definition file from the server", [this] { server.Status("/hv/versions.def", 404, "gone"); },
         QStringLiteral("VantaUpdater - Download fallito"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        ServeInstaller(QStringLiteral("Strumenti-setup"), App(QStringLiteral("Strumenti")), QStringLiteral("2.1.0.0"));
        Prepare({{QStringLiteral("Strumenti"), App(QStringLiteral("Strumenti")), QStringLiteral("2.0.0.0"),
                  QStringLiteral("2.1.0.0"), Url(QStringLiteral("Strumenti-setup"))}});
        // One a run: the real elevator's waits end with the program's loop.
        TestElevator runElevator;
        // The case's action runs at the start, before the installer does.
        runElevator.fnOnStart = [&](const QString&) { c.fnInstallerTakes(); };
        RecordingPresenter presenter;
        presenter.taskAnswers = {kYes};
        struct Seen {
            bool fEnded = false;
            // fUpdate starts true, so the expected false can only come from the signal.
            bool fCheck = false, fUpdate = true, fExit = false;
            QString strInstalled; // the module's version when the sequence ended
        } seen;
        vu::TFormMain* pMain = nullptr;
        const auto fnCreate = [&](const QStringList& slArguments) {
            auto pForm = std::make_unique<vu::TFormMain>(slArguments);
            pMain = pForm.get();
            pMain->objProcessControl.fnProcesses = [] { return QList<platform::SystemProcess>{}; };
            // Reads the buttons and Strumenti's version as the sequence ends, then closes the
            // window on a zero timer, after the signal's handlers have returned, which ends the
            // run.
            QObject::connect(pMain, &vu::TFormMain::UpdateSequenceEnded, pMain, [&] {
                seen = {true, pMain->btnChkVer->isEnabled(), pMain->btnDownload->isEnabled(),
                        pMain->btnExit->isEnabled(), vu::GetLocalFileVersion(App(QStringLiteral("Strumenti")))};
                QTimer::singleShot(0, pMain, [&] { pMain->close(); });
            });
            return pForm;
        };
        // Once the window is up after the silent check: "Aggiorna".
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            // Waits until the loop runs and the window exists, is shown and is not busy with the
            // silent check, then clicks once.
            if (QThread::currentThread()->loopLevel() == 0 || !pMain || !pMain->isVisible() || pMain->IsBusy())
                return;
            driver.stop();
            pMain->btnDownload->click();
        });
        driver.start(10);

        EXPECT_EQ(vu::RunVantaUpdater(*qobject_cast<QApplication*>(qApp), StartupServices(presenter, runElevator),
                                      {QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silentchk"),
                                       QStringLiteral("/nochkmods")},
                                      fnCreate),
                  0);

        EXPECT_TRUE(seen.fEnded);
        EXPECT_EQ(runElevator.slStarts, QStringList{QStringLiteral("Strumenti-setup|/silent|wait")});
        // The installer did update the module; the verdict fails all the same.
        EXPECT_EQ(seen.strInstalled, QStringLiteral("2.1.0.0"));
        QStringList slInstructions;
        for (const auto& task : std::as_const(presenter.tasks))
            slInstructions << task.strInstruction;
        EXPECT_EQ(slInstructions, (QStringList{kQuestionHeading, kFailedHeading}));
        ExpectTask(presenter.tasks.last(), {nullptr, kTitle, kFailedHeading, kFailedText, 98, 1});
        ASSERT_EQ(presenter.boxes.size(), 1);
        EXPECT_TRUE(presenter.boxes[0].strText == c.strBox || presenter.boxes[0].strTitle == c.strBox);
        EXPECT_EQ(seen.fCheck, c.fCheckEnabled);
        EXPECT_EQ(seen.fUpdate, c.fUpdateEnabled);
        EXPECT_TRUE(seen.fExit);
        EXPECT_EQ(vu::objGlobal, nullptr);
    }
}

// --- ending an update's download ---

namespace {

class EndingTheDownload : public ::testing::Test, protected InstallRoadBase {
protected:
    ~EndingTheDownload() override { ReleaseHeld(); }
};

} // namespace

// An installer that comes well above the speed floor, yet for minutes: the
// close button, Esc and "Esci" each end its download at once, before any
// installer ran; the part file goes, nothing is run and the updater ends.
TEST_F(EndingTheDownload, ClosingTheWindowEndsTheDownloadAndTheUpdaterWithNothingRun)
{
    const QByteArray script =
        InstallerScript(QStringLiteral("Hourvane-setup"), App(QStringLiteral("Hourvane")), QStringLiteral("1.5.0.0"));
    // 64 bytes every 20 ms: 3 KiB a second, a megabyte in about five minutes.
    server.ServeAs("/hv/Hourvane-setup", script + QByteArray(1 << 20, '#'), TestHttpServer::Send::Drip, 64, 20);
    Prepare({{QStringLiteral("Hourvane"), App(QStringLiteral("Hourvane")), QStringLiteral("1.4.0.12"),
              QStringLiteral("1.5.0.0"), Url(QStringLiteral("Hourvane-setup"))}},
            "UsrMsg_on_closing_UpdateAvailable=A presto.\r\n");
    // The download is written to this .part file while in progress; the driver waits until it
    // holds 256 bytes.
    const QString strPart = DownloadFolder() + QStringLiteral("/Hourvane-setup.part");
    struct Case {
        const char* szName;
        std::function<void(vu::TFormMain&)> fnClose;
    };
    const Case cases[] = {
        {"the close button", [](vu::TFormMain& frmMain) { frmMain.close(); }},
        {"Esc",
         [](vu::TFormMain& frmMain) {
             // Esc is exercised by emitting the named shortcut's activated signal.
             emit frmMain.findChild<QShortcut*>(QStringLiteral("scCancel"))->activated();
         }},
        {"Esci", [](vu::TFormMain& frmMain) { frmMain.btnExit->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        elevator.slStarts.clear();
        RecordingPresenter presenter;
        presenter.taskAnswers = {kYes};
        TServices services = StartupServices(presenter, elevator);
        struct Seen {
            bool fExitEnabled = false;
            bool fClosed = false;
            bool fSequenceEnded = false;
        } seen;
        const auto fnCreate = [&](const QStringList& slArguments) {
            auto pMain = std::make_unique<vu::TFormMain>(slArguments);
            vu::TFormMain* p = pMain.get();
            p->objProcessControl.fnProcesses = [] { return QList<platform::SystemProcess>{}; };
            QObject::connect(p, &vu::TFormMain::FormClosed, [&] { seen.fClosed = true; });
            QObject::connect(p, &vu::TFormMain::UpdateSequenceEnded, [&] { seen.fSequenceEnded = true; });
            return pMain;
        };
        // Once the loop runs: the check and "Aggiorna"; once the installer's
        // download has begun, the window is closed.
        QTimer driver;
        bool fUpdateStarted = false;
        // Each tick looks for the main window among the top-level widgets. The first tick with a
        // running loop queues the check and "Aggiorna" on a zero timer, so the sequence runs from
        // the event loop rather than inside this handler, and later ticks go on polling.
        QObject::connect(&driver, &QTimer::timeout, [&] {
            vu::TFormMain* pMain = nullptr;
            for (QWidget* pWidget : QApplication::topLevelWidgets()) {
                if (auto* p = qobject_cast<vu::TFormMain*>(pWidget))
                    pMain = p;
            }
            if (QThread::currentThread()->loopLevel() == 0 || !pMain)
                return;
            if (!fUpdateStarted) {
                fUpdateStarted = true;
                QTimer::singleShot(0, pMain, [pMain] {
                    pMain->btnChkVerClick();
                    pMain->btnDownload->click();
                });
                return;
            }
            // Closes only once the window is updating and the part file has at least 256 bytes, so
            // the installer's download is under way.
            if (!pMain->fUpdating || QFileInfo(strPart).size() < 256)
                return;
            driver.stop();
            // "Esci" must be enabled during a download, unlike during an awaited installer.
            seen.fExitEnabled = pMain->btnExit->isEnabled();
            c.fnClose(*pMain);
        });
        driver.start(10);

        EXPECT_EQ(vu::RunVantaUpdater(*qobject_cast<QApplication*>(qApp), std::move(services),
                                      {QStringLiteral("VantaUpdater_ENG")}, fnCreate),
                  0);

        EXPECT_TRUE(seen.fExitEnabled);
        EXPECT_TRUE(seen.fClosed);
        EXPECT_TRUE(seen.fSequenceEnded);
        EXPECT_TRUE(elevator.slStarts.isEmpty());
        // Ending the download removes the part file and leaves no installer file behind.
        EXPECT_FALSE(QFileInfo::exists(strPart));
        EXPECT_FALSE(QFileInfo::exists(DownloadFolder() + QStringLiteral("/Hourvane-setup")));
        EXPECT_EQ(ArgsOf(QStringLiteral("Hourvane-setup")), "<missing>");
        // The question, and nothing after it: no failed download, no verdict.
        ASSERT_EQ(presenter.tasks.size(), 1);
        EXPECT_EQ(presenter.tasks[0].strInstruction, kQuestionHeading);
        EXPECT_TRUE(presenter.boxes.isEmpty());
        EXPECT_EQ(vu::objGlobal, nullptr);
    }
}

// Once an installer was started, the window holds until the sequence ends.
TEST_F(InstallRoad, CloseIsRefusedWhileAnInstallerIsAwaited)
{
    ServeInstaller(QStringLiteral("Hourvane-setup"), App(QStringLiteral("Hourvane")), QStringLiteral("1.5.0.0"));
    Prepare({{QStringLiteral("Hourvane"), App(QStringLiteral("Hourvane")), QStringLiteral("1.4.0.12"),
              QStringLiteral("1.5.0.0"), Url(QStringLiteral("Hourvane-setup"))}});
    MakeWindow();
    LoadAndCheck();
    frm->show();
    bool fClosedAtStart = true;
    bool fExitEnabledAtStart = true;
    // At the start the test tries to close the window; close() returns false, and a box says the
    // update is in progress.
    elevator.fnOnStart = [&](const QString&) {
        fExitEnabledAtStart = frm->btnExit->isEnabled();
        fClosedAtStart = frm->close();
    };
    g->presenter.taskAnswers = {kYes};

    frm->btnDownload->click();

    EXPECT_FALSE(fExitEnabledAtStart);
    EXPECT_FALSE(fClosedAtStart);
    ASSERT_EQ(g->presenter.boxes.size(), 1);
    EXPECT_EQ(g->presenter.boxes[0].strText, QStringLiteral("Impossibile uscire. Aggiornamento in corso."));
    EXPECT_EQ(elevator.slStarts, QStringList{QStringLiteral("Hourvane-setup|/silent|wait")});
    EXPECT_EQ(intClosed, 0);
    EXPECT_TRUE(frm->isVisible());
    // After the refused close the sequence ends normally, in success.
    EXPECT_EQ(Instructions(), (QStringList{kQuestionHeading, kDoneHeading}));
}

// When the program that asks for the rights cannot run, no installer was
// tried: the verdict names that program and why, not an installer.
TEST_F(InstallRoad, PkexecThatCannotRunIsNamedInTheVerdict)
{
    const QString strStarter = Home(QStringLiteral("starter"));
    vu_test::WriteBytes(strStarter, "#!/bin/sh\nexit 0\n");
    // Owner read and write bits only, so running it fails with EACCES; the other case names a path
    // that does not exist, which fails with ENOENT.
    const QString strNotExecutable = Home(QStringLiteral("bin/pkexec"));
    QDir().mkpath(QFileInfo(strNotExecutable).path());
    vu_test::WriteBytes(strNotExecutable, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(strNotExecutable, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    struct Case {
        const char* szName;
        QString strPkexec;
        int intErrno;
    };
    const Case cases[] = {
        {"missing", Home(QStringLiteral("bin/no-pkexec")), ENOENT},
        {"not executable", strNotExecutable, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        ServeInstaller(QStringLiteral("VantaUpdater-setup"), {}, {});
        ServeInstaller(QStringLiteral("Hourvane-setup"), App(QStringLiteral("Hourvane")), QStringLiteral("1.5.0.0"));
        Prepare({{QStringLiteral("VantaUpdater"), vu_testing::UpdaterProgramPath(), QStringLiteral("1.2.3.45"),
                  QStringLiteral("1.3.0.0"), Url(QStringLiteral("VantaUpdater-setup"))},
                 {QStringLiteral("Hourvane"), App(QStringLiteral("Hourvane")), QStringLiteral("1.4.0.12"),
                  QStringLiteral("1.5.0.0"), Url(QStringLiteral("Hourvane-setup"))}});
        // From here on starts go through the given pkexec as for a user who is not the
        // administrator, so they fail before any installer runs.
        elevator.ThroughPkexec(c.strPkexec, strStarter);
        CheckAndUpdate();

        EXPECT_EQ(Instructions(), (QStringList{kQuestionHeading, kFailedHeading}));
        ExpectTask(g->presenter.tasks.last(),
                   {nullptr, kTitle, kFailedHeading,
                    kFailedText + QStringLiteral("\r\n\r\nModuli da aggiornare: VantaUpdater, Hourvane.") +
                        QStringLiteral("\r\n\r\nImpossibile eseguire il programma che richiede l'autorizzazione "
                                       "di amministratore: ") +
                        c.strPkexec + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(c.intErrno)) +
                        u'.',
                    98, 1});
        EXPECT_EQ(ArgsOf(QStringLiteral("Hourvane-setup")), "<missing>");
        EXPECT_EQ(intClosed, 0);
        g->presenter.tasks.clear();
    }
}
