// The writer of command files, and its round trips through the reader.
#include "Fixtures.h"
#include "QtPrinters.h"

#include "untCommandFile.h"
#include "untCommandFileWriter.h"
#include "untMD5Crypt.h"
#include "untTextLines.h"
#include "untVantaCrypt.h"

#include <gtest/gtest.h>

using namespace vu;

// The writer puts an MD5_SIGNATURE line first, then the plain lines, then a fixed ID_SIGNATURE
// line, and enciphers the joined text. The expected bytes are rebuilt from those same steps and
// must match byte for byte.
TEST(CommandFileWriter, BytesOfAFile)
{
    // The second value holds a character above ASCII, so the expected text must encode it the same
    // way the writer does.
    const QStringList slPlain = {QStringLiteral("SOFTWARE_NAME=Hourvane"), QStringLiteral("SERVER_NAME=là")};
    const TCommandFileBytes made = WriteCommandFile(slPlain);
    ASSERT_TRUE(made.Ok()) << made.strError;

    // The digest covers the three lines after it, each ended by CRLF, and the ID_SIGNATURE line is
    // part of what is signed.
    const QStringList slSigned = {
        QStringLiteral("MD5_SIGNATURE=") +
            MD5String(QStringLiteral(
                "SOFTWARE_NAME=Hourvane\r\nSERVER_NAME=là\r\nID_SIGNATURE=ID40612-QARNELWOPZZ-K71M\r\n")),
        QStringLiteral("SOFTWARE_NAME=Hourvane"),
        QStringLiteral("SERVER_NAME=là"),
        QStringLiteral("ID_SIGNATURE=ID40612-QARNELWOPZZ-K71M"),
    };
    const QString strText = ListText(slSigned);
    // The output starts with the three UTF-8 byte-order-mark bytes. The cipher is given the
    // character count of the text, not its byte count.
    const QByteArray expected =
        QByteArray("\xEF\xBB\xBF") + TVantaCrypt(false, false).CryptText(strText, qint32(strText.size())).toUtf8();
    EXPECT_EQ(made.bytes, expected);
    // There are four lines, so four CRLF pairs stay readable after encipherment while the text of
    // the lines, checked below, does not.
    EXPECT_EQ(made.bytes.count("\r\n"), 4);
    EXPECT_FALSE(made.bytes.contains('\0'));
    EXPECT_FALSE(made.bytes.contains("SOFTWARE_NAME"));
}

// Each list is written and then read back. The reader must accept it and return the lines that
// SignedLines expects for that input.
TEST(CommandFileWriter, RoundTrips)
{
    // The cases are an empty list, a single empty line, sample lines, characters outside the BMP
    // with a tab, a line of blanks, a value holding "==", a 300-character line, and a path with
    // "@" in it.
    const QList<QStringList> cases = {
        {},
        {QString()},
        vu_test::SampleLines(QStringLiteral("/opt/hv")),
        {QStringLiteral("SOFTWARE_NAME=\u20AC \u4E2D \U0001F600 tab\there"), QStringLiteral("  "),
         QStringLiteral("VERSIGN_DEF_FILE_URL=https://h/v.def?x=1&y==2")},
        {QString(300, u'~') + QStringLiteral("\u00E0\u00E8\u00E9\u00EC\u00F2")},
        // A lone "@" is no mark.
        {QStringLiteral("MODULE=a|/home/me@host/hv/Hourvane|u|False")},
    };
    const TCommandFile reader(QStringLiteral("VantaUpdater"));
    for (const QStringList& slPlain : cases) {
        const TCommandFileBytes made = WriteCommandFile(slPlain);
        ASSERT_TRUE(made.Ok()) << made.strError;
        const TCommandFileResult result = reader.VerifyBytes(made.bytes);
        EXPECT_EQ(result.outcome, TCommandFileOutcome::Accepted) << slPlain.join(u'|');
        EXPECT_EQ(result.slLines, vu_test::SignedLines(slPlain));
    }
    // The URL is everything after the first "=", so the "==" inside the query survives.
    const TCommandFileResult result =
        reader.VerifyBytes(WriteCommandFile({QStringLiteral("VERSIGN_DEF_FILE_URL=https://h/v.def?x=1&y==2")}).bytes);
    EXPECT_EQ(result.strDefFileUrl, QStringLiteral("https://h/v.def?x=1&y==2"));
}

// A refused input gives Ok() false, an exact message with the 1-based line number, and no bytes at
// all.
TEST(CommandFileWriter, Refusals)
{
    const QPair<QStringList, QString> cases[] = {
        {{QStringLiteral("SOFTWARE_NAME=a\u00B6b")},
         QStringLiteral("line 1: the character \"\u00B6\" cannot be enciphered")},
        {{QStringLiteral("A=1"), QStringLiteral("SERVER_NAME=a\rb")},
         QStringLiteral("line 2: a value holds a line break (CR or LF)")},
        {{QStringLiteral("SERVER_NAME=a\nb")}, QStringLiteral("line 1: a value holds a line break (CR or LF)")},
        {{QStringLiteral("SERVER_NAME=a") + QChar(u'\0')}, QStringLiteral("line 1: a value holds a NUL character")},
        {{QStringLiteral("MODULE=a|/p|u|s\u00EC")},
         QStringLiteral("line 1: the fourth field of MODULE is not a Boolean: \"s\u00EC\"")},
        {{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("MODULEX=a|/p|u")},
         QStringLiteral("line 3: the fourth field of MODULE is not a Boolean: \"\"")},
        // The updater would never find these modules.
        {{QStringLiteral("MODULE=Hourvane|@HOURVANE_PATH@|https://h/s|False")},
         QStringLiteral("line 1: the program path of MODULE still holds the mark \"@HOURVANE_PATH@\"")},
        {{QStringLiteral("A=1"), QStringLiteral("MODULE=a|/opt/hv/@VANTAUPDATER_PATH@|u|False")},
         QStringLiteral("line 2: the program path of MODULE still holds the mark \"@VANTAUPDATER_PATH@\"")},
        {{QStringLiteral("MODULE=a|build/tracker/Hourvane|u|False")},
         QStringLiteral("line 1: the program path of MODULE is not absolute: \"build/tracker/Hourvane\"")},
        {{QStringLiteral("MODULE=a||u|False")},
         QStringLiteral("line 1: the program path of MODULE is not absolute: \"\"")},
        {{QStringLiteral("MD5_SIGNATURE=0")},
         QStringLiteral("line 1: MD5_SIGNATURE and ID_SIGNATURE lines are added by the writer")},
        {{QStringLiteral("ID_SIGNATURE=x")},
         QStringLiteral("line 1: MD5_SIGNATURE and ID_SIGNATURE lines are added by the writer")},
    };
    for (const auto& c : cases) {
        const TCommandFileBytes made = WriteCommandFile(c.first);
        EXPECT_FALSE(made.Ok());
        EXPECT_EQ(made.strError, c.second);
        EXPECT_TRUE(made.bytes.isEmpty());
    }
}

// Text is split only at LF. A CR just before an LF is dropped, while a lone CR stays inside the
// line. A final LF adds no empty line, so "\n" gives one empty line and empty text gives none.
TEST(CommandFileWriter, PlainLinesSplitAtLineFeedsOnly)
{
    const QPair<QString, QStringList> cases[] = {
        {QString(), {}},
        {QStringLiteral("a"), {QStringLiteral("a")}},
        {QStringLiteral("a\r\nb\n"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\rb\n\n"), {QStringLiteral("a\rb"), QString()}},
        {QStringLiteral("\n"), {QString()}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitPlainLines(c.first), c.second) << c.first;
}
