// The settings file: its exact bytes, its reader's grammar and the style switch.
#include "ScopedGlobal.h"

#include "StyleManager.h"
#include "untConfig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using testing_support::ReadBytes;
using testing_support::ScopedGlobal;
using testing_support::WriteBytes;

namespace {

// Builds the exact bytes that Save writes for default settings. Only the version in the header and
// the editor path vary. Every line ends in CR LF, and five sections each open with '>' and close
// with '<'. Tests compare whole files against this, so any change in spacing, order or line ends
// in the writer makes them fail.
QByteArray DefaultFile(const QByteArray& version, const QByteArray& editor)
{
    // The rule line is 95 bytes: one ';' followed by 94 '='. It appears above and below the header
    // line.
    const QByteArray rule = ';' + QByteArray(94, '=');
    return rule + "\r\n"
                  "; File di configurazione Hourvane " +
           version + "\r\n" + rule +
           "\r\n"
           "\r\n"
           "\r\n"
           ">General\r\n"
           "ShowVersion = True\r\n"
           "AlwaysOnTop = True\r\n"
           "CheckUpdatesOnStartup = True\r\n"
           "MakeBackupCopy = True\r\n"
           "CheckDBIntegrity = True\r\n"
           "UseSkinnedGUI = True\r\n"
           "<\r\n"
           "\r\n"
           ">Exclusions\r\n"
           "<\r\n"
           "\r\n"
           ">Paths\r\n"
           "PathNotepad = " +
           editor +
           "\r\n"
           "<\r\n"
           "\r\n"
           ">GraphicUserInterface\r\n"
           "<\r\n"
           "\r\n"
           ">Confirmations\r\n"
           "ConfirmExit = True\r\n"
           "<\r\n"
           "\r\n";
}


// Gathers the seven boolean settings into one value so that a test checks them all in a single
// EXPECT_EQ. The defaulted == compares member by member, and every Flags literal in the tests
// lists its values in this declared order.
struct Flags {
    bool fShowVersion, fAlwaysOnTop, fAutoCheckUpdates, fMakeBackupCopy, fCheckDBIntegrity, fUseThemes, fConfirmExit;
    bool operator==(const Flags&) const = default;
};

Flags FlagsOf(const TConfig& c)
{
    // The brace list is positional, so each member of TConfig must sit in the same place as its
    // field in Flags.
    return {c.fShowVersion,      c.fAlwaysOnTop, c.fAutoCheckUpdates, c.fMakeBackupCopy,
            c.fCheckDBIntegrity, c.fUseThemes,   c.fConfirmExit};
}

} // namespace

