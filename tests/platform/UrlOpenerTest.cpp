// The desktop's opener: xdg-open's exit code says whether the address opened,
// and an xdg-open that runs the program itself counts as opened once it has
// run a while.
#include "Waits.h"

#include "platform/Services.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <signal.h>

using namespace std::chrono_literals;

namespace {

QString Q(const char* psz) { return QString::fromUtf8(psz); }

QByteArray ReadFile(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

// A folder that stands first on PATH, with an xdg-open of the test's own
// when given its script's end, none otherwise.
class SearchPath {
public:
    explicit SearchPath(const QByteArray* pThen)
    {
        if (pThen) {
            const QString strProgram = m_dir.filePath(Q("xdg-open"));
            QFile file(strProgram);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\nPATH=/usr/bin:/bin\necho $$ > '" + QFile::encodeName(Pid()) + "'\nprintf '%s|' \"$@\" > '" +
                       QFile::encodeName(Handed()) + ".part' && mv '" + QFile::encodeName(Handed()) + ".part' '" +
                       QFile::encodeName(Handed()) + "'\n" + *pThen);
            file.close();
            EXPECT_TRUE(QFile::setPermissions(strProgram, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        // Only this folder: the system's xdg-open is never found.
        qputenv("PATH", QFile::encodeName(m_dir.path()));
    }
    QString Handed() const { return m_dir.filePath(Q("handed")); }
    QString Pid() const { return m_dir.filePath(Q("pid")); }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(UrlOpener, AnswersWhatTheDesktopsOpenerSays)
{
    struct Case {
        const char* pszName;
        std::optional<QByteArray> then; // none: no xdg-open at all
        bool fOpened;
    };
    const Case cases[] = {
        {"opened", QByteArray("exit 0\n"), true},
        {"no method available",
         QByteArray("echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n"), false},
        {"killed", QByteArray("kill -KILL $$\n"), false},
        {"no xdg-open", std::nullopt, false},
    };
    const QString strAddress = Q("mailto:a@b.c?Subject=S%20T&body=x%0d%0ay");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        SearchPath path(c.then ? &*c.then : nullptr);
        // The escapes reach the desktop as a URL writes them, in upper case.
        EXPECT_EQ(platform::CreateUrlOpener()->Open(strAddress), c.fOpened);
        EXPECT_EQ(ReadFile(path.Handed()), c.then ? QByteArray("mailto:a@b.c?Subject=S%20T&body=x%0D%0Ay|")
                                                  : QByteArray("missing"));
    }
}

TEST(UrlOpener, AnOpenerThatRunsTheProgramItselfCountsAsOpened)
{
    const QByteArray then("exec sleep 600\n");
    SearchPath path(&then);
    auto opener = platform::CreateUrlOpener(200ms);
    EXPECT_TRUE(opener->Open(Q("https://example.com/a b")));
    // The short wait may end before the stand-in has written anything.
    ASSERT_TRUE(testing_support::WaitUntil([&] { return ReadFile(path.Handed()).endsWith('|'); }));
    EXPECT_EQ(ReadFile(path.Handed()), QByteArray("https://example.com/a%20b|"));
    const pid_t pid = ReadFile(path.Pid()).trimmed().toInt();
    ASSERT_GT(pid, 0);
    // Still ours once it ends: reaped, not left a zombie.
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_TRUE(testing_support::WaitUntil([&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }));
}
