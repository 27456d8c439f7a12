// Starting the updater and the text editor, through a recording launcher.
#include "ScopedGlobal.h"

#include "untConfig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using testing_support::ProgramFileAt;
using testing_support::ReadBytes;
using testing_support::ScopedGlobal;

namespace {

// Checks how the global object starts other programs through ScopedGlobal's recording launcher,
// which keeps each command line, show value and environment it is given instead of running
// anything. RunUpdater looks for the updater in an Updater folder beside the program file that
// ProgramFileAt sets, ExecuteProcess quotes the program and passes trimmed parameters,
// ExecuteProcessWaiting returns whether the start succeeded, and ViewTxtFileWith falls back to a
// default opener when no usable editor is given. Touch creates an empty file, folders included, so
// the existence checks in these methods pass.
void Touch(const QString& strFile)
{
    QDir().mkpath(QFileInfo(strFile).path());
    QFile file(strFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

// A silent check puts /silentchk before /nochkmods; both starts use show value 1 and each writes
// one log line, the first reading "On-line updates check executed".
TEST(StartPrograms, UpdaterCommandLines)
{
    QTemporaryDir dir;
    const QString strUpdater = dir.path() + QStringLiteral("/Updater/VantaUpdater_ENG");
    Touch(strUpdater);
    ScopedGlobal g(ProgramFileAt(dir.path() + QStringLiteral("/Hourvane"), true));
    g->RunUpdater(true);
    g->RunUpdater(false);
    EXPECT_EQ(g.launcher.commandLines,
              (QStringList{u'"' + strUpdater + QStringLiteral("\" /silentchk /nochkmods"),
                           u'"' + strUpdater + QStringLiteral("\" /nochkmods")}));
    EXPECT_EQ(g.launcher.shows, (QList<int>{1, 1}));
    const QStringList lines =
        QString::fromUtf8(ReadBytes(g->objAppConfig->LogFile())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(">        On-line updates check executed")));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

// With fAlwaysOnTop set, the launcher gets one extra variable set to "1"; when it is clear, it
// gets no additions at all, and the command lines are the same either way.
TEST(StartPrograms, UpdaterLearnsFromItsEnvironmentThatTheMainWindowIsOnTop)
{
    QTemporaryDir dir;
    const QString strUpdater = dir.path() + QStringLiteral("/Updater/VantaUpdater_ENG");
    Touch(strUpdater);
    ScopedGlobal g(ProgramFileAt(dir.path() + QStringLiteral("/Hourvane"), true));
    for (const bool fOnTop : {true, false}) {
        SCOPED_TRACE(fOnTop);
        g->objAppConfig->fAlwaysOnTop = fOnTop;
        g->RunUpdater(true);
        g->RunUpdater(false);
    }
    // The command lines stay as they are; the child's environment alone tells it.
    EXPECT_EQ(g.launcher.commandLines,
              (QStringList{u'"' + strUpdater + QStringLiteral("\" /silentchk /nochkmods"),
                           u'"' + strUpdater + QStringLiteral("\" /nochkmods"),
                           u'"' + strUpdater + QStringLiteral("\" /silentchk /nochkmods"),
                           u'"' + strUpdater + QStringLiteral("\" /nochkmods")}));
    const platform::EnvironmentAdditions onTop{{QStringLiteral("HOURVANE_ON_TOP"), QStringLiteral("1")}};
    EXPECT_EQ(g.launcher.environments,
              (QList<platform::EnvironmentAdditions>{onTop, onTop, {}, {}}));
    // Our own environment is left alone.
    EXPECT_FALSE(qEnvironmentVariableIsSet("HOURVANE_ON_TOP"));
}

// With no updater file nothing is launched, the box names the full path that was looked for, and
// no log file is created.
TEST(StartPrograms, MissingUpdater)
{
    QTemporaryDir dir;
    ScopedGlobal g(ProgramFileAt(dir.path() + QStringLiteral("/Hourvane"), true));
    g->RunUpdater(true);
    EXPECT_TRUE(g.launcher.commandLines.isEmpty());
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strText, QStringLiteral("On-line update module ") + dir.path() +
                                                QStringLiteral("/Updater/VantaUpdater_ENG not found."));
    EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("Hourvane"));
    EXPECT_EQ(g.presenter.boxes[0].crdStyle, 16u);
    EXPECT_FALSE(QFile::exists(g->objAppConfig->LogFile()));
}

// Parameters of only spaces leave the bare program path unquoted; otherwise the program is quoted.
// A parameter naming an existing file is trimmed, quoted, and has its own quotes escaped with
// backslashes, "/nochkmods" is passed unquoted, and the show value goes through unchanged.
TEST(StartPrograms, ExecuteProcessCommandLines)
{
    QTemporaryDir dir;
    const QString strFile = dir.filePath(QStringLiteral("my log.dat"));
    Touch(strFile);
    ScopedGlobal g;
    g->ExecuteProcess(QStringLiteral("/opt/ed"), QStringLiteral("   "), 1);
    g->ExecuteProcess(QStringLiteral("/opt/ed"), QStringLiteral(" ") + strFile + QStringLiteral(" "), 1);
    g->ExecuteProcess(QStringLiteral("/opt/ed"), QStringLiteral("/nochkmods"), 5);
    // A quote in the file's path is escaped, so the editor still gets the path whole.
    const QString strQuoteFile = dir.filePath(QStringLiteral("say \"hi\".dat"));
    Touch(strQuoteFile);
    g->ExecuteProcess(QStringLiteral("/opt/ed"), strQuoteFile, 1);
    EXPECT_EQ(g.launcher.commandLines,
              (QStringList{QStringLiteral("/opt/ed"), QStringLiteral("\"/opt/ed\" \"") + strFile + u'"',
                           QStringLiteral("\"/opt/ed\" /nochkmods"),
                           QStringLiteral("\"/opt/ed\" \"") + dir.path() + QStringLiteral("/say \\\"hi\\\".dat\"")}));
    EXPECT_EQ(g.launcher.shows, (QList<int>{1, 1, 5, 1}));
}

// Result {false, 2, 0} makes the launch fail with system code 2; the box joins "executing external
// application" directly to the program path and adds the code and the system's text for it.
TEST(StartPrograms, StartFailureNamesTheProgramAndTheSystemError)
{
    ScopedGlobal g;
    g.launcher.result = {false, 2, 0};
    g->ExecuteProcess(QStringLiteral("/no/such/prog"), QString(), 1);
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strText,
              QStringLiteral("Following error has occured executing external application/no/such/prog:\r\n"
                             "System Error.  Code: 2.\r\nNo such file or directory."));
}