// A missing file makes Load return false. Every default stays in place, no box is shown and no
// file is created.
TEST(Config, DefaultsAndMissingFile)
{
    ScopedGlobal g;
    TConfig& cfg = *g->objAppConfig;
    EXPECT_FALSE(cfg.Load());
    EXPECT_EQ(FlagsOf(cfg), (Flags{true, true, true, true, true, true, true}));
    EXPECT_EQ(cfg.strPathNotepad, QStringLiteral("/usr/bin/xdg-open"));
    EXPECT_EQ(cfg.DefThemeName(), QStringLiteral("Windows"));
    EXPECT_FALSE(QFile::exists(cfg.ConfigFile()));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

// The first save is compared byte for byte with the default layout. Then three flags and a path
// containing a space and an '=' are changed. That file is read back through a second ScopedGlobal,
// so the values come from disk and not from the object already in memory.
TEST(Config, SavesTheExactLayoutAndReadsItBack)
{
    ScopedGlobal g;
    TConfig& cfg = *g->objAppConfig;
    ASSERT_TRUE(cfg.Save());
    // The version is taken the same way the header embeds it: GetAppVersion(false) converted to
    // UTF-8.
    const QByteArray version = g->GetAppVersion(false).toUtf8();
    EXPECT_EQ(ReadBytes(cfg.ConfigFile()), DefaultFile(version, "/usr/bin/xdg-open"));

    cfg.fShowVersion = false;
    cfg.fMakeBackupCopy = false;
    cfg.fConfirmExit = false;
    cfg.strPathNotepad = QStringLiteral("/opt/my editor/ed=it");
    ASSERT_TRUE(cfg.Save());

    ScopedGlobal fresh;
    TConfig& read = *fresh->objAppConfig;
    ASSERT_TRUE(read.Load());
    EXPECT_EQ(FlagsOf(read), (Flags{false, true, true, false, true, true, false}));
    EXPECT_EQ(read.strPathNotepad, QStringLiteral("/opt/my editor/ed=it"));
}

// Pins the reader's grammar against raw bytes. Values accept any letter case and numbers: 0 is
// false and 2 is true. Keys and section names must match exactly, with no leading or trailing
// blank. A missing '<' runs to the end of the file. A '>' line opens a new section only while
// outside a read section. The later duplicate wins. '=' inside a value is kept.
TEST(Config, HandEditedFiles)
{
    struct Case {
        const char* szName;
        QByteArray content;
        bool fLoaded;
        Flags flags;
        QString strEditor;
    };
    const QString kDefaultEditor = QStringLiteral("/usr/bin/xdg-open");
    const Flags allTrue{true, true, true, true, true, true, true};
    const Case cases[] = {
        {"values in any case and numbers",
         ">General\nShowVersion = 0\nAlwaysOnTop = TRUE\nMakeBackupCopy = false\nUseSkinnedGUI=2\n<\n", true,
         {false, true, true, false, true, true, true}, kDefaultEditor},
        {"lone LF and CR line ends", ">Confirmations\rConfirmExit = False\r<\r", true,
         {true, true, true, true, true, true, false}, kDefaultEditor},
        {"key in another case, leading blank, key of another section",
         ">General\nshowversion = False\n ShowVersion = False\nConfirmExit = False\n<\n", true, allTrue,
         kDefaultEditor},
        {"section name in another case or with a blank",
         ">general\nShowVersion = False\n<\n>General \nAlwaysOnTop = False\n<\n", true, allTrue, kDefaultEditor},
        {"section without its end reaches the end of the file", ">General\nShowVersion = False", true,
         {false, true, true, true, true, true, true}, kDefaultEditor},
        {"skipped section followed directly by a read one",
         ">Exclusions\nShowVersion = False\n>General\nAlwaysOnTop = False\n<\n", true,
         {true, false, true, true, true, true, true}, kDefaultEditor},
        {"a section inside another swallows it", ">General\n>Paths\nPathNotepad = /x/ed\n<\n", true, allTrue,
         kDefaultEditor},
        {"the same key twice: the later wins", ">General\nShowVersion = False\nShowVersion = True\n<\n", true, allTrue,
         kDefaultEditor},
        {"editor path with =", ">Paths\nPathNotepad = /tools/a=b.sh\n<\n", true, allTrue,
         QStringLiteral("/tools/a=b.sh")},
        {"empty editor path", ">Paths\nPathNotepad = <|!|>\n<\n", true, allTrue, QString()},
        {"editor key without =", ">Paths\nPathNotepad\n<\n", true, allTrue, QString()},
        {"editor key with = and nothing after it", ">Paths\nPathNotepad =\n<\n", true, allTrue, QString()},
        {"unknown keys and garbage", "\x01\x02garbage\n>General\nNoSuchKey = 1\n\xff\xfe\n<\n;c\n", true, allTrue,
         kDefaultEditor},
        {"comment and empty lines inside a section", ">General\n; ShowVersion = False\n\nAlwaysOnTop = 0\n<\n", true,
         {true, false, true, true, true, true, true}, kDefaultEditor},
    };
    // Each case starts from fresh defaults in its own ScopedGlobal. None of these files, even the
    // garbage ones, may raise a box.
    for (const Case& c : cases) {
        ScopedGlobal g;
        WriteBytes(g->objAppConfig->ConfigFile(), c.content);
        EXPECT_EQ(g->objAppConfig->Load(), c.fLoaded) << c.szName;
        EXPECT_EQ(FlagsOf(*g->objAppConfig), c.flags) << c.szName;
        EXPECT_EQ(g->objAppConfig->strPathNotepad, c.strEditor) << c.szName;
        EXPECT_TRUE(g.presenter.boxes.isEmpty()) << c.szName;
    }
}

TEST(Config, BadBooleanEndsTheReading)
{
    // Each pair is a bad value and the text the error box quotes. With the embedded NUL the quote
    // stops at "Tr". "nan" and "inf" are rejected although they look numeric.
    const QPair<QByteArray, QString> cases[] = {
        {"yes", QStringLiteral("yes")},
        {"<|!|>", QString()},
        {QByteArray("Tr\0ue", 5), QStringLiteral("Tr")},
        {"nan", QStringLiteral("nan")},
        {"inf", QStringLiteral("inf")},
        {"-inf", QStringLiteral("-inf")},
        {"NaN", QStringLiteral("NaN")},
    };
    for (const auto& c : cases) {
        ScopedGlobal g;
        const QString strFile = g->objAppConfig->ConfigFile();
        // The bad value sits between two valid keys, with one more section after it. This shows
        // where the reading stops: AlwaysOnTop before it stays false, while MakeBackupCopy and
        // ConfirmExit after it keep their defaults.
        WriteBytes(strFile, ">General\nAlwaysOnTop = False\nShowVersion = " + c.first +
                           "\nMakeBackupCopy = False\n<\n>Confirmations\nConfirmExit = False\n<\n");
        EXPECT_FALSE(g->objAppConfig->Load());
        // What was read before the bad value stays; nothing after it is read.
        EXPECT_EQ(FlagsOf(*g->objAppConfig), (Flags{true, false, true, true, true, true, true}));
        // A bad value produces exactly one box. Its text names the file path and quotes the value.
        ASSERT_EQ(g.presenter.boxes.size(), 1);
        EXPECT_EQ(g.presenter.boxes[0].strText,
                  QStringLiteral("Following error has occured durante il caricamento del file di configurazione ") +
                      strFile + QStringLiteral(":\r\n'") + c.second + QStringLiteral("' is not a valid boolean value."));
        EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("Hourvane- Critical error"));
    }
}

