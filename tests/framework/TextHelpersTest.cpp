// Text, number, date and file-name helpers of the global object.
#include "ScopedGlobal.h"
#include "TestEnv.h"

#include "platform/LocaleFormats.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <limits>

using testing_support::ScopedGlobal;

namespace {

// Written as "¤" in the literals below, which Q decodes from UTF-8 to this character.
constexpr QChar kField = u'\u00A4'; // the log's field separator

QString Q(const char* str)
{
    return QString::fromUtf8(str);
}

// The one box an error report shows, split at its fixed parts.
void ExpectOneReport(const ScopedGlobal& g, const QString& strHead)
{
    // The ASSERT returns only from this helper, so the test continues even when the box count is
    // wrong.
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    const auto& box = g.presenter.boxes[0];
    EXPECT_TRUE(box.strText.startsWith(strHead)) << box.strText.toStdString();
    // The error's own text follows, closed by a full stop.
    EXPECT_GT(box.strText.size(), strHead.size() + 1);
    EXPECT_TRUE(box.strText.endsWith(u'.'));
    EXPECT_EQ(box.strTitle, Q("Hourvane- Critical error"));
    EXPECT_EQ(box.crdStyle, 16u);
}


using TextHelpers = testing_support::QuietGlobalTest;

// --- splitting and searching ---

TEST_F(TextHelpers, SplitLineFields)
{
    struct Case {
        QString line;
        qint32 half;
        QChar sep;
        bool trim;
        QString field;
    };
    const Case cases[] = {
        {Q("2.1.0.976"), 2, u'.', false, Q("1")},
        {Q("2.1.0.976"), 4, u'.', false, Q("976")},
        {Q("a=b"), 3, u'=', false, Q("")},
        {Q(" k = v "), 2, u'=', true, Q("v")},
        {Q(" k = v "), 2, u'=', false, Q(" v ")},
        {Q(" k = v "), 1, u'=', true, Q("k")},
        {Q(""), 1, u'=', false, Q("")},
        {Q(""), 2, u'=', false, Q("")},
        {Q("a.b"), 0, u'.', false, Q("a")},
        {Q("a.b"), -3, u'.', false, Q("a")},
        {Q("a¤b¤"), 3, kField, false, Q("")},
        {Q("a¤b¤"), 2, kField, false, Q("b")},
        {Q("a¤¤b"), 2, kField, false, Q("")},
        {Q("a¤¤b"), 3, kField, false, Q("b")},
        {Q("x=\t\x01 v\x1f\r\n"), 2, u'=', true, Q("v")},
        {Q("x=\t\x01 v\x1f\r\n"), 2, u'=', false, Q("\t\x01 v\x1f\r\n")},
        // Only U+0020 and below are trimmed.
        {Q("x=\u00a0v!"), 2, u'=', true, Q("\u00a0v!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString() + " #" + std::to_string(c.half));
        // Both overloads must return the same field for every case.
        EXPECT_EQ(g->SplitLine(c.line, c.half, c.sep, c.trim), c.field);
        TDynArrStr tokens;
        EXPECT_EQ(g->SplitLine(c.line, c.half, tokens, c.sep, c.trim), c.field);
    }
}

TEST_F(TextHelpers, SplitLineTokens)
{
    struct Case {
        QString line;
        QChar sep;
        TDynArrStr tokens;
    };
    // One trailing separator adds no token, but two add one empty token: "a¤b¤¤" gives a, b and
    // "". An empty line and a lone "¤" each give one empty token.
    const Case cases[] = {
        {Q(""), kField, {Q("")}},
        {Q("a¤b¤"), kField, {Q("a"), Q("b")}},
        {Q("a¤¤b"), kField, {Q("a"), Q(""), Q("b")}},
        {Q("a¤b"), kField, {Q("a"), Q("b")}},
        {Q("a¤b¤¤"), kField, {Q("a"), Q("b"), Q("")}},
        {Q("¤"), kField, {Q("")}},
        // Tokens stay untrimmed whatever fTrimResult says.
        {Q(" k = v "), u'=', {Q(" k "), Q(" v ")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // The list is filled beforehand to prove that the call replaces the old contents instead
        // of appending to them.
        TDynArrStr tokens = {Q("old"), Q("older")};
        g->SplitLine(c.line, 1, tokens, c.sep, true);
        EXPECT_EQ(tokens, c.tokens);
    }
}

TEST_F(TextHelpers, SplitLineTokensBeyondLastFieldOrBelowFirst)
{
    // Asking past the last field returns "" and leaves the token list as it was. Numbers 0 and -1
    // return the first field and fill the list.
    TDynArrStr tokens = {Q("keep")};
    EXPECT_EQ(g->SplitLine(Q("a¤b"), 3, tokens, kField, false), Q(""));
    EXPECT_EQ(tokens, TDynArrStr{Q("keep")});

    for (qint32 half : {0, -1}) {
        SCOPED_TRACE(half);
        tokens = {Q("keep")};
        EXPECT_EQ(g->SplitLine(Q("a¤b"), half, tokens, kField, false), Q("a"));
        EXPECT_EQ(tokens, (TDynArrStr{Q("a"), Q("b")}));
    }
}

TEST_F(TextHelpers, CharPosInStr)
{
    struct Case {
        QChar chr;
        QString text;
        quint32 start;
        qint32 pos;
    };
    // Positions start at 1, and 0 means not found. start is the position the search begins at:
    // from 3, "abcb" gives 4. A start of 0 acts like 1. A start past the end, even 0xFFFFFFFF,
    // gives 0. Case matters.
    const Case cases[] = {
        {u'b', Q("abcb"), 2, 2},   {u'b', Q("abcb"), 3, 4}, {u'b', Q("abcb"), 4, 4},
        {u'b', Q("abcb"), 0, 2},   {u'a', Q("abcb"), 0, 1}, {u'b', Q("abcb"), 5, 0},
        {u'b', Q("abcb"), 0xFFFFFFFFu, 0},
        {u'B', Q("abcb"), 1, 0},   {u'x', Q("abcb"), 1, 0}, {u'b', Q(""), 1, 0},
        {u'b', Q(""), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.chr).toStdString() + " in " + c.text.toStdString() + " from " +
                     std::to_string(c.start));
        EXPECT_EQ(g->CharPosInStr(c.chr, c.text, c.start), c.pos);
    }
}

TEST_F(TextHelpers, StrPosInStr)
{
    struct Case {
        QString find;
        QString text;
        qint32 start;
        qint32 pos;
    };
    // Case is ignored for ASCII only, so "é" does not match "É". start counts the characters
    // skipped: skipping 2 in "abcb" finds "b" at 4. An empty search text gives 0.
    const Case cases[] = {
        {Q("b"), Q("abcb"), 2, 4},
        {Q("b"), Q("abcb"), 0, 2},
        {Q("B"), Q("abcb"), 0, 2},
        {Q("BC"), Q("abcb"), 1, 2},
        // An occurrence that begins inside the skipped part does not count.
        {Q("bc"), Q("abcb"), 2, 0},
        {Q("ab"), Q("xAB"), 10, 0},
        {Q("z"), Q("abc"), 0, 0},
        {Q(""), Q("abc"), 0, 0},
        {Q("a"), Q(""), 0, 0},
        {Q("é"), Q("É"), 0, 0},
        {Q("é"), Q("xé"), 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find.toStdString() + " in " + c.text.toStdString());
        EXPECT_EQ(g->StrPosInStr(c.find, c.text, c.start), c.pos);
    }
}

TEST_F(TextHelpers, GetNumSubstrs)
{
    struct Case {
        QString text;
        QString find;
        qint32 count;
    };
    // Counts occurrences without overlap: "aa" is found once in "aaa" and twice in "aaaa". Case
    // matters, so "ABC" is not counted. An empty or over-long search text gives 0.
    const Case cases[] = {
        {Q("aaa"), Q("aa"), 1},   {Q("aaaa"), Q("aa"), 2}, {Q("abcABCabc"), Q("abc"), 2},
        {Q("a¤b¤c"), Q("¤"), 2}, {Q("abc"), Q(""), 0},    {Q(""), Q("a"), 0},
        {Q("abc"), Q("abcd"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find.toStdString() + " in " + c.text.toStdString());
        EXPECT_EQ(g->GetNumSubstrs(c.text, c.find), c.count);
    }
}

// --- case, cleaning and replacing ---

TEST_F(TextHelpers, FrstCaseUpAndProperCaseUseAsciiCase)
{
    // Only an ASCII first letter is raised; "é" and "1" stay as they are, and the rest of the text
    // is left untouched.
    const std::pair<QString, QString> firstUp[] = {
        {Q("abc"), Q("Abc")}, {Q(""), Q("")}, {Q("éa"), Q("éa")}, {Q("aBC"), Q("ABC")}, {Q("1abc"), Q("1abc")},
    };
    for (const auto& [in, out] : firstUp)
        EXPECT_EQ(g->FrstCaseUp(in), out) << in.toStdString();

    // Leading and trailing blanks are trimmed, tabs and "\r\n" included, and inner spacing is
    // kept. Case changes only ASCII letters: "éCOLE" gives "école" and "aÉB" gives "AÉb".
    const std::pair<QString, QString> proper[] = {
        {Q("  hello   wORLD "), Q("Hello   World")},
        {Q("   "), Q("")},
        {Q(""), Q("")},
        {Q("\tmIXED case\r\n"), Q("Mixed Case")},
        {Q("aÉB"), Q("AÉb")},
        {Q("éCOLE"), Q("école")},
    };
    for (const auto& [in, out] : proper)
        EXPECT_EQ(g->ProperCase(in), out) << in.toStdString();
}

TEST_F(TextHelpers, FormatNoReturnsRemovesOnlyPairs)
{
    // Only "\r\n" pairs are removed. A lone '\r' or '\n' stays, so "a\r\r\nb" becomes "a\rb".
    const std::pair<QString, QString> cases[] = {
        {Q("a\r\nb\r\n"), Q("ab")},
        {Q("a\rb\nc"), Q("a\rb\nc")},
        {Q("\n\r\n"), Q("\n")},
        {Q("a\r\r\nb"), Q("a\rb")},
        {Q(""), Q("")},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(g->FormatNoReturns(in), out);
}

TEST_F(TextHelpers, FormatNoStringIgnoresLocaleCase)
{
    struct Case {
        QString text;
        QString remove;
        QString result;
    };
    // Removal ignores case, non-ASCII included, so "É" goes along with "é". An empty text to
    // remove leaves the input as it is.
    const Case cases[] = {
        {Q("Café¤Bar¤"), Q("¤"), Q("CaféBar")},
        {Q("xÉyéz"), Q("é"), Q("xyz")},
        {Q("AbcABCabc"), Q("abc"), Q("")},
        {Q("aXbxc"), Q("x"), Q("abc")},
        {Q("abc"), Q(""), Q("abc")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->FormatNoString(c.text, c.remove), c.result) << c.text.toStdString();
}

TEST_F(TextHelpers, ReplaceString)
{
    struct Case {
        QString text;
        QString from;
        QString to;
        QString result;
    };
    // One left-to-right pass that ignores case, non-ASCII included. Inserted text is not searched
    // again: "aaa" with "a" replaced by "aa" gives six a's, and "aab" gives "ab", not "b".
    const Case cases[] = {
        {Q("abc"), Q(""), Q("z"), Q("abc")},
        {Q("aaa"), Q("a"), Q("aa"), Q("aaaaaa")},
        {Q("aab"), Q("ab"), Q("b"), Q("ab")},
        {Q("aaaa"), Q("aa"), Q("a"), Q("aa")},
        {Q("Hello HELLO"), Q("hello"), Q("bye"), Q("bye bye")},
        {Q("Été"), Q("é"), Q("e"), Q("ete")},
        {Q("abc"), Q("b"), Q(""), Q("ac")},
        {Q("abc"), Q("x"), Q("y"), Q("abc")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + ": " + c.from.toStdString() + " -> " + c.to.toStdString());
        EXPECT_EQ(g->ReplaceString(c.text, c.from, c.to), c.result);
    }
    // Every backslash becomes the given text, which may be empty; forward slashes are left alone.
    EXPECT_EQ(g->ReplaceBackSlashes(Q("C:\\dir\\x"), Q("/")), Q("C:/dir/x"));
    EXPECT_EQ(g->ReplaceBackSlashes(Q("\\\\"), Q("")), Q(""));
    EXPECT_EQ(g->ReplaceBackSlashes(Q("a/b"), Q("\\")), Q("a/b"));
}

// --- paths ---

TEST_F(TextHelpers, RemoveFinalBackSlashes)
{
    // Any run of final '/' is removed, while a final '\' stays. A trailing space stops the
    // removal, and an all-slash text becomes "".
    const std::pair<QString, QString> cases[] = {
        {Q("/a/b//"), Q("/a/b")}, {Q("/a/b"), Q("/a/b")}, {Q("/"), Q("")},       {Q("///"), Q("")},
        {Q("abc"), Q("abc")},     {Q(""), Q("")},         {Q("a\\"), Q("a\\")}, {Q("a/ "), Q("a/ ")},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(g->RemoveFinalBackSlashes(in), out) << in.toStdString();
}

TEST_F(TextHelpers, SplitPathTokens)
{
    // Each token is the path up to the next '/'. A leading '/' yields a first token of "", and a
    // trailing '/' adds nothing. Both "" and "/" give just [""].
    const std::pair<QString, TDynArrStr> cases[] = {
        {Q("/a/b"), {Q(""), Q("/a"), Q("/a/b")}},
        {Q("/a/b/"), {Q(""), Q("/a"), Q("/a/b")}},
        {Q("a/b"), {Q("a"), Q("a/b")}},
        {Q(""), {Q("")}},
        {Q("/"), {Q("")}},
        // ":" marks no drive here.
        {Q("C:/x"), {Q("C:"), Q("C:/x")}},
    };
    for (const auto& [path, expected] : cases) {
        TDynArrStr tokens = {Q("old")};
        g->SplitPathTokens(path, tokens);
        EXPECT_EQ(tokens, expected) << path.toStdString();
    }
}

// --- numbers and sizes ---

TEST_F(TextHelpers, GetPercent)
{
    struct Case {
        qint64 max;
        qint64 actual;
        qint32 percent;
    };
    // The result is actual times 100 divided by max, truncated toward zero: 1 of 3 gives 33, -1 of
    // 3 gives -33, and -2 of -3 gives 66. A max of 0 gives 0. In the last case, 50,000,000 times
    // 100 is 5,000,000,000, which minus 2^32 leaves 705,032,704.
    const Case cases[] = {
        {0, 0, 0},       {0, 55, 0},    {0, -7, 0},       {200, 300, 150}, {100, 50, 50}, {200, -50, -25},
        {-200, 50, -25}, {3, 1, 33},    {3, -1, -33},     {3, 2, 66},      {-3, -2, 66},
        // Taken as 32 bits: 5,000,000,000 keeps its low 32 bits.
        {1, 50000000, 705032704},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->GetPercent(c.max, c.actual), c.percent) << c.max << ", " << c.actual;
}

TEST_F(TextHelpers, GetPercentOfExtremeValuesDoesNotFail)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    // Only completion is checked here; the results for these extremes are not compared.
    const std::pair<qint64, qint64> cases[] = {{kMax, kMax}, {1, kMax}, {-1, kMin}, {kMin, kMin}, {kMin, kMax}};
    for (const auto& [max, actual] : cases)
        g->GetPercent(max, actual);
}

TEST_F(TextHelpers, GetBestSizeUnit)
{
    constexpr double kKB = 1024.0;
    struct Case {
        double bytes;
        bool kbOnly;
        QString text;
    };
    // A value stays in its unit up to exactly 1024: 1024 bytes stays in bytes, 1025 becomes "1.00
    // KB", and 1536 gives 1536/1024 = "1.50 KB". GB is the largest unit. With kbOnly set, KB is
    // used even below 1 KB: 100/1024 rounds to "0.10".
    const Case cases[] = {
        {1000, false, Q("1,000.00 bytes")},
        {1024, false, Q("1,024.00 bytes")},
        {1025, false, Q("1.00 KB")},
        {1536, false, Q("1.50 KB")},
        {1048576, false, Q("1,024.00 KB")},
        {1048577, false, Q("1.00 MB")},
        {kKB * kKB * kKB, false, Q("1,024.00 MB")},
        {kKB * kKB * kKB + 1, false, Q("1.00 GB")},
        {5 * kKB * kKB * kKB * kKB, false, Q("5,120.00 GB")},
        {0, false, Q("0.00 bytes")},
        {10 * 1048576.0, true, Q("10,240.00 KB")},
        {100, true, Q("0.10 KB")},
        {5 * kKB * kKB * kKB * kKB, true, Q("5,368,709,120.00 KB")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->GetBestSizeUnit(c.bytes, c.kbOnly), c.text) << c.bytes << (c.kbOnly ? " KB only" : "");
}

TEST_F(TextHelpers, FormatsIntegersAndCurrency)
{
    // Under the default formats, thousands are grouped with ','. The qint32 minimum is printed
    // without overflow.
    const std::pair<qint32, QString> ints[] = {
        {1234567, Q("1,234,567")},
        {-1234, Q("-1,234")},
        {0, Q("0")},
        {999, Q("999")},
        {1000, Q("1,000")},
        {std::numeric_limits<qint32>::min(), Q("-2,147,483,648")},
    };
    for (const auto& [number, text] : ints)
        EXPECT_EQ(g->FmtIntNumber(number), text);

    EXPECT_EQ(g->FmtCurrencyNumber(1000.55), Q("1,000.55"));
    EXPECT_DOUBLE_EQ(g->FmtStrCurrToCurr(Q("1,000.55")), 1000.55);
    EXPECT_DOUBLE_EQ(g->FmtStrCurrToCurr(g->FmtCurrencyNumber(-1234567.5)), -1234567.5);
    // Multiplies by 1048576, and results past the qint64 range stop at kMax or kMin instead of
    // wrapping. kMin/1048576 comes back as exactly kMin.
    EXPECT_EQ(g->ConvMBToB(3), 3145728);
    EXPECT_EQ(g->ConvMBToB(0), 0);
    EXPECT_EQ(g->ConvMBToB(-2), -2097152);
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const QPair<qint64, qint64> large[] = {
        {kMax / 1048576, kMax / 1048576 * 1048576},
        {kMax / 1048576 + 1, kMax},
        {kMax, kMax},
        {kMin / 1048576, kMin},
        {kMin / 1048576 - 1, kMin},
        {kMin, kMin},
    };
    for (const auto& [mb, bytes] : large)
        EXPECT_EQ(g->ConvMBToB(mb), bytes) << mb;
}

TEST_F(TextHelpers, NumbersFollowTheUserSeparators)
{
    // Here, as the results show, '.' groups thousands and ',' marks decimals. The size text takes
    // the new decimal mark but keeps "1,50" without grouping.
    g->SetFormats(platform::LocaleFormats::Fixed(Q("dd/MM/yyyy"), Q("HH:mm:ss"), Q("."), Q(",")));
    EXPECT_EQ(g->FmtIntNumber(1234567), Q("1.234.567"));
    EXPECT_EQ(g->FmtCurrencyNumber(1234567.5), Q("1.234.567,50"));
    EXPECT_DOUBLE_EQ(g->FmtStrCurrToCurr(Q("1.234.567,50")), 1234567.5);
    EXPECT_EQ(g->GetBestSizeUnit(1536, false), Q("1,50 KB"));
}

TEST_F(TextHelpers, FmtStrCurrToCurrOfTextReportsAndGivesMinusOne)
{
    // Clearing fNoBoxes lets this test expect the report box.
    fNoBoxes = false;
    EXPECT_DOUBLE_EQ(g->FmtStrCurrToCurr(Q("abc")), -1.0);
    // The head quotes the input with no space before the opening quote.
    ExpectOneReport(g, Q("Following error has occured converting a string into number\"abc\":\r\n"));
}

// --- dates and times ---

TEST_F(TextHelpers, InvertDateToInt)
{
    // The text is read by the active date format and returned as year, month and day: "07/03/2024"
    // read as dd/MM gives 20240307. Under M/d/yyyy, "3/7/2024" is the same date.
    EXPECT_EQ(g->InvertDateToInt(Q("07/03/2024")), 20240307);
    EXPECT_EQ(g->InvertDateToInt(Q("31/12/1999")), 19991231);
    g->SetFormats(platform::LocaleFormats::Fixed(Q("M/d/yyyy"), Q("HH:mm:ss")));
    EXPECT_EQ(g->InvertDateToInt(Q("3/7/2024")), 20240307);
}

TEST_F(TextHelpers, InvertDateToIntOfImpossibleDateReports)
{
    fNoBoxes = false;
    // 31 February cannot be read, so the result is -1 and one report is raised.
    EXPECT_EQ(g->InvertDateToInt(Q("31/02/2024")), -1);
    ExpectOneReport(g, Q("Following error has occured inverting date \"31/02/2024\":\r\n"));
}

TEST_F(TextHelpers, TimeTexts)
{
    // Input is read by the active time format, with or without seconds, and comes back as HHmm.
    // FmtTime also drops the seconds.
    EXPECT_EQ(g->FmtStrTimeToStr(Q("9:05")), Q("0905"));
    EXPECT_EQ(g->FmtStrTimeToStr(Q("23:59:59")), Q("2359"));
    EXPECT_EQ(g->FmtTime(QTime(9, 5)), Q("09:05"));
    EXPECT_EQ(g->FmtTime(QTime(23, 59, 59)), Q("23:59"));

    // Works on the characters, not on a read time: "09:05:30" gives "0930", the hour and the
    // seconds. Text that is no time gives "0000".
    const std::pair<QString, QString> cut[] = {
        {Q("09:05"), Q("0905")}, {Q("09:05:30"), Q("0930")}, {Q("<|!|>"), Q("0000")}};
    for (const auto& [in, out] : cut)
        EXPECT_EQ(g->StrTimeToStr(in), out) << in.toStdString();

    // The time format's '.' separator applies both to the text FmtTime produces and to the text
    // FmtStrTimeToStr reads.
    g->SetFormats(platform::LocaleFormats::Fixed(Q("dd/MM/yyyy"), Q("HH.mm.ss")));
    EXPECT_EQ(g->FmtTime(QTime(9, 5)), Q("09.05"));
    EXPECT_EQ(g->FmtStrTimeToStr(Q("9.05")), Q("0905"));
}

TEST_F(TextHelpers, FmtStrTimeToStrOfBadTimeReports)
{
    fNoBoxes = false;
    // An hour of 25 cannot be read, so the result is "" and one report is raised.
    EXPECT_EQ(g->FmtStrTimeToStr(Q("25:00")), Q(""));
    ExpectOneReport(g, Q("Following error has occured formatting into number the time \"25:00\":\r\n"));
}

// --- yes/no, arrays and timing ---

TEST_F(TextHelpers, BoolToYesNo)
{
    struct Case {
        bool value;
        bool firstUp;
        bool allUp;
        QString text;
    };
    // When both flags are set, firstUp wins: "Yes", not "YES".
    const Case cases[] = {
        {true, false, false, Q("yes")}, {false, false, false, Q("no")}, {true, true, false, Q("Yes")},
        {false, true, false, Q("No")},  {true, false, true, Q("YES")},  {false, false, true, Q("NO")},
        {true, true, true, Q("Yes")},   {false, true, true, Q("No")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->BoolToYesNo(c.value, c.firstUp, c.allUp), c.text) << c.value << c.firstUp << c.allUp;
}

TEST_F(TextHelpers, YesNoToBool)
{
    // Only the exact texts "yes" and "Yes" are true. "YES" and any padding or punctuation give
    // false.
    const std::pair<QString, bool> cases[] = {
        {Q("yes"), true},  {Q("Yes"), true},  {Q("YES"), false}, {Q("yes "), false},
        {Q(" yes"), false}, {Q("no"), false}, {Q(""), false},    {Q("Yes."), false},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(g->YesNoToBool(text), value) << text.toStdString();
}

TEST_F(TextHelpers, AddToArraysAppends)
{
    // Empty strings are appended like any other, and order is kept.
    TDynArrStr strings = {Q("a")};
    g->AddStringToArr(strings, Q(""));
    g->AddStringToArr(strings, Q("c"));
    EXPECT_EQ(strings, (TDynArrStr{Q("a"), Q(""), Q("c")}));

    TDynArrInt ints;
    g->AddIntToArr(ints, -5);
    g->AddIntToArr(ints, 7);
    EXPECT_EQ(ints, (TDynArrInt{-5, 7}));
}

TEST_F(TextHelpers, StopTimingAcrossTickWrap)
{
    // The fake clock sits just below the 32-bit wrap. The difference is unsigned, so from
    // 0xFFFFFF00 to 0x40 it is 0x100 + 0x40 = 0x140.
    g.clock.ticks = 0xFFFFFF00u;
    const quint32 start = g->StartTiming();
    EXPECT_EQ(start, 0xFFFFFF00u);
    g.clock.ticks = 0x40;
    EXPECT_EQ(g->StopTiming(start), 0x140u);

    g.clock.ticks = 1000;
    const quint32 again = g->StartTiming();
    g.clock.ticks = 1250;
    EXPECT_EQ(g->StopTiming(again), 250u);
}

// --- file names and folders ---

TEST_F(TextHelpers, ExtractFileNameOnly)
{
    struct Case {
        QString file;
        bool firstUp;
        QString name;
    };
    // The folder and only the last extension are removed, so "archive.tar.gz" gives "archive.tar".
    // A dot file gives "", and a dot in the folder name is ignored. A final dot is dropped, and a
    // trailing '/' gives "".
    const Case cases[] = {
        {Q("/dir/archive.tar.gz"), false, Q("archive.tar")},
        {Q("/dir/archive.tar.gz"), true, Q("Archive.tar")},
        {Q("/dir/README"), false, Q("README")},
        {Q("/dir/.bashrc"), false, Q("")},
        {Q("notes.txt"), false, Q("notes")},
        {Q("/dir.d/file"), false, Q("file")},
        {Q("/dir/x."), false, Q("x")},
        {Q("/dir/"), false, Q("")},
        // ":" marks no drive or folder here.
        {Q("C:name.txt"), false, Q("C:name")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->ExtractFileNameOnly(c.file, c.firstUp), c.name) << c.file.toStdString();
}

TEST_F(TextHelpers, MakeTreeFolderCreatesMissingParents)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Every missing level is created and the call returns true; a trailing '/' is also accepted.
    const QString strDeep = tmp.path() + Q("/a/b/c");
    EXPECT_TRUE(g->MakeTreeFolder(strDeep));
    EXPECT_TRUE(QFileInfo(strDeep).isDir());

    EXPECT_TRUE(g->MakeTreeFolder(tmp.path() + Q("/p/q/")));
    EXPECT_TRUE(QFileInfo(tmp.path() + Q("/p/q")).isDir());
}

TEST_F(TextHelpers, MakeTreeFolderOwnerOnlyMakesEveryNewFolderPrivate)
{
    // With the flag set, each folder the call creates gets 0700, while the existing "old" keeps
    // 0755. Without the flag, new folders get 0755 under the 022 mask.
    const testing_support::UmaskGuard umask(022);
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(QDir().mkdir(tmp.path() + Q("/old"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                         QFile::ExeOther));
    EXPECT_TRUE(g->MakeTreeFolder(tmp.path() + Q("/old/a/b"), true));
    EXPECT_EQ(testing_support::ModeOf(tmp.path() + Q("/old")), "0755");
    EXPECT_EQ(testing_support::ModeOf(tmp.path() + Q("/old/a")), "0700");
    EXPECT_EQ(testing_support::ModeOf(tmp.path() + Q("/old/a/b")), "0700");

    // Without it the folders follow the mask, as any program's do.
    EXPECT_TRUE(g->MakeTreeFolder(tmp.path() + Q("/plain/c")));
    EXPECT_EQ(testing_support::ModeOf(tmp.path() + Q("/plain")), "0755");
    EXPECT_EQ(testing_support::ModeOf(tmp.path() + Q("/plain/c")), "0755");
}

TEST_F(TextHelpers, MakeTreeFolderOnExistingFolderCreatesNothing)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(QDir(tmp.path()).mkpath(Q("x/y")));
    // An existing path returns true, and both folder listings show nothing was added.
    EXPECT_TRUE(g->MakeTreeFolder(tmp.path() + Q("/x")));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{Q("x")});
    EXPECT_EQ(QDir(tmp.path() + Q("/x")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{Q("y")});
}

TEST_F(TextHelpers, MakeTreeFolderBelowAFileFailsQuietly)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QFile file(tmp.path() + Q("/plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A file in the middle of the path makes the call return false, and the file is still a plain
    // file afterwards.
    EXPECT_FALSE(g->MakeTreeFolder(tmp.path() + Q("/plain/sub/deeper")));
    EXPECT_TRUE(QFileInfo(tmp.path() + Q("/plain")).isFile());
}

} // namespace
