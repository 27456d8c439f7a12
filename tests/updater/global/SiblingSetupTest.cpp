// Ending the running instances of a program before an update: the name rule,
// processes that cannot be ended, errors, and real processes.
#include "ChildProcesses.h"
#include "UpdaterGlobal.h"

#include "untSiblingSetup.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using platform::SystemProcess;
using vu_testing::ScopedGlobal;

namespace {

const QString kMain = QStringLiteral("Si è verificato il seguente errore ");

QString Q(const char* psz)
{
    return QString::fromUtf8(psz);
}

} // namespace

TEST(SiblingSetup, IsZEMPASetupWithThePlatformsSuffix)
{
    EXPECT_EQ(vu::kSiblingSetup, Q("ZEMPASetup"));
}

TEST(SiblingSetup, NameRule)
{
    struct Case {
        const char* pszProcess; // the process's program name
        const char* pszWanted;
        bool fMatch;
    };
    const Case cases[] = {
        {"ZEMPASetup", "ZEMPASetup", true},
        {"zempasetup", "ZEMPASetup", true},
        {"ZEMPASETUP", "zEmPaSeTuP", true},
        // The file-name part of the wanted name counts.
        {"ZEMPASetup", "/opt/zempa/ZEMPASetup", true},
        {"zempasetup", "/OPT/ZEMPA/ZEMPASETUP", true},
        {"ZEMPASetup.exe", "ZEMPASetup", false},
        {"ZEMPASetupOld", "ZEMPASetup", false},
        {"xZEMPASetup", "ZEMPASetup", false},
        {"ZEMPASetup", "/opt/ZEMPASetup/", false},
        // Only ASCII letters change case.
        {"Z\u00C9MPASetup", "z\u00E9mpasetup", false},
        {"Z\u00C9MPASetup", "z\u00C9mpasetup", true},
        // A process without a readable name matches nothing, not even an empty name.
        {"", "", false},
        {"", "/opt/zempa/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszProcess) + " / " + c.pszWanted);
        EXPECT_EQ(vu::IsProcessOf(SystemProcess{42, Q("/somewhere/else"), Q(c.pszProcess)}, Q(c.pszWanted)),
                  c.fMatch);
    }
}

namespace {

// A process list of its own and a recorder of the processes ended.
struct ScriptedProcesses {
    QList<SystemProcess> processes = {
        {101, Q("/opt/zempa/ZEMPASetup"), Q("ZEMPASetup")},
        {102, Q("/usr/bin/bash"), Q("bash")},
        {103, QString(), Q("zempasetup")},
        {104, Q("/opt/zempa/ZEMPASetupOld"), Q("ZEMPASetupOld")},
        {105, QString(), QString()},
        {106, Q("/tmp/ZEMPASETUP"), Q("ZEMPASETUP")},
    };
    QList<qint64> ended;
    QList<qint64> cannotEnd;
    qint64 raiseAt = 0;

    vu::TProcessControl Control()
    {
        return {[this] { return processes; },
                [this](qint64 pid) {
                    if (pid == raiseAt)
                        throw platform::Error(Q("Operazione non permessa"));
                    ended.append(pid);
                    return !cannotEnd.contains(pid);
                }};
    }
};

} // namespace

TEST(SiblingSetup, EndsEveryInstanceAndPassesOverOneThatCannotBeEnded)
{
    ScopedGlobal g;
    ScriptedProcesses scripted;
    // The first cannot be ended (another user's): the others still are.
    scripted.cannotEnd = {101};
    vu::CloseSiblingSetup(*g, scripted.Control());
    EXPECT_EQ(scripted.ended, (QList<qint64>{101, 103, 106}));
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
    EXPECT_TRUE(g.presenter.boxes.isEmpty());

    scripted.ended.clear();
    vu::KillProcessByName(*g, Q("/usr/bin/BASH"), scripted.Control());
    EXPECT_EQ(scripted.ended, (QList<qint64>{102}));
}

TEST(SiblingSetup, AnErrorIsReportedWithTheQuotedName)
{
    ScopedGlobal g;
    ScriptedProcesses scripted;
    // An error while ending one ends the search.
    scripted.raiseAt = 103;
    vu::CloseSiblingSetup(*g, scripted.Control());
    EXPECT_EQ(scripted.ended, (QList<qint64>{101}));
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(g.presenter.tasks[0].strContent,
              kMain + Q("durante la chiusura del processo \"ZEMPASetup\":\r\nOperazione non permessa."));

    vu::KillProcessByName(*g, Q("a b"),
                          {[]() -> QList<SystemProcess> { throw platform::Error(Q("/proc non leggibile")); },
                           [](qint64) { return true; }});
    ASSERT_EQ(g.presenter.tasks.size(), 2);
    EXPECT_EQ(g.presenter.tasks[1].strContent,
              kMain + Q("durante la chiusura del processo \"a b\":\r\n/proc non leggibile."));
}

// Copies of sleep under the sibling setup's name in two letter cases, and one
// under a longer name, which survives.
TEST(SiblingSetup, EndsRealProcessesOfTheNameInAnyCase)
{
    ScopedGlobal g;
    const QString strDir = QDir::homePath() + Q("/zempa");
    ASSERT_TRUE(QDir().mkpath(strDir));
    const QString strSleep = QStandardPaths::findExecutable(Q("sleep"));
    ASSERT_FALSE(strSleep.isEmpty());
    const QStringList slNames = {Q("ZEMPASetup"), Q("zempasetup"), Q("ZEMPASetupOld")};
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QString& strName : slNames) {
        const QString strCopy = strDir + u'/' + strName;
        ASSERT_TRUE(QFile::copy(strSleep, strCopy));
        ASSERT_TRUE(QFile::setPermissions(strCopy, QFile::permissions(strCopy) | QFileDevice::ExeOwner));
        auto pProcess = std::make_unique<QProcess>();
        pProcess->start(strCopy, {Q("600")});
        ASSERT_TRUE(pProcess->waitForStarted(20000)) << strName.toStdString();
        processes.push_back(std::move(pProcess));
    }
    QProcess& unrelated = *processes[2];

    vu::CloseSiblingSetup(*g);

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(slNames[i].toStdString());
        EXPECT_TRUE(processes[i]->waitForFinished(20000));
        EXPECT_EQ(processes[i]->exitStatus(), QProcess::CrashExit);
    }
    EXPECT_TRUE(testing_support::IsRunning(unrelated.processId()));
    EXPECT_TRUE(g.presenter.tasks.isEmpty());

    unrelated.kill();
    EXPECT_TRUE(unrelated.waitForFinished(20000));
}
