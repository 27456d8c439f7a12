// Command lines of the Windows form: the C runtime's split of arguments, the
// program found as CreateProcess finds it, and quoting that survives both.
#include "QtPrinters.h"

#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <QSet>

using platform::QuoteWindowsArgument;
using platform::SplitWindowsArguments;
using platform::SplitWindowsCommandLine;

TEST(CommandLine, ArgumentsSplitAsTheWindowsRuntimeSplitsThem)
{
    struct Case {
        const char* pszLine;
        QStringList expected;
    };
    const Case cases[] = {
        {R"("abc" d e)", {"abc", "d", "e"}},
        {R"(a\\\b d"e f"g h)", {R"(a\\\b)", "de fg", "h"}},
        {R"(a\\\"b c d)", {R"(a\"b)", "c", "d"}},
        {R"(a\\\\"b c" d e)", {R"(a\\b c)", "d", "e"}},
        {R"(a"b"" c d)", {R"(ab" c d)"}},
        {"  \tone\t two  ", {"one", "two"}},
        {R"("" x "")", {"", "x", ""}},
        {R"(C:\dir\ "C:\my dir\\" end)", {R"(C:\dir\)", R"(C:\my dir\)", "end"}},
        {R"(open"ended arg)", {"openended arg"}},
        {R"(trailing\)", {R"(trailing\)"}},
        {"", {}},
        {"   ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitWindowsArguments(QString::fromUtf8(c.pszLine)), c.expected) << c.pszLine;
}

TEST(CommandLine, ProgramIsFoundAsCreateProcessFindsIt)
{
    // The texts that name a program here.
    const QSet<QString> programs = {"/opt/run",          "/opt/my tools/run me",  "/opt/say \"hi\"/rec",
                                    "/opt/it's/rec",     "/opt/q\"x/rec",         "/opt/end\"",
                                    "/opt/a b\" c/rec"};
    const auto isProgram = [&](const QString& str) { return programs.contains(str); };
    struct Case {
        const char* pszLine;
        const char* pszProgram;
        QStringList args;
    };
    const Case cases[] = {
        // Unquoted: tried at every blank, the shortest first.
        {"/opt/my tools/run me", "/opt/my tools/run me", {}},
        {"/opt/my tools/run me /x \"a b\"", "/opt/my tools/run me", {"/x", "a b"}},
        {"/opt/run me please", "/opt/run", {"me", "please"}},
        {"  /opt/run\tx", "/opt/run", {"x"}},
        // A quote inside an unquoted program is part of its name.
        {"/opt/say \"hi\"/rec", "/opt/say \"hi\"/rec", {}},
        {"/opt/it's/rec 'a b'", "/opt/it's/rec", {"'a", "b'"}},
        // Nothing names a program: the first word, which then fails to start.
        {"/nowhere/x y z", "/nowhere/x", {"y", "z"}},
        // Quoted: up to the closing quote, whatever blanks it holds.
        {"\"/opt/run\" /silentchk /nochkmods", "/opt/run", {"/silentchk", "/nochkmods"}},
        {"\"/opt/my tools/run me\"", "/opt/my tools/run me", {}},
        {"\"/nowhere/x y\" z", "/nowhere/x y", {"z"}},
        {"\"/opt/run\"tail arg", "/opt/run", {"arg"}},
        {"\"/opt/run", "/opt/run", {}},
        // A quoted program whose own name holds a quote.
        {"\"/opt/q\"x/rec\" \"a b\"", "/opt/q\"x/rec", {"a b"}},
        {"\"/opt/say \"hi\"/rec\" /x", "/opt/say \"hi\"/rec", {"/x"}},
        {"\"/opt/end\"\"", "/opt/end\"", {}},
        {"\"/opt/a b\" c/rec\" d", "/opt/a b\" c/rec", {"d"}},
        {"", "", {}},
        {" \t ", "", {}},
    };
    for (const Case& c : cases) {
        const platform::SplitCommand cmd = SplitWindowsCommandLine(QString::fromUtf8(c.pszLine), isProgram);
        EXPECT_EQ(cmd.strProgram, QString::fromUtf8(c.pszProgram)) << c.pszLine;
        EXPECT_EQ(cmd.slArgs, c.args) << c.pszLine;
    }
}

TEST(CommandLine, QuotedArgumentsComeBackUnchanged)
{
    struct Case {
        const char* pszArg;
        const char* pszQuoted;
    };
    const Case cases[] = {
        {"/home/me/my log.dat", "\"/home/me/my log.dat\""},
        {R"(C:\Users\me\DBAppReg.dat)", R"("C:\Users\me\DBAppReg.dat")"},
        {R"(/tmp/say "hi".txt)", R"("/tmp/say \"hi\".txt")"},
        {R"(/tmp/a\"b)", R"("/tmp/a\\\"b")"},
        {R"(/tmp/ends\)", R"("/tmp/ends\\")"},
        {"", "\"\""},
    };
    for (const Case& c : cases) {
        const QString strArg = QString::fromUtf8(c.pszArg);
        const QString strQuoted = QuoteWindowsArgument(strArg);
        EXPECT_EQ(strQuoted, QString::fromUtf8(c.pszQuoted)) << c.pszArg;
        EXPECT_EQ(SplitWindowsArguments(QStringLiteral("x ") + strQuoted + QStringLiteral(" y")),
                  (QStringList{"x", strArg, "y"}))
            << c.pszArg;
    }
}
