// The command file's checksum: MD5's steps on words that are never cut to 32
// bits, fed with half of each block of the text.
#include "QtPrinters.h"

#include "untMD5Crypt.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cstring>

namespace {

// The stream the checksum digests, built from its closed form: the consumed
// text bytes, the pad bytes (some from the "0123" tail) and the bit count.
QByteArray DigestedStream(const QString& str)
{
    QByteArray b;
    for (QChar c : str) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    const qsizetype L = str.size();
    QByteArray m;
    for (qsizetype k = 0; k < L; ++k)
        m.append(b[k + 64 * (k / 64)]);
    const QByteArray pad = QByteArray(1, '\x80') + QByteArray(63, '\0') +
                           QByteArray("0\0"
                                      "1\0"
                                      "2\0"
                                      "3\0",
                                      8);
    const qsizetype r = L % 64;
    if (r <= 55) {
        m += pad.left(56 - r);
    } else {
        m += pad.left(64 - r);
        m += pad.mid(2 * (64 - r), 56);
    }
    char bits[8];
    qToLittleEndian(quint64(L) * 8, bits);
    m.append(bits, 8);
    return m;
}

QString ReferenceDigest(const QString& str)
{
    const QByteArray stream = DigestedStream(str);
    EXPECT_EQ(stream.size() % 64, 0);
    quint64 state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    for (qsizetype at = 0; at + 64 <= stream.size(); at += 64)
        vu::MD5Transform(state,
                         std::span<const quint8, 64>(reinterpret_cast<const quint8*>(stream.constData()) + at, 64));
    QByteArray out(16, '\0');
    for (int k = 0; k < 4; ++k)
        qToLittleEndian(quint32(state[k]), out.data() + 4 * k);
    return QString::fromLatin1(out.toHex());
}

} // namespace

TEST(Digest, WorkedExamples)
{
    const QPair<QString, QString> cases[] = {
        {QString(), QStringLiteral("e4c23762ed2823a27e62a64b95c024e7")},
        {QStringLiteral("abc"), QStringLiteral("a8a8a62a859acfbc2e53c6b122d27d49")},
        {QString(56, u'a'), QStringLiteral("ac384a98c3b3a53d86c579480c8dd2f2")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vu::MD5String(c.first), c.second) << c.first.size();
}

TEST(Digest, FollowsItsClosedFormForEveryPadRule)
{
    // 55, 56, 59, 60 and 63 characters end the text in each pad rule; several
    // blocks and characters above 255 show which bytes are consumed.
    QString strText;
    for (int i = 0; i < 200; ++i)
        strText += QChar(char16_t(i % 3 == 0 ? 0x0100 + i * 37 : 0x20 + (i * 7) % 90));
    for (qsizetype n = 0; n <= strText.size(); ++n)
        EXPECT_EQ(vu::MD5String(strText.left(n)), ReferenceDigest(strText.left(n))) << n;
}

TEST(Digest, TextsThatDifferOnlyWhereNothingIsConsumedDigestAlike)
{
    QString strGroup;
    for (int i = 0; i < 64; ++i)
        strGroup += QChar(char16_t('A' + i % 26));
    QString strGroup33 = strGroup;
    strGroup33[32] = u'#';
    QString strGroup32 = strGroup;
    strGroup32[31] = u'#';
    const QString str70 = strGroup + QStringLiteral("uvwxyz");
    QString str70Tail = str70;
    str70Tail[67] = u'!';
    QString str70Middle = str70;
    str70Middle[40] = u'!';

    struct Case {
        QString strA, strB;
        bool fAlike;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), QStringLiteral("abd"), true},
        {QStringLiteral("abc"), QStringLiteral("bbc"), false},
        {strGroup, strGroup33, true}, // character 33 of a group is never consumed
        {strGroup, strGroup32, false},
        {str70, str70Tail, true}, // of the final six characters only three count
        {str70, str70Middle, true},
        {QStringLiteral("x\u0162y"), QStringLiteral("xbz"),
         true}, // the last consumed character gives its low byte only
        {QStringLiteral("\u0161b"), QStringLiteral("ab"), false}, // inside, the high byte counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(vu::MD5String(c.strA) == vu::MD5String(c.strB), c.fAlike) << c.strA << " / " << c.strB;
}

TEST(Digest, ResultIsLowerCaseHexAndTheContextIsCleared)
{
    vu::TMD5Context ctx;
    vu::MD5Init(ctx);
    const QByteArray bytes("a\0b\0c\0", 6);
    vu::MD5Update(ctx, std::span(reinterpret_cast<const quint8*>(bytes.constData()), 6), 3);
    quint8 digest[16];
    vu::MD5Final(ctx, digest);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(digest), 16).toHex(),
              QByteArray("a8a8a62a859acfbc2e53c6b122d27d49"));
    vu::TMD5Context zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&ctx, &zero, sizeof ctx), 0);
}