// Returns false without launching when the program file is missing, true when the launch succeeds
// and false when it fails, with no box in any case; parameters are trimmed, and the program is
// quoted only when parameters remain.
TEST(StartPrograms, WaitingStart)
{
    QTemporaryDir dir;
    const QString strProg = dir.filePath(QStringLiteral("tool"));
    Touch(strProg);
    ScopedGlobal g;
    EXPECT_FALSE(g->ExecuteProcessWaiting(dir.filePath(QStringLiteral("missing")), QString()));
    EXPECT_TRUE(g->ExecuteProcessWaiting(strProg, QStringLiteral(" -x ")));
    g.launcher.result = {false, 13, 0};
    EXPECT_FALSE(g->ExecuteProcessWaiting(strProg, QString()));
    EXPECT_EQ(g.launcher.waitedCommandLines, (QStringList{u'"' + strProg + QStringLiteral("\" -x"), strProg}));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

// The given editor is used when its file exists; an empty name or a missing file falls back to the
// platform opener, and in all three cases the viewed file is quoted.
TEST(StartPrograms, TextEditorFallsBackToTheDefault)
{
    QTemporaryDir dir;
    const QString strLog = dir.filePath(QStringLiteral("DBAppReg.dat"));
    const QString strEditor = dir.filePath(QStringLiteral("editor"));
    Touch(strLog);
    Touch(strEditor);
    ScopedGlobal g;
    g->ViewTxtFileWith(strEditor, strLog);
    g->ViewTxtFileWith(QString(), strLog);
    g->ViewTxtFileWith(dir.filePath(QStringLiteral("gone")), strLog);
    const QString strQuoted = u'"' + strLog + u'"';
    EXPECT_EQ(g.launcher.commandLines,
              (QStringList{u'"' + strEditor + QStringLiteral("\" ") + strQuoted,
                           QStringLiteral("\"/usr/bin/xdg-open\" ") + strQuoted,
                           QStringLiteral("\"/usr/bin/xdg-open\" ") + strQuoted}));
}

// Only checks that a name was found, not its value, since that depends on the account running the
// cases.
TEST(StartPrograms, UserName)
{
    ScopedGlobal g;
    const QString strName = g->GetCurrUserName();
    EXPECT_FALSE(strName.isEmpty());
    EXPECT_NE(strName, QStringLiteral("[not found]"));
}