TEST(Config, NulInTheFile)
{
    ScopedGlobal g;
    // The NUL sits inside a line. "False" before it is still read, the rest of that line is
    // dropped, and the next line's AlwaysOnTop = 0 is still read.
    static const char kContent[] = ">General\nShowVersion = False\0junk\nAlwaysOnTop = 0\n<\n";
    WriteBytes(g->objAppConfig->ConfigFile(), QByteArray(kContent, sizeof kContent - 1));
    EXPECT_TRUE(g->objAppConfig->Load());
    EXPECT_EQ(FlagsOf(*g->objAppConfig), (Flags{false, false, true, true, true, true, true}));
}

// The editor path is read only up to the NUL. A following save writes the full default layout with
// "/opt/ed", because ConfirmExit was set back to true.
TEST(Config, NulInTheEditorPathDoesNotCutTheNextSave)
{
    ScopedGlobal g;
    TConfig& cfg = *g->objAppConfig;
    static const char kContent[] = ">Paths\nPathNotepad = /opt/ed\0junk\n<\n>Confirmations\nConfirmExit = False\n<\n";
    WriteBytes(cfg.ConfigFile(), QByteArray(kContent, sizeof kContent - 1));
    ASSERT_TRUE(cfg.Load());
    EXPECT_EQ(cfg.strPathNotepad, QStringLiteral("/opt/ed"));
    EXPECT_FALSE(cfg.fConfirmExit);
    cfg.fConfirmExit = true;
    ASSERT_TRUE(cfg.Save());
    const QByteArray version = g->GetAppVersion(false).toUtf8();
    EXPECT_EQ(ReadBytes(cfg.ConfigFile()), DefaultFile(version, "/opt/ed"));

    // A path given a NUL elsewhere still leaves every line of the file.
    cfg.strPathNotepad = QStringLiteral("/opt/ed") + QChar(u'\0') + QStringLiteral("x");
    // The path in memory holds a NUL, and the written file is the same as for "/opt/ed": the path
    // is cut at the NUL, but the lines after it are still written.
    ASSERT_TRUE(cfg.Save());
    EXPECT_EQ(ReadBytes(cfg.ConfigFile()), DefaultFile(version, "/opt/ed"));
}

