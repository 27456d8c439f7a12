// Files read as a string list loads them.
#include "QtPrinters.h"

#include "untTextLines.h"

#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

// Each pair is a text and the lines it must give. CR, LF and CR LF each end one line, a final
// break adds no empty line, and both LF CR and CR CR LF count as two breaks.
TEST(TextLines, SplitAtEveryKindOfBreak)
{
    const QPair<QString, QStringList> cases[] = {
        {QString(), {}},
        {QStringLiteral("a"), {QStringLiteral("a")}},
        {QStringLiteral("a\r\n"), {QStringLiteral("a")}},
        {QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\nb\rc\r\nd"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
        {QStringLiteral("\r\n\r\n"), {QString(), QString()}},
        {QStringLiteral("a\n\rb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}}, // LF CR is two breaks
        {QStringLiteral("a\r\r\nb\r"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::SplitTextLines(c.first), c.second) << c.first;
    // ListText ends every line with CR LF, the last one included, and an empty list gives an empty
    // string.
    EXPECT_EQ(vu::ListText({QStringLiteral("a"), QString(), QStringLiteral("b")}), QStringLiteral("a\r\n\r\nb\r\n"));
    EXPECT_EQ(vu::ListText({}), QString());
}

// A leading mark chooses the decoding; without one, bytes that form valid UTF-8 are read as UTF-8,
// and any others as windows-1252 (0x80 and 0x9F become U+20AC and U+0178). The text stops at the
// first NUL, also when it is a two-byte unit. A mark alone, or no bytes, gives an empty string.
TEST(TextLines, DecodeByMarkElseUtf8Else1252AndStopAtNul)
{
    const QString strText = QStringLiteral("Perch\u00E9 \u00B6\r\nx");
    const QPair<QByteArray, QString> cases[] = {
        {QByteArray("\xEF\xBB\xBF") + strText.toUtf8(), strText},
        {strText.toUtf8(), strText},
        {QByteArray("Perch\xE9 \xB6\r\nx"), strText},
        {QByteArray("\x80\x9F"), QStringLiteral("\u20AC\u0178")},
        {QByteArray("\xFF\xFE"
                    "a\0\xE9\0",
                    6),
         QStringLiteral("a\u00E9")},
        {QByteArray("\xFE\xFF\0a\0\xE9", 6), QStringLiteral("a\u00E9")},
        {QByteArray("ab\0cd", 5), QStringLiteral("ab")},
        {QByteArray("\xFF\xFE"
                    "a\0\0\0b\0",
                    8),
         QStringLiteral("a")},
        {QByteArray("\xEF\xBB\xBF"), QString()},
        {QByteArray(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vu::DecodeListText(c.first), c.second) << c.first.toHex().toStdString();
}

// Trim strips leading and trailing blanks and control characters such as tab, 0x01, CR and LF. It
// keeps U+00A0 at either end and keeps inner spaces, and a text of blanks alone becomes empty.
TEST(TextLines, TrimRemovesControlsAndBlanksOnly)
{
    EXPECT_EQ(vu::Trim(QStringLiteral(" \t\x01 a b \r\n")), QStringLiteral("a b"));
    EXPECT_EQ(vu::Trim(QStringLiteral("\u00A0a\u00A0")), QStringLiteral("\u00A0a\u00A0"));
    EXPECT_EQ(vu::Trim(QStringLiteral(" \t ")), QString());
}
