// The rolling substitution of the command file.
#include "QtPrinters.h"

#include "untVantaCrypt.h"

#include <gtest/gtest.h>

#include <QSet>

#include <limits>

using vu::TVantaCrypt;

namespace {

// A five-entry alphabet whose last entry, 'e', lies outside the modulus of 4.
TVantaCrypt FiveLetters() { return TVantaCrypt(QList<qint32>{'a', 'b', 'c', 'd', 'e'}); }

} // namespace

TEST(Cipher, FiveLetterTable)
{
    // H is 4: outputs are a to d, offsets move only on letters of the alphabet.
    struct Case {
        QString strPlain;
        qint32 intKey;
        QString strCrypted;
        QString strBack;
    };
    // Each alphabet character goes to entry (index + key + n) mod 4, n counting alphabet
    // characters before it: 'eb' with key 3 gives (4+3+0) mod 4 = 3, 'd', and (1+3+1) mod 4 = 1,
    // 'b'; deciphering 'db' gives 'ab'.
    const Case cases[] = {
        {QString(), 3, QString(), QString()},
        {QStringLiteral("a"), 0, QStringLiteral("a"), QStringLiteral("a")},
        {QStringLiteral("aaaaa"), 0, QStringLiteral("abcda"), QStringLiteral("aaaaa")},
        {QStringLiteral("ab"), 1, QStringLiteral("bd"), QStringLiteral("ab")},
        {QStringLiteral("ab"), 5, QStringLiteral("bd"), QStringLiteral("ab")}, // k and k + H alike
        {QStringLiteral("dd"), 2, QStringLiteral("bc"), QStringLiteral("dd")},
        // The last entry is enciphered like the first and comes back as the first.
        {QStringLiteral("e"), 0, QStringLiteral("a"), QStringLiteral("a")},
        {QStringLiteral("eb"), 3, QStringLiteral("db"), QStringLiteral("ab")},
        // Characters outside the alphabet pass and do not move the offset.
        {QStringLiteral("xa-b"), 1, QStringLiteral("xb-d"), QStringLiteral("xa-b")},
        {QStringLiteral("a\r\nb\u00E9\u20ACc"), 0, QStringLiteral("a\r\nc\u00E9\u20ACa"),
         QStringLiteral("a\r\nb\u00E9\u20ACc")},
        {QStringLiteral("a"), std::numeric_limits<qint32>::max(), QStringLiteral("d"), QStringLiteral("a")},
    };
    const TVantaCrypt crypt = FiveLetters();
    for (const Case& c : cases) {
        // The largest key acts as 3, since 2147483647 mod 4 is 3, so 'a' becomes 'd'.
        const QString strCrypted = crypt.CryptText(c.strPlain, c.intKey);
        EXPECT_EQ(strCrypted, c.strCrypted) << c.strPlain << " key " << c.intKey;
        EXPECT_EQ(crypt.DecryptText(strCrypted, c.intKey), c.strBack) << c.strPlain << " key " << c.intKey;
    }
}

TEST(Cipher, AnotherKeyGivesAnotherTextOfTheSameLength)
{
    const TVantaCrypt crypt(false, false);
    const QString strPlain = QStringLiteral("SOFTWARE_NAME=Hourvane\r\n");
    const QString strCrypted = crypt.CryptText(strPlain, 24);
    // Deciphering with a key one higher moves every alphabet character one entry back, so each
    // letter differs while CR LF, outside the alphabet, stays.
    const QString strWrong = crypt.DecryptText(strCrypted, 25);
    EXPECT_EQ(strWrong.size(), strPlain.size());
    EXPECT_NE(strWrong, strPlain);
    EXPECT_TRUE(strWrong.endsWith(QStringLiteral("\r\n")));
}

TEST(Cipher, AlphabetsOfTheConstructor)
{
    EXPECT_EQ(TVantaCrypt(true, false).Alphabet().size(), 72);
    EXPECT_EQ(TVantaCrypt(true, true).Alphabet().size(), 72);
    EXPECT_EQ(TVantaCrypt(false, true).Alphabet().size(), 39);

    QList<qint32> expected;
    for (qint32 c = 0x20; c <= 0x7E; ++c)
        expected.append(c);
    // The 95 printable ASCII characters, five accented vowels, then the pilcrow as entry 100: 101
    // entries, modulus 100.
    expected += QList<qint32>{0xE0, 0xE8, 0xE9, 0xEC, 0xF2, 0xB6};
    EXPECT_EQ(TVantaCrypt(false, false).Alphabet(), expected);
    EXPECT_EQ(TVantaCrypt(false, false).LastEntry(), QChar(u'\u00B6'));

    // Whatever the two flags choose, entries stay distinct, at or above 0x20, below 0x100 and
    // never DEL.
    for (const TVantaCrypt& crypt : {TVantaCrypt(true, false), TVantaCrypt(false, true), TVantaCrypt(false, false)}) {
        const QList<qint32>& map = crypt.Alphabet();
        EXPECT_EQ(QSet<qint32>(map.cbegin(), map.cend()).size(), map.size()) << "entries are distinct";
        for (qint32 c : map)
            EXPECT_TRUE(c >= 0x20 && c < 0x100 && c != 0x7F) << c;
    }
}

TEST(Cipher, CommandFileAlphabetKnownAnswers)
{
    const TVantaCrypt crypt(false, false);
    // 'H' is entry 40, and (40 + 5 + 0) = 45 gives 'M'; 'e' is entry 69, and (69 + 5 + 1) = 75
    // gives 'k'.
    EXPECT_EQ(crypt.CryptText(QStringLiteral("Hello"), 5), QStringLiteral("Mkstx"));
    // Past "~" come the accented vowels; the pilcrow is skipped by the modulus.
    EXPECT_EQ(crypt.CryptText(QStringLiteral("~~~~~~"), 1), QStringLiteral("\u00E0\u00E8\u00E9\u00EC\u00F2 "));
    EXPECT_EQ(crypt.DecryptText(QStringLiteral("\u00E0\u00E8\u00E9\u00EC\u00F2 "), 1), QStringLiteral("~~~~~~"));
}

TEST(Cipher, CommandFileAlphabetRestoresAllButItsLastEntry)
{
    const TVantaCrypt crypt(false, false);
    QString strAll;
    for (qint32 c : crypt.Alphabet())
        strAll += QChar(char16_t(c));
    // The kept part adds CR, LF, tab, euro and È, which lie outside the alphabet and pass through
    // unchanged.
    const QString strKeep = strAll.chopped(1) + QStringLiteral("\r\n\t\u20AC\u00C8");
    // Entry 100 enciphers as entry 0 for every key, 100 and 101 included, so the pilcrow never
    // appears in the output and comes back as a space.
    for (qint32 key : {0, 1, 99, 100, 101, 250, 4097, std::numeric_limits<qint32>::max()}) {
        const QString strCrypted = crypt.CryptText(strKeep + strAll, key);
        EXPECT_FALSE(strCrypted.contains(crypt.LastEntry())) << key;
        EXPECT_EQ(crypt.DecryptText(strCrypted, key), strKeep + strAll.chopped(1) + u' ') << key;
    }
}