// ScopedGlobal counts in intPumped each time the reader lets pending events through.
TEST(Config, ReadingLetsTheWindowBreatheOutsideSections)
{
    ScopedGlobal g;
    // The lines inside the General section are the ones not counted.
    WriteBytes(g->objAppConfig->ConfigFile(), "a\nb\n>General\nShowVersion = 1\nAlwaysOnTop = 1\n<\nc\n");
    ASSERT_TRUE(g->objAppConfig->Load());
    // a, b, >General and c: four lines read outside a section.
    EXPECT_EQ(g.intPumped, 4);
}

// Save must report a file it cannot open for writing rather than fail silently.
TEST(Config, SaveFailureIsReported)
{
    ScopedGlobal g;
    // A folder in the place of the file.
    ASSERT_TRUE(QDir().mkpath(g->objAppConfig->ConfigFile()));
    EXPECT_FALSE(g->objAppConfig->Save());
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    // Only the start of the message is checked: the prefix and the path. The text after them is
    // left free.
    EXPECT_TRUE(g.presenter.boxes[0].strText.startsWith(QStringLiteral("Following error has occured saving text file ") +
                                                        g->objAppConfig->ConfigFile()));
}

// SetDefThemeName stores the active style as the default. UseCustomTheme acts only when it changes
// the state: off applies "Windows" and on applies the stored default, and each real change appends
// one log line. Two of the four calls change the state, so the log holds two lines.
TEST(Config, StyleSwitchLogsItsChanges)
{
    ScopedGlobal g;
    TConfig& cfg = *g->objAppConfig;
    ASSERT_TRUE(TStyleManager::TrySetStyle(QStringLiteral("Charcoal Dark Slate")));
    cfg.SetDefThemeName();
    EXPECT_EQ(cfg.DefThemeName(), QStringLiteral("Charcoal Dark Slate"));

    cfg.UseCustomTheme(true); // already styled: nothing
    cfg.UseCustomTheme(false);
    EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Windows"));
    cfg.UseCustomTheme(false); // already plain: nothing
    cfg.UseCustomTheme(true);
    EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Charcoal Dark Slate"));

    const QString strLog = QString::fromUtf8(ReadBytes(cfg.LogFile()));
    // Empty parts are skipped so that the CR LF ending the last entry adds no extra line.
    const QStringList lines = strLog.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(">        Cambio tema skinning GUI: Windows")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(">        Cambio tema skinning GUI: Charcoal Dark Slate")));
}

TEST(Config, SwitchingOnWithThePlainLookAsDefault)
{
    ScopedGlobal g;
    TConfig& cfg = *g->objAppConfig;
    // Default name "Windows" while plain: switching on applies "Windows" again and says so.
    cfg.UseCustomTheme(true);
    EXPECT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Windows"));
    // The log must end with this entry even though the style name did not change, since the look
    // itself was switched on.
    EXPECT_TRUE(ReadBytes(cfg.LogFile()).endsWith(">        Cambio tema skinning GUI: Windows\r\n"));
}

TEST(Config, AbsoluteConfigFile)
{
    ScopedGlobal g;
    // In this setup ConfigFile already yields an absolute path, so AbsConfigFile matches it
    // unchanged.
    EXPECT_EQ(g->objAppConfig->AbsConfigFile(), g->objAppConfig->ConfigFile());
}
