// The updater's own text helpers and identifier checks.
#include "UpdaterGlobal.h"

#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <QSet>

using vu_testing::QuietGlobalTest;
using vu_testing::ScopedGlobal;

namespace {

// Each test runs against the fixture's global object g; the fixture's TearDown can also fail a
// test that leaves boxes or tasks on the recording presenter.
class UpdaterTexts : public QuietGlobalTest {};

// The generator draws from the first 89 of these 90 characters: 52 ASCII letters, 10 digits and 27
// others. The last one, 'þ', lies outside that prefix, so RandomStringLengthAndAlphabet checks
// that it never appears.
const QString kAlphabet = QStringLiteral("aAbBcCdDeEfFgGhHiIjJkKlLmMnNoOpPqQrRsStTuUvVxXyYwWzZ0123456789"
                                         "èéòçàùì\u00A0½¿©«Èï_ÏÉåñâ°»~¢öêÑþ");

} // namespace

// SmartPos takes a 1-based start and returns the 1-based byte position of the first match at or
// after it, or 0 when there is none. For example, "b" in "abcb" from 3 passes the b at 2 and gives
// 4. Unlike GetStrBetween, a start of 0 or below is not raised to 1 and finds nothing.
TEST_F(UpdaterTexts, SmartPosSearchesBytes)
{
    struct Case {
        QByteArray find;
        QByteArray full;
        qint32 intStart;
        qint32 intWant;
    };
    // A match that would run past the end gives 0, and so do an empty needle or haystack. "aab" in
    // "aaab" gives 2, so a partial match failing at 1 does not skip the bytes it compared.
    const Case cases[] = {
        {"b", "abcb", 1, 2},
        {"b", "abcb", 2, 2},
        {"b", "abcb", 3, 4},
        {"cb", "abcb", 1, 3},
        {"cb", "abcb", 4, 0}, // beyond the last place where it fits
        {"abcb", "abcb", 1, 1},
        {"abcbx", "abcb", 1, 0},
        {"B", "abcb", 1, 0},
        {"", "abcb", 1, 0},
        {"b", "", 1, 0},
        {"b", "abcb", 5, 0},
        {"aab", "aaab", 1, 2},
        // A start before the first byte finds nothing.
        {"a", "abc", 0, 0},
        {"a", "abc", -5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->SmartPos(c.find, c.full, c.intStart), c.intWant) << c.find.constData() << " " << c.intStart;
}

// With a QString needle, positions still count bytes of the narrow encoding in full.
TEST_F(UpdaterTexts, SmartPosCountsNarrowBytes)
{
    // "è" takes two bytes in UTF-8, so the position after it counts both.
    const QByteArray full = platform::EncodeNarrow(QStringLiteral("è x è"));
    EXPECT_EQ(g->SmartPos(QStringLiteral("x"), full, 1), platform::EncodeNarrow(QStringLiteral("è ")).size() + 1);
    // full is 2+1+1+1+2 = 7 bytes. From byte 2 the first è is passed over, and the second, which
    // starts at byte 6, is found: full.size() - 1.
    EXPECT_EQ(g->SmartPos(QStringLiteral("è"), full, 2), full.size() - 1);
}

// GetStrBetween returns the spaces-trimmed text between the first begin marker at or after the
// 1-based start and the next end marker. It writes to intEnd the 1-based position where that end
// marker begins; in "a [ x ] b" the "]" is character 7.
TEST_F(UpdaterTexts, GetStrBetween)
{
    struct Case {
        const char16_t* pszMain;
        const char16_t* pszBegin;
        const char16_t* pszEnd;
        qint32 intStart;
        const char16_t* pszWant;
        qint32 intEndWant;
    };
    // Starts of 0 or below act as 1. A blank begin marker or a start past the text gives an empty
    // result and intEnd 0. The end search begins after the begin marker, so in "\"\"" the closing
    // quote is at 2. A marker of spaces alone counts as blank, and intEnd is then one past the
    // text, 14 for the 13-character "key = value  ".
    const Case cases[] = {
        {u"a [ x ] b", u"[", u"]", 1, u"x", 7},
        {u"a [ x ] b [y]", u"[", u"]", 4, u"y", 13},
        {u"a [ x ] b", u"[", u"]", 0, u"x", 7},
        {u"a [ x ] b", u"[", u"]", -3, u"x", 7},
        {u"<b>text</b>", u"<b>", u"</b>", 1, u"text", 8},
        // No end marker: nothing, and no end.
        {u"a [ x b", u"[", u"]", 1, u"", 0},
        {u"a x ] b", u"[", u"]", 1, u"", 0},
        // A blank end marker: the rest of the text.
        {u"key = value  ", u"=", u" ", 1, u"value", 14},
        {u"key = value", u"=", u"", 1, u"value", 12},
        // The same mark opens and closes.
        {u"say \"hello\" now", u"\"", u"\"", 1, u"hello", 11},
        {u"\"\"", u"\"", u"\"", 1, u"", 2},
        {u"x", u"", u"]", 1, u"", 0},
        {u"[x]", u"[", u"]", 9, u"", 0},
    };
    for (const Case& c : cases) {
        // intEnd starts at -1 so the cases expecting 0 show that the call writes it even when
        // nothing is found.
        qint32 intEnd = -1;
        const QString strMain = QString::fromUtf16(c.pszMain);
        EXPECT_EQ(g->GetStrBetween(intEnd, strMain, QString::fromUtf16(c.pszBegin), QString::fromUtf16(c.pszEnd),
                                   c.intStart),
                  QString::fromUtf16(c.pszWant))
            << strMain.toStdString();
        EXPECT_EQ(intEnd, c.intEndWant) << strMain.toStdString();
    }
}

TEST_F(UpdaterTexts, BeginsWith)
{
    // The third argument asks for case to matter. An empty prefix matches any text, even an empty
    // one, and a prefix longer than the text never matches.
    EXPECT_TRUE(g->BeginsWith(QStringLiteral("Setup.exe"), QStringLiteral("SETUP"), false));
    EXPECT_FALSE(g->BeginsWith(QStringLiteral("Setup.exe"), QStringLiteral("SETUP"), true));
    EXPECT_TRUE(g->BeginsWith(QStringLiteral("Setup.exe"), QStringLiteral("Setup"), true));
    EXPECT_TRUE(g->BeginsWith(QStringLiteral("abc"), QString(), true));
    EXPECT_TRUE(g->BeginsWith(QString(), QString(), false));
    EXPECT_FALSE(g->BeginsWith(QStringLiteral("ab"), QStringLiteral("abc"), false));
    // Only a to z change case.
    EXPECT_FALSE(g->BeginsWith(QStringLiteral("èx"), QStringLiteral("ÈX"), false));
}

TEST_F(UpdaterTexts, RandomStringLengthAndAlphabet)
{
    // Zero and negative lengths give an empty string. 5000 draws make any character beyond the
    // drawn prefix likely to show up.
    EXPECT_EQ(g->GetRandomString(0), QString());
    EXPECT_EQ(g->GetRandomString(-3), QString());
    const QString strText = g->GetRandomString(5000);
    ASSERT_EQ(strText.size(), 5000);
    const QString strDrawn = kAlphabet.left(89);
    for (QChar c : strText)
        ASSERT_TRUE(strDrawn.contains(c)) << QString(c).toStdString();
    EXPECT_FALSE(strText.contains(u'þ'));
}

TEST_F(UpdaterTexts, RandomStringsOfOneClockTickDiffer)
{
    // The clock of the test stands still: a generator seeded from it at every call repeats itself.
    const QString strFirst = g->GetRandomString(40);
    const QString strSecond = g->GetRandomString(40);
    EXPECT_NE(strFirst, strSecond);
}

// Only complete root key names are upper-cased, wherever they start, including after ';'; the rest
// of each path keeps its case. "hkey_local" is no complete name, so it stays unchanged.
TEST_F(UpdaterTexts, UpperCaseRegistryRootKey)
{
    EXPECT_EQ(g->UpperCaseRegistryRootKey(QStringLiteral("hkey_local_machine\\Software\\x")),
              QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\x"));
    EXPECT_EQ(g->UpperCaseRegistryRootKey(QStringLiteral("Hkey_Current_User\\a;hkey_current_config;HKEY_users;"
                                                         "hKey_Classes_Root")),
              QStringLiteral("HKEY_CURRENT_USER\\a;HKEY_CURRENT_CONFIG;HKEY_USERS;HKEY_CLASSES_ROOT"));
    EXPECT_EQ(g->UpperCaseRegistryRootKey(QStringLiteral("hkey_local\\x")), QStringLiteral("hkey_local\\x"));
}

// Each "|%" and "%|" is removed and the text between them kept. A lone "%" stays, and "|%%|"
// leaves nothing.
TEST_F(UpdaterTexts, RemoveCommandBeginEndTags)
{
    EXPECT_EQ(g->RemoveCommandBeginEndTags(QStringLiteral("|%OS_Any%|")), QStringLiteral("OS_Any"));
    EXPECT_EQ(g->RemoveCommandBeginEndTags(QStringLiteral("a |%X%| b |%Y%|")), QStringLiteral("a X b Y"));
    EXPECT_EQ(g->RemoveCommandBeginEndTags(QStringLiteral("no marks %")), QStringLiteral("no marks %"));
    EXPECT_EQ(g->RemoveCommandBeginEndTags(QStringLiteral("|%%|")), QString());
}

TEST_F(UpdaterTexts, AddressParts)
{
    EXPECT_EQ(g->GetServerNameFromUrl(QStringLiteral("http://www.example.com/a/b.zip")),
              QStringLiteral("www.example.com"));
    EXPECT_EQ(g->GetServerNameFromUrl(QStringLiteral("HTTP://Example.com")), QStringLiteral("Example.com"));
    // Only that scheme goes.
    EXPECT_EQ(g->GetServerNameFromUrl(QStringLiteral("https://example.com/x")), QStringLiteral("https:"));
    EXPECT_EQ(g->GetFileNameFromURL(QStringLiteral("http://example.com/dl/setup.exe")), QStringLiteral("setup.exe"));
    EXPECT_EQ(g->GetFileNameFromURL(QStringLiteral("http://example.com/dl%2Fsetup%2fv2.exe")),
              QStringLiteral("v2.exe"));
    EXPECT_EQ(g->GetFileNameFromURL(QStringLiteral("http://example.com/dl/")), QString());
    EXPECT_EQ(g->GetFileNameFromURL(QStringLiteral("setup.exe")), QStringLiteral("setup.exe"));
}

TEST_F(UpdaterTexts, CheckPIVA)
{
    // Published numbers and their neighbours.
    EXPECT_TRUE(g->CheckPIVA(QStringLiteral("07643520567")));
    EXPECT_TRUE(g->CheckPIVA(QStringLiteral("00743110157")));
    EXPECT_TRUE(g->CheckPIVA(QStringLiteral("00000000000")));
    EXPECT_TRUE(g->CheckPIVA(QStringLiteral("12345678903")));
    // For this prefix only 7 is an accepted last digit, so each other digit must fail.
    for (char d = '0'; d <= '9'; ++d) {
        if (d != '7') {
            EXPECT_FALSE(g->CheckPIVA(QStringLiteral("0764352056") + QChar(d))) << d;
        }
    }
    EXPECT_FALSE(g->CheckPIVA(QStringLiteral("0764352056")));
    EXPECT_FALSE(g->CheckPIVA(QStringLiteral("076435205670")));
    EXPECT_FALSE(g->CheckPIVA(QStringLiteral("0764352 567")));
    EXPECT_FALSE(g->CheckPIVA(QStringLiteral("0764352A567")));
    EXPECT_FALSE(g->CheckPIVA(QString()));
    // Digits of other scripts are no digits of the code page.
    EXPECT_FALSE(g->CheckPIVA(QStringLiteral("0764352056٧")));
}

// CheckCF needs exactly sixteen characters, the last an upper-case check letter that follows from
// the first fifteen. A changed check letter or lower case anywhere fails it.
TEST_F(UpdaterTexts, CheckCF)
{
    EXPECT_TRUE(g->CheckCF(QStringLiteral("RSSMRA85T10A562S")));
    EXPECT_TRUE(g->CheckCF(QStringLiteral("MRTMTT25D09F205Z")));
    EXPECT_FALSE(g->CheckCF(QStringLiteral("RSSMRA85T10A562T")));
    EXPECT_FALSE(g->CheckCF(QStringLiteral("RSSMRA85T10A562s")));
    EXPECT_FALSE(g->CheckCF(QStringLiteral("RSSMRA85T10A562")));
    EXPECT_FALSE(g->CheckCF(QStringLiteral("RSSMRA85T10A562SX")));
    EXPECT_FALSE(g->CheckCF(QString()));
    // Characters the tables do not count make no fiscal code, also where the sum would fit.
    EXPECT_FALSE(g->CheckCF(QStringLiteral("rssmra85t10a562S")));
    EXPECT_FALSE(g->CheckCF(QStringLiteral("RSSMRA85T10A56\u00FFA")));
    EXPECT_FALSE(g->CheckCF(QStringLiteral("RSSMRA85T10A56 A")));
    // ":" to "@" count nothing at either kind of position.
    EXPECT_TRUE(g->CheckCF(QStringLiteral(":@:@:@:@:@:@:@:A")));
    EXPECT_TRUE(g->CheckCF(QStringLiteral("@@@@@@@@@@@@@@@A")));
}

// Only the last test asked for decides, so "3,5" fails as an integer but passes once the float
// test is asked too; with none asked the result is false. 2147483648 is one past the largest
// 32-bit signed value, so it fails as an integer yet passes as a float.
TEST_F(UpdaterTexts, CheckNumValLastTestDecides)
{
    struct Case {
        const char16_t* pszValue;
        bool fInteger, fCurrency, fFloat;
        bool fWant;
    };
    // Italian formats: "," before decimals.
    const Case cases[] = {
        {u"42", true, false, false, true},
        {u"-42", true, false, false, true},
        {u"3,5", true, false, false, false},
        {u"3,5", true, false, true, true},
        {u"3,5", false, true, false, true},
        {u"3.5", false, false, true, false},
        {u"1.000", false, false, true, false},
        {u"2147483648", true, false, false, false},
        {u"2147483648", true, false, true, true},
        {u"1e400", false, false, true, false},
        {u"1000000000000000", false, true, false, false},
        {u"abc", true, true, true, false},
        {u"42", false, false, false, false},
        {u"   ", true, false, false, false},
        {u"", false, false, true, false},
    };
    for (const Case& c : cases) {
        // The fifth argument, false here, keeps failures from raising a warning.
        EXPECT_EQ(g->CheckNumVal(QString::fromUtf16(c.pszValue), c.fInteger, c.fCurrency, c.fFloat, false), c.fWant)
            << QString::fromUtf16(c.pszValue).toStdString() << c.fInteger << c.fCurrency << c.fFloat;
    }
}

// A plain TEST with a fresh ScopedGlobal per case, so each presenter holds only that case's
// warning. The text is quoted and followed by the phrase of the last test asked.
TEST(UpdaterCheckNumVal, WarnsWithTheTailOfTheLastTest)
{
    struct Case {
        bool fInteger, fCurrency, fFloat;
        QString strTail;
    };
    const Case cases[] = {
        {true, false, false, QStringLiteral(" non contiene un valore numero intero corretto.")},
        {true, true, false, QStringLiteral(" non contiene un valore di valuta corretto.")},
        {true, true, true, QStringLiteral(" non contiene un valore numero in virgola mobile corretto.")},
    };
    for (const Case& c : cases) {
        ScopedGlobal g;
        EXPECT_FALSE(g->CheckNumVal(QStringLiteral("x1"), c.fInteger, c.fCurrency, c.fFloat, true));
        // One failing check with warnings on raises exactly one task.
        ASSERT_EQ(g.presenter.tasks.size(), 1);
        const auto& task = g.presenter.tasks[0];
        EXPECT_EQ(task.strContent, QStringLiteral("La stringa \"x1\"") + c.strTail);
        EXPECT_EQ(task.strTitle, vu_testing::kAppTitle);
        EXPECT_EQ(task.strInstruction, QStringLiteral("Attenzione!"));
        EXPECT_EQ(task.intIcon, 84);
        EXPECT_EQ(task.intButtons, 1);
    }
    // A blank text and a good number say nothing; with no test asked the
    // result stays False and the warning has no tail.
    ScopedGlobal g;
    EXPECT_FALSE(g->CheckNumVal(QStringLiteral(" "), true, false, false, true));
    EXPECT_TRUE(g->CheckNumVal(QStringLiteral("7"), true, false, false, true));
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
    EXPECT_FALSE(g->CheckNumVal(QStringLiteral("7"), false, false, false, true));
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(g.presenter.tasks[0].strContent, QStringLiteral("La stringa \"7\""));
}
