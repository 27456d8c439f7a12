/*
 * Checks the platform text codecs. DecodeCp1252 and EncodeCp1252 map single bytes to and from
 * Windows-1252 characters. DecodeNarrow keeps input that is valid UTF-8 and otherwise reads every
 * byte as Windows-1252. DecodeText lets a byte order mark choose UTF-8 or UTF-16 in either byte
 * order, else falls back to the narrow rule. EncodeNarrow writes UTF-8.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include "platform/TextEncoding.h"

using namespace platform;

namespace {

// Windows-1252 for 0x80..0x9F; the five unassigned bytes map to the C1 controls
// of the same number, as Windows' own converter does.
constexpr struct {
    quint8 byte;
    char16_t ch;
} kCp1252Table[] = {
    {0x80, u'\u20AC'}, {0x81, u'\u0081'}, {0x82, u'\u201A'}, {0x83, u'\u0192'}, {0x84, u'\u201E'},
    {0x85, u'\u2026'}, {0x86, u'\u2020'}, {0x87, u'\u2021'}, {0x88, u'\u02C6'}, {0x89, u'\u2030'},
    {0x8A, u'\u0160'}, {0x8B, u'\u2039'}, {0x8C, u'\u0152'}, {0x8D, u'\u008D'}, {0x8E, u'\u017D'},
    {0x8F, u'\u008F'}, {0x90, u'\u0090'}, {0x91, u'\u2018'}, {0x92, u'\u2019'}, {0x93, u'\u201C'},
    {0x94, u'\u201D'}, {0x95, u'\u2022'}, {0x96, u'\u2013'}, {0x97, u'\u2014'}, {0x98, u'\u02DC'},
    {0x99, u'\u2122'}, {0x9A, u'\u0161'}, {0x9B, u'\u203A'}, {0x9C, u'\u0153'}, {0x9D, u'\u009D'},
    {0x9E, u'\u017E'}, {0x9F, u'\u0178'},
};

// Each byte from 0x80 to 0x9F must become exactly one character, the one its entry names; ASSERT
// stops on a wrong length before str[0] is read.
TEST(TextEncodingCp1252, HighControlRangeFollowsWindowsTable)
{
    for (const auto& entry : kCp1252Table) {
        const QString str = DecodeCp1252(QByteArray(1, char(entry.byte)));
        ASSERT_EQ(str.size(), 1);
        EXPECT_EQ(str[0].unicode(), entry.ch) << "byte 0x" << std::hex << int(entry.byte);
    }
}

TEST(TextEncodingCp1252, RestEqualsLatin1)
{
    // The other 224 byte values must decode to the character whose code point equals the byte.
    for (int b = 0; b < 256; ++b) {
        if (b >= 0x80 && b < 0xA0)
            continue;
        const QString str = DecodeCp1252(QByteArray(1, char(b)));
        ASSERT_EQ(str.size(), 1);
        EXPECT_EQ(str[0].unicode(), b) << "byte 0x" << std::hex << b;
    }
}

TEST(TextEncodingCp1252, MixedTextKeepsOrder)
{
    // The explicit length 10 keeps the NUL and the byte after it, which a plain literal would
    // drop, so the expected side appends both as QChar.
    EXPECT_EQ(DecodeCp1252(QByteArray("caf\xE9 \x80 5\x00\xFF", 10)),
              QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC 5") + QChar(0) + QChar(0xFF));
    EXPECT_EQ(DecodeCp1252(QByteArray()), QString());
}

TEST(TextEncodingCp1252, EncodeIsTheInverseOfDecode)
{
    // All 256 bytes must survive decode then encode, the five unassigned ones too, since their C1
    // controls encode back to the same byte.
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, char(b));
        EXPECT_EQ(EncodeCp1252(DecodeCp1252(byte)), byte) << "byte 0x" << std::hex << b;
    }
}

TEST(TextEncodingCp1252, EncodeWritesAQuestionMarkForEachCharacterOutside)
{
    // Mapped characters get their byte, each other character one '?'; below, the surrogate pair
    // counts as one character, so five characters give five bytes.
    EXPECT_EQ(EncodeCp1252(QString::fromUtf8("Ind\xC3\xB9 \xE2\x82\xAC")), QByteArray("Ind\xF9 \x80"));
    // U+0101, U+4E2D, and U+1F600 written as a surrogate pair.
    EXPECT_EQ(EncodeCp1252(QString::fromUtf8("a\xC4\x81\xE4\xB8\xAD\xF0\x9F\x98\x80z")), QByteArray("a???z"));
    EXPECT_EQ(EncodeCp1252(QString()), QByteArray());
}

struct DecodeCase {
    const char* pszName;
    QByteArray bytes;
    const char* pszExpectedUtf8;
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.pszName; }
};

class TextEncodingNarrow : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TextEncodingNarrow, Decodes)
{
    EXPECT_EQ(DecodeNarrow(GetParam().bytes), QString::fromUtf8(GetParam().pszExpectedUtf8));
}

// Input that is wholly valid UTF-8 is kept; otherwise each expected string is every byte's
// Windows-1252 character in UTF-8, so cut, overlong or surrogate sequences come out one character
// per byte.
INSTANTIATE_TEST_SUITE_P(
    Table, TextEncodingNarrow,
    ::testing::Values(
        DecodeCase{"ascii", "Hourvane 1.0", "Hourvane 1.0"},
        DecodeCase{"empty", "", ""},
        DecodeCase{"valid UTF-8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        DecodeCase{"field separator U+00A4", "a\xC2\xA4" "b", "a\xC2\xA4" "b"},
        DecodeCase{"Latin-1 byte", "caf\xE9", "caf\xC3\xA9"},
        DecodeCase{"cp1252 quotes", "\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        DecodeCase{"cp1252 field separator", "a\xA4" "b", "a\xC2\xA4" "b"},
        // One bad byte makes the whole text Windows-1252, also the valid UTF-8 before it.
        DecodeCase{"valid then invalid", "\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9"},
        DecodeCase{"cut sequence at the end", "abc\xE2\x82", "abc\xC3\xA2\xE2\x80\x9A"},
        DecodeCase{"overlong", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        DecodeCase{"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}));

class TextEncodingText : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TextEncodingText, DecodesByByteOrderMark)
{
    EXPECT_EQ(DecodeText(GetParam().bytes), QString::fromUtf8(GetParam().pszExpectedUtf8));
}

// A full BOM picks the decoding and is dropped, so a BOM alone gives an empty string; UTF-16
// inputs pass lengths because they hold NULs. Without a full BOM the narrow rule applies.
INSTANTIATE_TEST_SUITE_P(
    Table, TextEncodingText,
    ::testing::Values(
        DecodeCase{"UTF-8 BOM", "\xEF\xBB\xBF" "caf\xC3\xA9", "caf\xC3\xA9"},
        DecodeCase{"UTF-8 BOM only", "\xEF\xBB\xBF", ""},
        DecodeCase{"UTF-16 LE", QByteArray("\xFF\xFE" "c\0a\0f\0\xE9\0\xAC\x20", 12), "caf\xC3\xA9\xE2\x82\xAC"},
        DecodeCase{"UTF-16 LE surrogate pair", QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
        DecodeCase{"UTF-16 LE BOM only", "\xFF\xFE", ""},
        DecodeCase{"UTF-16 BE", QByteArray("\xFE\xFF\0c\0a\0f\0\xE9\x20\xAC", 12), "caf\xC3\xA9\xE2\x82\xAC"},
        DecodeCase{"UTF-16 LE CR LF", QByteArray("\xFF\xFE" "a\0\r\0\n\0", 8), "a\r\n"},
        DecodeCase{"no BOM, UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},
        DecodeCase{"no BOM, cp1252", "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
        DecodeCase{"0xFF without BOM", "\xFF" "abc", "\xC3\xBF" "abc"},
        DecodeCase{"half a UTF-8 BOM", "\xEF\xBB" "a", "\xC3\xAF\xC2\xBB" "a"}));

TEST(TextEncodingNarrowWrite, WritesUtf8)
{
    const QString str = QString::fromUtf8("caf\xC3\xA9 \xC2\xA4 \xE2\x82\xAC");
    EXPECT_EQ(EncodeNarrow(str), QByteArray("caf\xC3\xA9 \xC2\xA4 \xE2\x82\xAC"));
    // EncodeNarrow's output is valid UTF-8, so DecodeNarrow takes the UTF-8 path and returns the
    // same string.
    EXPECT_EQ(DecodeNarrow(EncodeNarrow(str)), str);
}

} // namespace
