/*
 * Checks LocaleFormats, which carries a short date format, a long time format, thousands and
 * decimal separators and a reference year. It is built from given strings by Fixed, from a QLocale
 * by FromLocale, or from the process's locale by FromSystem. Static mends widen short year runs
 * and drop time zones. Instances format and leniently parse dates, times, date-times and numbers,
 * and report the date and time separators. The system tests start this binary again in a child
 * with LC_ALL and LANG set. The every-locale tests demand that what each Qt locale writes parses
 * back to the same value.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TestEnv.h"

#include "platform/LocaleFormats.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cstdio>
#include <optional>

using platform::LocaleFormats;

// Failed expectations print dates and times through these overloads as text, rather than as raw
// bytes.
static void PrintTo(const QDate& d, std::ostream* os)
{
    *os << d.toString(Qt::ISODate).toStdString();
}

static void PrintTo(const QTime& t, std::ostream* os)
{
    *os << t.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
}

// Milliseconds are shown, so two values that differ below one second still print differently.
static void PrintTo(const QDateTime& dt, std::ostream* os)
{
    *os << dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
}

namespace {

// An input format and its mended output, shared by the WidenYear and DropTimeZone tables.
struct MendCase {
    const char* pszIn;
    const char* pszOut;
    friend void PrintTo(const MendCase& c, std::ostream* os) { *os << c.pszIn << " -> " << c.pszOut; }
};

class LocaleFormatsWidenYear : public ::testing::TestWithParam<MendCase> {};

TEST_P(LocaleFormatsWidenYear, WidensShortYearRuns)
{
    EXPECT_EQ(LocaleFormats::WidenYear(QString::fromUtf8(GetParam().pszIn)), QString::fromUtf8(GetParam().pszOut));
}

// Every unquoted run of y shorter than four letters becomes yyyy, a single y included; yyyy and
// quoted text are left as they are.
INSTANTIATE_TEST_SUITE_P(Table, LocaleFormatsWidenYear,
                         ::testing::Values(MendCase{"M/d/yy", "M/d/yyyy"},
                                           MendCase{"dd.MM.yy", "dd.MM.yyyy"},
                                           MendCase{"yyyy-MM-dd", "yyyy-MM-dd"},
                                           MendCase{"d/M/y", "d/M/yyyy"},
                                           MendCase{"yy-MM-dd", "yyyy-MM-dd"},
                                           MendCase{"dd/MM/yy 'yy'", "dd/MM/yyyy 'yy'"},
                                           MendCase{"'y' d.M.yy", "'y' d.M.yyyy"}));

class LocaleFormatsDropTimeZone : public ::testing::TestWithParam<MendCase> {};

TEST_P(LocaleFormatsDropTimeZone, RemovesZoneAndItsBlank)
{
    EXPECT_EQ(LocaleFormats::DropTimeZone(QString::fromUtf8(GetParam().pszIn)), QString::fromUtf8(GetParam().pszOut));
}

// A run of t of any length is removed together with the blank, comma or brackets joining it to the
// rest; a quoted t stays, and brackets around other fields remain, as in (HH:mm) t.
INSTANTIATE_TEST_SUITE_P(Table, LocaleFormatsDropTimeZone,
                         ::testing::Values(MendCase{"h:mm:ss AP t", "h:mm:ss AP"},
                                           MendCase{"HH:mm:ss t", "HH:mm:ss"},
                                           MendCase{"t HH:mm", "HH:mm"},
                                           MendCase{"HH:mm:ss tttt", "HH:mm:ss"},
                                           MendCase{"HH:mm:ss", "HH:mm:ss"},
                                           MendCase{"HH:mm:ss 'at' t", "HH:mm:ss 'at'"},
                                           MendCase{"'t' HH:mm", "'t' HH:mm"},
                                           MendCase{"H:mm:ss (t)", "H:mm:ss"},
                                           MendCase{"APh:mm:ss [t]", "APh:mm:ss"},
                                           MendCase{"'Klock' H.mm:ss (t)", "'Klock' H.mm:ss"},
                                           MendCase{"HH:mm:ss, t", "HH:mm:ss"},
                                           MendCase{"h:mm:ss AP, t", "h:mm:ss AP"},
                                           MendCase{"t APh:mm:ss", "APh:mm:ss"},
                                           MendCase{"(HH:mm) t", "(HH:mm)"}));

// intReferenceYear supplies the year when the text has none and centres the two-digit window of 50
// years below and 49 above it. With 2090 the window is 2040 to 2139, so 39 reads as 2139 and 40 as
// 2040.
struct DateCase {
    const char* pszFormat;
    const char* pszText;
    std::optional<QDate> expected;
    int intReferenceYear = 2026;
    friend void PrintTo(const DateCase& c, std::ostream* os)
    {
        *os << c.pszFormat << " \"" << c.pszText << "\" ref " << c.intReferenceYear;
    }
};

class LocaleFormatsParseDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(LocaleFormatsParseDate, ReadsLeniently)
{
    const DateCase& c = GetParam();
    // The thousands separator is a comma and the decimal mark a dot, so neither can be mistaken
    // for the date's slash.
    const auto f = LocaleFormats::Fixed(QString::fromUtf8(c.pszFormat), QStringLiteral("HH:mm:ss"),
                                        QStringLiteral(","), QStringLiteral("."), c.intReferenceYear);
    EXPECT_EQ(f.ParseDate(QString::fromUtf8(c.pszText)), c.expected);
}

constexpr auto kNone = std::nullopt;

// Leading zeros are optional, blanks around the text are trimmed, and the date must exist (29
// February only in a leap year). A missing year becomes the reference year. A lone day, extra
// fields, stray characters, an overflowing year and any other separator are refused.
INSTANTIATE_TEST_SUITE_P(
    DayMonthYear, LocaleFormatsParseDate,
    ::testing::Values(DateCase{"dd/MM/yyyy", "07/03/2024", QDate(2024, 3, 7)},
                      DateCase{"dd/MM/yyyy", "7/3/2024", QDate(2024, 3, 7)},
                      DateCase{"dd/MM/yyyy", "  7/3/2024\t ", QDate(2024, 3, 7)},
                      DateCase{"dd/MM/yyyy", "29/02/2024", QDate(2024, 2, 29)},
                      DateCase{"dd/MM/yyyy", "29/02/2023", kNone},
                      DateCase{"dd/MM/yyyy", "31/02/2024", kNone},
                      DateCase{"dd/MM/yyyy", "7/13/2024", kNone},
                      DateCase{"dd/MM/yyyy", "0/3/2024", kNone},
                      DateCase{"dd/MM/yyyy", "7/3", QDate(2026, 3, 7)},
                      DateCase{"dd/MM/yyyy", "7", kNone},
                      DateCase{"dd/MM/yyyy", "7/3/2024/1", kNone},
                      DateCase{"dd/MM/yyyy", "7/3/2024x", kNone},
                      DateCase{"dd/MM/yyyy", "x7/3/2024", kNone},
                      DateCase{"dd/MM/yyyy", "7/3/99999999999999999999", kNone},
                      DateCase{"dd/MM/yyyy", "garbage", kNone},
                      DateCase{"dd/MM/yyyy", "", kNone},
                      DateCase{"dd/MM/yyyy", "   ", kNone},
                      DateCase{"dd/MM/yyyy", "7-3-2024", kNone},
                      DateCase{"dd/MM/yyyy", "7.3.2024", kNone}));

// Two-digit years fall in 1976..2075 around 2026; the window moves with the reference year.
INSTANTIATE_TEST_SUITE_P(
    ShortYear, LocaleFormatsParseDate,
    ::testing::Values(DateCase{"dd/MM/yyyy", "7/3/24", QDate(2024, 3, 7)},
                      DateCase{"dd/MM/yyyy", "7/3/00", QDate(2000, 3, 7)},
                      DateCase{"dd/MM/yyyy", "7/3/5", QDate(2005, 3, 7)},
                      DateCase{"dd/MM/yyyy", "7/3/75", QDate(2075, 3, 7)},
                      DateCase{"dd/MM/yyyy", "7/3/76", QDate(1976, 3, 7)},
                      DateCase{"dd/MM/yyyy", "7/3/99", QDate(1999, 3, 7)},
                      DateCase{"dd/MM/yyyy", "7/3/39", QDate(2139, 3, 7), 2090},
                      DateCase{"dd/MM/yyyy", "7/3/40", QDate(2040, 3, 7), 2090},
                      DateCase{"dd/MM/yyyy", "7/3", QDate(2090, 3, 7), 2090}));

// Day and month swap places with the format: 31/12/2024 fails because 31 is read as the month. A
// two-digit year and a year-less date read as in day-first formats.
INSTANTIATE_TEST_SUITE_P(
    MonthDayYear, LocaleFormatsParseDate,
    ::testing::Values(DateCase{"M/d/yyyy", "3/7/2024", QDate(2024, 3, 7)},
                      DateCase{"M/d/yyyy", "12/31/2024", QDate(2024, 12, 31)},
                      DateCase{"M/d/yyyy", "31/12/2024", kNone},
                      DateCase{"M/d/yyyy", "03/07/24", QDate(2024, 3, 7)},
                      DateCase{"M/d/yyyy", " 3/7 ", QDate(2026, 3, 7)},
                      DateCase{"M/d/yyyy", "3-7-2024", kNone}));

// The year may have two or four digits; two numbers alone are month and day in the reference year,
// and a time suffix is refused.
INSTANTIATE_TEST_SUITE_P(
    YearMonthDay, LocaleFormatsParseDate,
    ::testing::Values(DateCase{"yyyy-MM-dd", "2024-03-07", QDate(2024, 3, 7)},
                      DateCase{"yyyy-MM-dd", "2024-3-7", QDate(2024, 3, 7)},
                      DateCase{"yyyy-MM-dd", "24-3-7", QDate(2024, 3, 7)},
                      DateCase{"yyyy-MM-dd", "3-7", QDate(2026, 3, 7)},
                      DateCase{"yyyy-MM-dd", "2024-02-30", kNone},
                      DateCase{"yyyy-MM-dd", "2024/03/07", kNone},
                      DateCase{"yyyy-MM-dd", "2024-03-07T10:00", kNone}));

// One trailing dot after the year is accepted, but a slash does not stand in for the dot.
INSTANTIATE_TEST_SUITE_P(
    DottedDayMonthYear, LocaleFormatsParseDate,
    ::testing::Values(DateCase{"dd.MM.yyyy", "07.03.2024", QDate(2024, 3, 7)},
                      DateCase{"dd.MM.yyyy", "7.3.24", QDate(2024, 3, 7)},
                      DateCase{"dd.MM.yyyy", "7.3.2024.", QDate(2024, 3, 7)},
                      DateCase{"dd.MM.yyyy", "7.3", QDate(2026, 3, 7)},
                      DateCase{"dd.MM.yyyy", "31.04.2024", kNone},
                      DateCase{"dd.MM.yyyy", "07/03/2024", kNone}));

// Direction marks around the separators, literal text in the format, and a
// blank where a separator would stand.
INSTANTIATE_TEST_SUITE_P(
    MarksAndLiterals, LocaleFormatsParseDate,
    ::testing::Values(DateCase{"d\u200F/M\u200F/yyyy", "7\u200F/3\u200F/2024", QDate(2024, 3, 7)},
                      DateCase{"d\u200F/M\u200F/yyyy", "7/3/2024", QDate(2024, 3, 7)},
                      DateCase{"d\u200F/M\u200F/yyyy", "\u200F7\u200F/3\u200F", QDate(2026, 3, 7)},
                      DateCase{"d\u200F/M\u200F/yyyy", "7\u200F-3\u200F-2024", kNone},
                      DateCase{"d\u200E/M\u200E/yyyy", "7\u200E/3\u200E/24", QDate(2024, 3, 7)},
                      DateCase{"d\u061C/M\u061C/yyyy", "7\u061C/3\u061C/2024", QDate(2024, 3, 7)},
                      DateCase{"d.MM.yyyy '\u0433'.", "7.03.2024 \u0433.", QDate(2024, 3, 7)},
                      DateCase{"d.MM.yyyy '\u0433'.", "7.03.2024\u0433.", QDate(2024, 3, 7)},
                      DateCase{"d.MM.yyyy '\u0433'.", "7.03.2024", QDate(2024, 3, 7)},
                      DateCase{"d.MM.yyyy '\u0433'.", "7.03.24 \u0433.", QDate(2024, 3, 7)},
                      DateCase{"d.MM.yyyy '\u0433'.", "7.03.2024 \u0433", kNone},
                      DateCase{"d.MM.yyyy '\u0433'.", "7.03.2024 x.", kNone},
                      DateCase{"dd/MM yyyy", "07/03 2024", QDate(2024, 3, 7)},
                      DateCase{"dd/MM yyyy", "7/3/2024", QDate(2024, 3, 7)},
                      DateCase{"dd/MM yyyy", "07/03", QDate(2026, 3, 7)},
                      DateCase{"dd/MM yyyy", "07 03 2024", kNone},
                      DateCase{"dd/MM yyyy", "07/03 2024 1", kNone},
                      DateCase{"yyyy. MM. dd.", "2024. 03. 07.", QDate(2024, 3, 7)},
                      DateCase{"yyyy. MM. dd.", "2024.3.7", QDate(2024, 3, 7)},
                      DateCase{"'y' d.M.yyyy", "y 7.3.2024", QDate(2024, 3, 7)},
                      DateCase{"d'.'M'.'yyyy", "7.3.2024", QDate(2024, 3, 7)},
                      DateCase{"d'.'M'.'yyyy", "7/3/2024", kNone}));

struct TimeCase {
    const char* pszFormat;
    const char* pszText;
    std::optional<QTime> expected;
    friend void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.pszFormat << " \"" << c.pszText << '"'; }
};

class LocaleFormatsParseTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(LocaleFormatsParseTime, ReadsLeniently)
{
    const TimeCase& c = GetParam();
    // Only the time format matters here; the separators and the reference year are left to Fixed's
    // defaults.
    const auto f = LocaleFormats::Fixed(QStringLiteral("dd/MM/yyyy"), QString::fromUtf8(c.pszFormat));
    EXPECT_EQ(f.ParseTime(QString::fromUtf8(c.pszText)), c.expected);
}

// Missing minutes and seconds are zero. An AM or PM marker in either case, before or after the
// time, with or without a blank, maps 12 AM to 0:00 and 1 PM to 13:00. It refuses hour 0 or any
// hour above 12. A fraction after the seconds is read and dropped, but not after the minutes or
// without digits. Only the format's separator is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, LocaleFormatsParseTime,
    ::testing::Values(TimeCase{"HH:mm:ss", "09:05", QTime(9, 5)},
                      TimeCase{"HH:mm:ss", "9:5:30", QTime(9, 5, 30)},
                      TimeCase{"HH:mm:ss", "9", QTime(9, 0)},
                      TimeCase{"HH:mm:ss", "  23:59:59  ", QTime(23, 59, 59)},
                      TimeCase{"HH:mm:ss", "0:00", QTime(0, 0)},
                      TimeCase{"HH:mm:ss", "12:00 AM", QTime(0, 0)},
                      TimeCase{"HH:mm:ss", "12:00 PM", QTime(12, 0)},
                      TimeCase{"HH:mm:ss", "1:00 pm", QTime(13, 0)},
                      TimeCase{"HH:mm:ss", "11:59:59PM", QTime(23, 59, 59)},
                      TimeCase{"HH:mm:ss", "PM 1:05", QTime(13, 5)},
                      TimeCase{"HH:mm:ss", "13:00 PM", kNone},
                      TimeCase{"HH:mm:ss", "0:30 AM", kNone},
                      TimeCase{"HH:mm:ss", "PM 1:05 PM", kNone},
                      TimeCase{"HH:mm:ss", "9:05 XM", kNone},
                      TimeCase{"HH:mm:ss", "24:00", kNone},
                      TimeCase{"HH:mm:ss", "10:60", kNone},
                      TimeCase{"HH:mm:ss", "10:00:60", kNone},
                      TimeCase{"HH:mm:ss", "10:00:00:00", kNone},
                      TimeCase{"HH:mm:ss", "9:", kNone},
                      TimeCase{"HH:mm:ss", "10:15:30:", kNone},
                      TimeCase{"HH:mm:ss", "", kNone},
                      TimeCase{"HH:mm:ss", "ab:cd", kNone},
                      TimeCase{"HH:mm:ss", "10:15:30.250", QTime(10, 15, 30)},
                      TimeCase{"HH:mm:ss", "10:15:30.", kNone},
                      TimeCase{"HH:mm:ss", "10:15.250", kNone},
                      TimeCase{"HH.mm.ss", "9.05.30", QTime(9, 5, 30)},
                      TimeCase{"HH.mm.ss", "9:05", kNone}));

// Long times whose fields stand among words.
INSTANTIATE_TEST_SUITE_P(
    LiteralText, LocaleFormatsParseTime,
    ::testing::Values(TimeCase{"H 'h' mm 'min' ss 's'", "13 h 05 min 09 s", QTime(13, 5, 9)},
                      TimeCase{"H 'h' mm 'min' ss 's'", "13:05:09", QTime(13, 5, 9)},
                      TimeCase{"H 'h' mm 'min' ss 's'", "13 h 05 min 09 x", kNone},
                      TimeCase{"'Klock' H.mm:ss", "Klock 13.05:09", QTime(13, 5, 9)},
                      TimeCase{"'Klock' H.mm:ss", "13.05.09", QTime(13, 5, 9)},
                      TimeCase{"H\u6642mm\u5206ss\u79D2", "13\u664205\u520609\u79D2", QTime(13, 5, 9)},
                      TimeCase{"AP 'ga' h:mm:ss", "PM ga 1:05:09", QTime(13, 5, 9)},
                      TimeCase{"AP 'ga' h:mm:ss", "AM ga 12:05:09", QTime(0, 5, 9)},
                      TimeCase{"H-'a' 'horo' 'kaj' m:ss", "13-a horo kaj 5:09", QTime(13, 5, 9)},
                      TimeCase{"H:mm:ss '\u0447'.", "9:05:30 \u0447.", QTime(9, 5, 30)},
                      TimeCase{"H:mm:ss '\u0447'.", "9:05:30 \u0447", kNone}));

struct DateTimeCase {
    const char* pszText;
    std::optional<QDateTime> expected;
    friend void PrintTo(const DateTimeCase& c, std::ostream* os) { *os << '"' << c.pszText << '"'; }
};

class LocaleFormatsParseDateTime : public ::testing::TestWithParam<DateTimeCase> {};

TEST_P(LocaleFormatsParseDateTime, ReadsDateAndOptionalTime)
{
    // The dd/MM/yyyy and HH:mm:ss formats are used, so a 12-hour time reads here only through the
    // lenient AM/PM rule.
    const auto f = LocaleFormats::Fixed(QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(f.ParseDateTime(QString::fromUtf8(GetParam().pszText)), GetParam().expected);
}

// Date and time are split at blanks; a date alone means midnight, a year-less date takes the
// reference year, and nothing may follow the time.
INSTANTIATE_TEST_SUITE_P(
    Table, LocaleFormatsParseDateTime,
    ::testing::Values(DateTimeCase{"07/03/2024 13:45:10", QDateTime(QDate(2024, 3, 7), QTime(13, 45, 10))},
                      DateTimeCase{"07/03/2024", QDateTime(QDate(2024, 3, 7), QTime(0, 0))},
                      DateTimeCase{"  7/3/2024   1:45 PM ", QDateTime(QDate(2024, 3, 7), QTime(13, 45))},
                      DateTimeCase{"7/3 9:00", QDateTime(QDate(2026, 3, 7), QTime(9, 0))},
                      DateTimeCase{"07/03/2024 25:00", kNone},
                      DateTimeCase{"31/02/2024 10:00", kNone},
                      DateTimeCase{"07/03/2024 10:00 x", kNone},
                      DateTimeCase{"", kNone}));

// The time is left out only at 00:00:00.000; one second later it is written. ParseDateTime reads a
// bare date back as midnight, so both forms round-trip.
TEST(LocaleFormatsFormat, LeavesOutTimeOnlyAtExactMidnight)
{
    const auto f = LocaleFormats::Fixed(QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm:ss"));
    const QDate day(2024, 3, 7);
    EXPECT_EQ(f.FormatDateTime(QDateTime(day, QTime(0, 0))), QStringLiteral("07/03/2024"));
    EXPECT_EQ(f.FormatDateTime(QDateTime(day, QTime(0, 0, 1))), QStringLiteral("07/03/2024 00:00:01"));
    EXPECT_EQ(f.FormatDateTime(QDateTime(day, QTime(23, 5, 9))), QStringLiteral("07/03/2024 23:05:09"));
}

TEST(LocaleFormatsFormat, TwelveHourClock)
{
    const auto f = LocaleFormats::Fixed(QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm:ss AP"));
    const QDate day(2024, 3, 7);
    // 13:05:09 is written as 1:05:09 PM, 0:30 as 12:30 AM and 12:00:01 as PM, the same 12-hour
    // mapping ParseTime reverses.
    EXPECT_EQ(f.FormatDateTime(QDateTime(day, QTime(13, 5, 9))), QStringLiteral("3/7/2024 1:05:09 PM"));
    EXPECT_EQ(f.FormatDateTime(QDateTime(day, QTime(0, 30))), QStringLiteral("3/7/2024 12:30:00 AM"));
    EXPECT_EQ(f.FormatDateTime(QDateTime(day, QTime(12, 0, 1))), QStringLiteral("3/7/2024 12:00:01 PM"));
    // What the program writes it reads back.
    EXPECT_EQ(f.ParseDateTime(QStringLiteral("3/7/2024 1:05:09 PM")), QDateTime(day, QTime(13, 5, 9)));
}

TEST(LocaleFormatsFormat, LowerCaseMarkerWritesLowerCase)
{
    // A lower-case ap in the format writes am and pm in lower case.
    const auto f = LocaleFormats::Fixed(QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm ap"));
    EXPECT_EQ(f.FormatTime(QTime(13, 5)), QStringLiteral("1:05 pm"));
    EXPECT_EQ(f.FormatTime(QTime(0, 5)), QStringLiteral("12:05 am"));
}

TEST(LocaleFormatsFormat, SeparatorsComeFromTheFormats)
{
    // With dots between the fields, both separators are dots.
    const auto f = LocaleFormats::Fixed(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH.mm.ss"));
    EXPECT_EQ(f.DateSeparator(), QStringLiteral("."));
    EXPECT_EQ(f.TimeSeparator(), QStringLiteral("."));
    const auto iso = LocaleFormats::Fixed(QStringLiteral("yyyy-MM-dd"), QStringLiteral("h:mm:ss AP"));
    EXPECT_EQ(iso.DateSeparator(), QStringLiteral("-"));
    EXPECT_EQ(iso.TimeSeparator(), QStringLiteral(":"));
}

// The first visible mark between the first two fields, past direction marks,
// blanks and quotes; "/" and ":" where a word or nothing stands there.
TEST(LocaleFormatsFormat, SeparatorsAreVisibleMarks)
{
    // Where the first two fields are parted only by blanks, direction marks or a word, the default
    // / or : is reported. Otherwise the first visible mark is reported, so H-'a' gives - because
    // the dash comes before the quoted word.
    const struct {
        const char* pszDate;
        const char* pszTime;
        const char* pszDateSep;
        const char* pszTimeSep;
    } cases[] = {
        {"d\u200F/M\u200F/yyyy", "h:mm:ss AP", "/", ":"},
        {"d\u061C/M\u061C/yyyy", "HH:mm:ss", "/", ":"},
        {"d.MM.yyyy '\u0433'.", "H:mm:ss '\u0447'.", ".", ":"},
        {"dd/MM yyyy", "HH:mm:ss", "/", ":"},
        {"yyyy. M. d.", "AP h\uC2DC m\uBD84 s\uCD08", ".", ":"},
        {"d'.'M'.'yyyy", "'Klock' H.mm:ss", ".", "."},
        {"yyyy\u5E74M\u6708d\u65E5", "H\u6642mm\u5206ss\u79D2", "/", ":"},
        {"d MMM yyyy", "H-'a' 'horo' 'kaj' m:ss", "/", "-"},
    };
    for (const auto& c : cases) {
        const auto f = LocaleFormats::Fixed(QString::fromUtf8(c.pszDate), QString::fromUtf8(c.pszTime));
        EXPECT_EQ(f.DateSeparator(), QString::fromUtf8(c.pszDateSep)) << c.pszDate;
        EXPECT_EQ(f.TimeSeparator(), QString::fromUtf8(c.pszTimeSep)) << c.pszTime;
    }
}

struct NumberCase {
    const char* pszThousands;
    const char* pszDecimal;
    double dblValue;
    int intDecimals;
    const char* pszExpected;
    friend void PrintTo(const NumberCase& c, std::ostream* os)
    {
        *os << c.dblValue << " /" << c.intDecimals << " '" << c.pszThousands << "' '" << c.pszDecimal << '\'';
    }
};

class LocaleFormatsFormatNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LocaleFormatsFormatNumber, GroupsAndRounds)
{
    const NumberCase& c = GetParam();
    const auto f = LocaleFormats::Fixed(QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm:ss"),
                                        QString::fromUtf8(c.pszThousands), QString::fromUtf8(c.pszDecimal));
    // The last-but-one table case splits its expected literal after the escapes: a C++ hex escape
    // swallows every hex digit that follows it, so it would otherwise take 234 along.
    EXPECT_EQ(f.FormatNumber(c.dblValue, c.intDecimals), QString::fromUtf8(c.pszExpected));
}

// Digits group by three from the right, and rounding carries through the groups, so 999.996 to two
// places gives 1,000.00. A value that rounds to zero loses its sign (-0.004 gives 0.00), while
// -0.006 gives -0.01. 2.4 and 2.6 round to 2 and 3.
INSTANTIATE_TEST_SUITE_P(
    Table, LocaleFormatsFormatNumber,
    ::testing::Values(NumberCase{",", ".", 1234567, 0, "1,234,567"},
                      NumberCase{",", ".", -1234, 0, "-1,234"},
                      NumberCase{",", ".", 999, 0, "999"},
                      NumberCase{",", ".", 1000, 0, "1,000"},
                      NumberCase{",", ".", 123456, 0, "123,456"},
                      NumberCase{",", ".", 1536.0 / 1024.0, 2, "1.50"},
                      NumberCase{",", ".", 1234.5678, 2, "1,234.57"},
                      NumberCase{",", ".", 999.996, 2, "1,000.00"},
                      NumberCase{",", ".", 2.4, 0, "2"},
                      NumberCase{",", ".", 2.6, 0, "3"},
                      NumberCase{",", ".", 0, 2, "0.00"},
                      NumberCase{",", ".", -0.004, 2, "0.00"},
                      NumberCase{",", ".", -0.4, 0, "0"},
                      NumberCase{",", ".", -0.006, 2, "-0.01"},
                      NumberCase{".", ",", 1234567.891, 2, "1.234.567,89"},
                      NumberCase{"\xC2\xA0", ",", -1234.5, 1, "-1\xC2\xA0" "234,5"},
                      NumberCase{"'", ".", 1000000, 0, "1'000'000"}));

struct ParseNumberCase {
    const char* pszText;
    std::optional<double> expected;
    friend void PrintTo(const ParseNumberCase& c, std::ostream* os) { *os << '"' << c.pszText << '"'; }
};

class LocaleFormatsParseNumber : public ::testing::TestWithParam<ParseNumberCase> {};

TEST_P(LocaleFormatsParseNumber, ReadsCommaDecimal)
{
    // With a dot for thousands and a comma for the decimal mark, a dot is refused anywhere, so
    // grouped text such as 1.234,5 does not parse.
    const auto f = LocaleFormats::Fixed(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"),
                                        QStringLiteral("."), QStringLiteral(","));
    EXPECT_EQ(f.ParseNumber(QString::fromUtf8(GetParam().pszText)), GetParam().expected);
}

// Blanks around the number are trimmed and a sign is read; any leftover text yields no value.
INSTANTIATE_TEST_SUITE_P(Table, LocaleFormatsParseNumber,
                         ::testing::Values(ParseNumberCase{"1,5", 1.5},
                                           ParseNumberCase{" 1,5 ", 1.5},
                                           ParseNumberCase{"-0,25", -0.25},
                                           ParseNumberCase{"42", 42.0},
                                           ParseNumberCase{"1.5", std::nullopt},
                                           ParseNumberCase{"1.234,5", std::nullopt},
                                           ParseNumberCase{"1,5x", std::nullopt},
                                           ParseNumberCase{"abc", std::nullopt},
                                           ParseNumberCase{"", std::nullopt}));

TEST(LocaleFormatsParseNumberDot, ThousandsSeparatorsAreNotNumbers)
{
    // With Fixed's defaults, a dot reads as the decimal mark, and a comma, even as grouping, makes
    // the text unparsable.
    const auto f = LocaleFormats::Fixed(QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(f.ParseNumber(QStringLiteral("1234.5")), 1234.5);
    EXPECT_EQ(f.ParseNumber(QStringLiteral("1,234")), std::nullopt);
}

// The user's locale only reaches Qt when a process starts, so the test runs
// itself again with the locale set and reads what the child reports.
constexpr char kProbeVar[] = "HV_LOCALE_PROBE";

// Runs this test again in a child with the locale in LC_ALL and LANG and the probe variable set,
// and waits up to 60 s. Returns the fields of the line starting probe|. On a timeout, or without
// such a line, it returns an empty list, which fails the caller's comparison.
QStringList ProbeFormats(const QByteArray& locale)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kProbeVar), QStringLiteral("1"));
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
    QProcess child;
    testing_support::StartCurrentTestAgain(child, env);
    if (!child.waitForFinished(60000))
        return {};
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // MultilineOption lets ^ and $ match at each line, because the child's test-runner output
    // surrounds the probe line.
    const auto match = QRegularExpression(QStringLiteral("^probe\\|(.*)$"), QRegularExpression::MultilineOption)
                           .match(out);
    return match.hasMatch() ? match.captured(1).split(u'|') : QStringList{};
}

TEST(LocaleFormatsSystem, FollowsUserLocaleWithMends)
{
    if (qEnvironmentVariableIsSet(kProbeVar)) {
        // In the child, FromSystem reads the locale the parent set, and the four values are
        // printed between | signs.
        const auto f = LocaleFormats::FromSystem();
        std::printf("probe|%s|%s|%s|%s\n", qPrintable(f.ShortDateFormat()), qPrintable(f.LongTimeFormat()),
                    qPrintable(f.ThousandSeparator()), qPrintable(f.DecimalSeparator()));
        std::fflush(stdout);
        return;
    }
    // The expected formats are the mended ones: four-letter years and no time zone.
    QStringList slUs = ProbeFormats("en_US.UTF-8");
    // Newer locale data puts a narrow no-break space before AM/PM.
    if (slUs.size() > 1)
        slUs[1].replace(QChar(0x202F), u' ');
    EXPECT_EQ(slUs, (QStringList{QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm:ss AP"), QStringLiteral(","),
                                 QStringLiteral(".")}));
    EXPECT_EQ(ProbeFormats("de_DE.UTF-8"),
              (QStringList{QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"), QStringLiteral("."),
                           QStringLiteral(",")}));
}

TEST(LocaleFormatsSystem, MachineFormatsAreMended)
{
    // Runs under whatever locale the machine has, so only the mend rules are checked, not exact
    // formats.
    const auto f = LocaleFormats::FromSystem();
    const QString strDate = f.ShortDateFormat();
    const QString strTime = f.LongTimeFormat();
    ASSERT_FALSE(strDate.isEmpty());
    ASSERT_FALSE(strTime.isEmpty());
    // Quoted literals aside, no year shorter than four letters and no zone.
    static const QRegularExpression quoted(QStringLiteral("'[^']*'"));
    // Quoted literals are removed first, so a word such as 'at' inside a format counts neither as
    // a zone field nor as a year.
    const QString strBareDate = QString(strDate).remove(quoted);
    for (const auto& m : QRegularExpression(QStringLiteral("y+")).globalMatch(strBareDate))
        EXPECT_GE(m.capturedLength(), 4) << strDate;
    EXPECT_FALSE(QString(strTime).remove(quoted).contains(u't')) << strTime;
    EXPECT_FALSE(f.DecimalSeparator().isEmpty());
}

} // namespace

TEST(LocaleFormatsMonthNames, ShortDatesWithMonthNamesReadBack)
{
    // The C locale's short date writes the month's name.
    const auto f = LocaleFormats::Fixed(QStringLiteral("d MMM yyyy"), QStringLiteral("HH:mm:ss"));
    // FormatDate writes the month's abbreviated name.
    EXPECT_EQ(f.FormatDate(QDate(2026, 12, 12)), QStringLiteral("12 Dec 2026"));
    // Month names read in full or abbreviated, in any case and with an optional dot; a month
    // number also reads, while an unknown name or trailing text fails.
    const QPair<const char*, std::optional<QDate>> cases[] = {
        {"12 Dec 2026", QDate(2026, 12, 12)},     {" 1 january 2024 ", QDate(2024, 1, 1)},
        {"7 Mar. 24", QDate(2024, 3, 7)},         {"7 3 2024", QDate(2024, 3, 7)},
        {"7 Mar", QDate(2026, 3, 7)},             {"31 Feb 2024", std::nullopt},
        {"7 Mrz 2024", std::nullopt},             {"7 Mar 2024 x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.ParseDate(QString::fromUtf8(c.first)), c.second) << c.first;
}

namespace {

// Invisible and non-ASCII characters as <U+XXXX>, so a failure shows the marks.
QString Shown(const QString& strText)
{
    // Each UTF-16 unit outside printable ASCII becomes <U+XXXX> in upper-case hex padded to four
    // digits, so a direction mark shows as <U+200F>; a character beyond the basic plane shows as
    // its two surrogate units.
    QString out;
    for (QChar c : strText) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += c;
        else
            out += QStringLiteral("<U+%1>").arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
    }
    return out;
}

bool IsVisibleMark(const QString& strSep)
{
    // True only for a single UTF-16 unit that Qt classes as punctuation or symbol: / and . pass,
    // while a blank, a letter, an empty string or two marks fail.
    return strSep.size() == 1 && (strSep[0].isPunct() || strSep[0].isSymbol());
}

} // namespace

// Every locale Qt knows, with its formats built as start-up builds the user's:
// every day of 2020 to 2027 written in the short date reads back as that day,
// times of day written in the long time read back, and both separators are
// visible marks.
TEST(LocaleFormatsEveryLocale, WhatIsWrittenReadsBack)
{
    // With every filter set to Any, matchingLocales lists each locale Qt has data for.
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    QStringList slNames;
    for (const QLocale& loc : locales)
        slNames << loc.name();
    // Formats with direction marks, literal text or blanks must be among them.
    for (const char* pszName : {"ar_EG", "ar_SA", "bg_BG", "kkj_CM", "ko_KR", "fr_CA", "zh_TW", "C"})
        EXPECT_TRUE(slNames.contains(QLatin1String(pszName))) << pszName;

    std::vector<QDate> days;
    // Every day of the eight years 2020 to 2027, 2922 in all with two leap years; with reference
    // year 2026, their two-digit years fall inside the 1976 to 2075 window.
    for (QDate day(2020, 1, 1); day <= QDate(2027, 12, 31); day = day.addDays(1))
        days.push_back(day);
    // Midnight, half past midnight and noon exercise the 12-hour edges, and 23:59:59 the top of
    // the day.
    const QTime times[] = {QTime(0, 0),   QTime(0, 30, 5),  QTime(9, 5, 9),
                           QTime(12, 0), QTime(13, 5, 9), QTime(23, 59, 59)};

    // One line for the first fault of each kind in each locale.
    QStringList slFaults;
    for (const QLocale& loc : locales) {
        // 2026 fixes both the two-digit window and the year given to year-less text.
        const auto f = LocaleFormats::FromLocale(loc, 2026);
        const QString strWho = loc.name() + u' ' + Shown(f.ShortDateFormat()) + QStringLiteral(" | ") +
                               Shown(f.LongTimeFormat()) + QStringLiteral(": ");
        for (const QDate& day : days) {
            const QString strDate = f.FormatDate(day);
            // Only the first bad day per locale is recorded, so one broken format yields a single
            // line rather than thousands.
            if (f.ParseDate(strDate) != day) {
                slFaults << strWho + Shown(strDate) + QStringLiteral(" is not ") + day.toString(Qt::ISODate);
                break;
            }
        }
        for (const QTime& time : times) {
            const QString strTime = f.FormatTime(time);
            if (f.ParseTime(strTime) != time) {
                slFaults << strWho + Shown(strTime) + QStringLiteral(" is not ") + time.toString(Qt::ISODate);
                break;
            }
            // Each time is also paired with 2027-12-31, including midnight, where the time is left
            // out of the text.
            const QDateTime dt(QDate(2027, 12, 31), time);
            const QString strDateTime = f.FormatDateTime(dt);
            if (f.ParseDateTime(strDateTime) != dt) {
                slFaults << strWho + Shown(strDateTime) + QStringLiteral(" is not ") + dt.toString(Qt::ISODate);
                // This break also ends the plain time checks for the locale, so at most one
                // time-related line is recorded per locale.
                break;
            }
        }
        // A separator that is a blank, a word or empty is reported as a fault of its own.
        if (!IsVisibleMark(f.DateSeparator()) || !IsVisibleMark(f.TimeSeparator()))
            slFaults << strWho + QStringLiteral("separators ") + Shown(f.DateSeparator()) + u' ' +
                            Shown(f.TimeSeparator());
    }
    // Comparing the whole list with an empty one prints every fault in a single failure.
    EXPECT_EQ(slFaults, QStringList());
}

// What some locales write for 7 March 2024 at 13:05:09, read back with the date.
TEST(LocaleFormatsEveryLocale, LocalesWriteTheirOwnWords)
{
    const struct {
        const char* pszLocale;
        const char* pszDate;
        const char* pszTime;
    } cases[] = {
        {"ar_EG", "7\u200F/3\u200F/2024", "1:05:09 \u0645"},
        {"bg_BG", "7.03.2024 \u0433.", "13:05:09 \u0447."},
        {"kkj_CM", "07/03 2024", "13:05:09"},
        {"ko_KR", "2024. 3. 7.", "\uC624\uD6C4 1\uC2DC 5\uBD84 9\uCD08"},
        {"zh_HK", "7/3/2024", "\u4E0B\u5348" "1:05:09"},
        {"eu_ES", "2024/3/7", "13:05:09"},
        {"fr_CA", "2024-03-07", "13 h 05 min 09 s"},
    };
    // Each locale's written date and time are pinned exactly; then date, blank and time must parse
    // back to 7 March 2024, 13:05:09.
    const QDateTime dt(QDate(2024, 3, 7), QTime(13, 5, 9));
    for (const auto& c : cases) {
        const auto f = LocaleFormats::FromLocale(QLocale(QString::fromLatin1(c.pszLocale)), 2026);
        EXPECT_EQ(f.FormatDate(dt.date()), QString::fromUtf8(c.pszDate)) << c.pszLocale;
        EXPECT_EQ(f.FormatTime(dt.time()), QString::fromUtf8(c.pszTime)) << c.pszLocale;
        EXPECT_EQ(f.ParseDateTime(QString::fromUtf8(c.pszDate) + u' ' + QString::fromUtf8(c.pszTime)), dt)
            << c.pszLocale;
    }
}
