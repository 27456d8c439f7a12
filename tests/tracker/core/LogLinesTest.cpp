// The compact line store: its reader's line breaks and encodings.
#include "QtPrinters.h"

#include "untLogLines.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

QStringList ReadAll(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    const auto lines = TLogLines::Read(buffer);
    EXPECT_TRUE(lines);
    QStringList out;
    for (qsizetype i = 0; lines && i < lines->Count(); ++i)
        out << lines->Line(i);
    return out;
}

} // namespace

TEST(LogLines, Utf8Validity)
{
    const QPair<QByteArray, bool> cases[] = {
        {"plain ascii text long enough for words", true},
        {"a\xC2\xA4" "b\xC2\xA4", true},
        {"\xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"\xC0\xA4", false},                 // overlong
        {"\xC2", false},                     // cut short
        {"x\xA4", false},                    // Windows-1252 separator
        {"\xED\xA0\x80", false},             // a surrogate
        {"\xF4\x90\x80\x80", false},         // beyond U+10FFFF
        {"\xE0\x80\xAF", false},             // overlong three bytes
        {"abcdefgh\xE9ijklmnop", false},     // Windows-1252 after a full word
    };
    for (const auto& c : cases)
        EXPECT_EQ(logtext::IsValidUtf8(c.first), c.second) << c.first.toHex().toStdString();
}

TEST(LogLines, LineBreaks)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r\r\nc", {"a", "b", "", "c"}},
        {"\r\n\r\n", {"", ""}},
        {"", {}},
        {"\xEF\xBB\xBF" "x\r\n", {"x"}},
        {"caf\xE9\r\nok\xC2\xA4", {QStringLiteral("caf\u00e9"), QStringLiteral("ok\u00a4")}},
        {QByteArray("\xFE\xFF\0a\0\r\0\n\0b", 10), {"a", "b"}},
        // CR alone ends every line.
        {"a\rb\rc", {"a", "b", "c"}},
        {"a\r\rb\r", {"a", "", "b"}},
        {QByteArray("\xFF\xFE" "a\0\r\0b\0\r\0", 10), {"a", "b"}},
        // UTF-16 of odd length: the last half character is completed with a zero byte, as an append completes it.
        {QByteArray("\xFF\xFE" "a\0\r\0\n\0b", 9), {"a", "b"}},
        {QByteArray("\xFE\xFF" "\0a\0\r\0\n\x01", 9), {"a", QStringLiteral("\u0100")}},
        {QByteArray("\xFF\xFE" "a", 3), {"a"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.bytes.toHex().toStdString();
}

TEST(LogLines, BreaksAndLinesAcrossReadsAndBlocks)
{
    // The reader takes 4 MB at a time and stores 8 MB blocks.
    constexpr qsizetype kRead = 4 * 1024 * 1024;
    QByteArray bytes(kRead - 1, 'a');
    bytes += "\r\nb\r"; // the CR LF and the CR fall on either side of a read
    bytes += QByteArray(kRead - bytes.size() % kRead - 1, 'c') + "\r\n";
    const QByteArray big(9 * 1024 * 1024, 'd');
    bytes += big + "\r\ne";
    const QStringList lines = ReadAll(bytes);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0].size(), kRead - 1);
    EXPECT_EQ(lines[1], QStringLiteral("b"));
    EXPECT_TRUE(lines[2].startsWith(u'c'));
    EXPECT_EQ(lines[3].size(), big.size());
    EXPECT_EQ(lines[4], QStringLiteral("e"));
}

TEST(LogLines, AppendAndFieldSeparators)
{
    TLogLines lines;
    lines.Append(QStringLiteral("x\u00a4y"));
    lines.AppendUtf8("");
    EXPECT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.Line(0), QStringLiteral("x\u00a4y"));
    EXPECT_TRUE(lines.Line(1).isEmpty());
    const QByteArray line = "\xC2\xA4" "ab\xA4\xC2\xA4";
    EXPECT_EQ(logtext::FindFieldSeparator(line, 0), 0);
    EXPECT_EQ(logtext::FindFieldSeparator(line, 1), 5);
    EXPECT_EQ(logtext::FindFieldSeparator(line, 6), -1);
}

TEST(LogLines, CrOnlyLinesAcrossReads)
{
    // Lines ended by CR alone over several 4 MB reads; empty lines, CR after
    // CR, lie around the end of the first read.
    constexpr qsizetype kRead = 4 * 1024 * 1024;
    QByteArray bytes;
    QStringList expected;
    auto addLine = [&](const QByteArray& line) {
        bytes += line + '\r';
        expected << QString::fromUtf8(line);
    };
    int i = 0;
    while (bytes.size() < kRead - 100)
        addLine("line " + QByteArray::number(i++) + " \xC2\xA4 caption");
    addLine(QByteArray(kRead - 5 - bytes.size(), 'x'));
    for (int j = 0; j < 8; ++j)
        addLine(QByteArray());
    while (bytes.size() < 9 * 1024 * 1024)
        addLine("line " + QByteArray::number(i++) + " \xC2\xA4 caption");
    EXPECT_EQ(ReadAll(bytes), expected);
}

TEST(LogLines, Utf16AcrossReads)
{
    // A line of surrogate pairs longer than a 4 MB read: after the mark and
    // "a", a read ends on half a unit right behind a high surrogate.
    QString strLong = QStringLiteral("a");
    for (int i = 0; i < 1'100'000; ++i)
        strLong += QStringLiteral("\U0001F600");
    const QString strText = strLong + QStringLiteral("\r\nb\rc\u00a4\r\n");
    for (bool fLittleEndian : {true, false}) {
        QByteArray bytes = fLittleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (QChar ch : strText) {
            const char low = char(ch.unicode() & 0xFF);
            const char high = char(ch.unicode() >> 8);
            bytes.append(fLittleEndian ? low : high);
            bytes.append(fLittleEndian ? high : low);
        }
        EXPECT_EQ(ReadAll(bytes), (QStringList{strLong, "b", QStringLiteral("c\u00a4")})) << fLittleEndian;
    }
}
