// One local version against the server's: every part a whole number of any length.
#include "QtPrinters.h"

#include "untVersionCompare.h"

#include <gtest/gtest.h>

using namespace vu;

namespace {

// The sign reads local against server: "<" means the server holds a newer version, ">" means the
// local one is newer.
const QString kNewer = QStringLiteral("<");
const QString kOlder = QStringLiteral(">");
const QString kSame = QStringLiteral("=");

} // namespace

// SplitVersionParts always returns exactly four trimmed parts. Missing parts become empty strings,
// and parts past the fourth are dropped.
TEST(VersionCompare, SplitIntoFourTrimmedParts)
{
    const QPair<QString, QStringList> cases[] = {
        {QStringLiteral("1.2.3.4"), {"1", "2", "3", "4"}}, {QStringLiteral(" 1 . 2\t.3. 4 "), {"1", "2", "3", "4"}},
        {QStringLiteral("1.2"), {"1", "2", "", ""}},       {QStringLiteral("1.2.3.4.5.6"), {"1", "2", "3", "4"}},
        {QStringLiteral("..."), {"", "", "", ""}},         {QString(), {"", "", "", ""}},
        {QStringLiteral(".7"), {"", "7", "", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitVersionParts(c.first), c.second) << c.first;
}

// CompareVersionDigits takes the server part first, then the local one. It writes the sign and
// returns true only when the server part is larger. Parts compare by numeric value at any length,
// so "10" beats "9" and "976" is below "1000", where a text comparison would say the opposite.
TEST(VersionCompare, LowerPartsCompareAsNumbers)
{
    struct Case {
        const char* local;
        const char* server;
        QString sign;
        bool fNewer;
    };
    const Case cases[] = {
        {"5", "5", kSame, false},
        {"5", "6", kNewer, true},
        {"6", "5", kOlder, false},
        {"10", "9", kOlder, false}, // ten is more than nine
        {"9", "10", kNewer, true},
        {"10", "100", kNewer, true},
        {"100", "10", kOlder, false},
        {"", "3", kNewer, true},
        {"3", "", kOlder, false}, // an empty part is 0
        {"01", "1", kSame, false}, // leading zeros do not count
        {"976", "1000", kNewer, true},
        {"0", "", kSame, false},
        {"", "000", kSame, false},
        {"", "", kSame, false},
        {"007", "8", kNewer, true},
        // Beyond any machine integer.
        {"18446744073709551616", "18446744073709551615", kOlder, false},
        {"99999999999999999999999", "100000000000000000000000", kNewer, true},
        {"0000000000000000000000000000001", "2", kNewer, true},
    };
    for (const Case& c : cases) {
        // The sign starts as "?", so each case proves that the call wrote a sign.
        QString strSign = QStringLiteral("?");
        EXPECT_EQ(CompareVersionDigits(QString::fromLatin1(c.server), QString::fromLatin1(c.local), strSign), c.fNewer)
            << c.local << " / " << c.server;
        EXPECT_EQ(strSign, c.sign) << c.local << " / " << c.server;
    }
}

// A lower part accepts only the ASCII digits 0 to 9. A sign, an inner space, a letter or a digit
// from another script throws TVersionError, quoting the whole bad part.
TEST(VersionCompare, ALowerPartWithANonDigitThrows)
{
    struct Case {
        QString strServer;
        QString strLocal;
        QString strBad;
    };
    const Case cases[] = {
        {QStringLiteral("1a"), QStringLiteral("1"), QStringLiteral("1a")},
        {QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("x")},
        {QStringLiteral("-1"), QStringLiteral("1"), QStringLiteral("-1")},
        {QStringLiteral("2"), QStringLiteral("+1"), QStringLiteral("+1")},
        {QStringLiteral("1 2"), QStringLiteral("1"), QStringLiteral("1 2")},
        {QStringLiteral("\u0661"), QStringLiteral("1"), QStringLiteral("\u0661")}, // an Arabic-Indic one
        {QStringLiteral("1"), QStringLiteral("\uFF11"), QStringLiteral("\uFF11")}, // a full-width one
    };
    for (const Case& c : cases) {
        // The sign starts as "<" and must be "=" afterwards, so the call resets it even when it
        // throws.
        QString strSign = QStringLiteral("<");
        try {
            CompareVersionDigits(c.strServer, c.strLocal, strSign);
            ADD_FAILURE() << "no error for " << c.strServer << " / " << c.strLocal;
        } catch (const TVersionError& e) {
            EXPECT_EQ(e.Descr(), u'\'' + c.strBad + QStringLiteral("' non è una parte di versione valida"));
        }
        EXPECT_EQ(strSign, kSame);
    }
}

namespace {

// fMajorChanged marks a newer server version with a larger first part. fOnlyLowParts marks a newer
// server version whose first two parts match the local ones. fUnknown marks rows where one side
// offers nothing to compare.
struct VersionCase {
    const char* local;
    const char* server;
    QString sign;
    bool fNewer;
    bool fMajorChanged;
    bool fOnlyLowParts;
    bool fUnknown;
};

const VersionCase kVersionCases[] = {
    {"1.2.3.4", "1.2.3.4", kSame, false, false, false, false},
    {"1.2.3.4", "2.0.0.0", kNewer, true, true, false, false},
    {"2.0.0.0", "1.9.9.9", kOlder, false, false, false, false},
    {"1.2.3.4", "1.3.0.0", kNewer, true, false, false, false},
    {"1.2.3.4", "1.2.4.0", kNewer, true, false, true, false},
    {"1.2.3.4", "1.2.3.5", kNewer, true, false, true, false},
    {"1.10.0.0", "1.9.0.0", kOlder, false, false, false, false}, // installed is newer: no downgrade
    {"1.9.0.0", "1.10.0.0", kNewer, true, false, false, false},
    {"10.0.0.0", "9.0.0.0", kOlder, false, false, false, false},
    {"1.2", "1.2.0.1", kNewer, true, false, true, false},
    {"1.2.3.4", "1.2", kOlder, false, false, false, false}, // 1.2 is 1.2.0.0
    {"1.2.3.4.5", "1.2.3.4.6", kSame, false, false, false, false},
    {"???", "1.0.0.0", kSame, false, false, false, true},
    {"1.0.0.0", "[sconosciuta]", kSame, false, false, false, true},
    {"...", "1.0.0.0", kSame, false, false, false, true}, // a module without version information
    // Numbers of any length.
    {"2.1.0.976", "2.1.0.1000", kNewer, true, false, true, false},
    {"1.10.5.0", "1.100.0.0", kNewer, true, false, false, false},
    {"2.1.0.1000", "2.1.0.976", kOlder, false, false, false, false},
    {"1.2", "1.2.0.0", kSame, false, false, false, false},
    {"1.2.0.0", "1.2", kSame, false, false, false, false},
    {"1", "1...", kSame, false, false, false, false},
    {"01.02.03.04", "1.2.3.4", kSame, false, false, false, false},
    {"1.2.3.4", "1.2.3.4.9", kSame, false, false, false, false},
    {"1.2.3.4.x", "1.2.3.5", kNewer, true, false, true, false}, // a fifth part is never read
    {" 1 . 2 . 3 . 4 ", "1.2.3.5", kNewer, true, false, true, false},
    {"9223372036854775807.0.0.0", "9223372036854775808.0.0.0", kNewer, true, true, false, false},
    {"99999999999999999999.0", "100000000000000000000.0", kNewer, true, true, false, false},
    // The major keeps its sign.
    {"-1.0.0.0", "0.0.0.0", kNewer, true, true, false, false},
    {"-2.0", "-3.0", kOlder, false, false, false, false},
    {"+2.0.0.0", "2.0.0.1", kNewer, true, false, true, false},
    {"-0.5", "0.5", kSame, false, false, false, false},
    // Nothing to compare on one side.
    {"1.0.0.0", "???", kSame, false, false, false, true},
    {"[sconosciuta]", "1.0", kSame, false, false, false, true},
    {"", "1.0.0.0", kSame, false, false, false, true},
    {"1.0.0.0", "", kSame, false, false, false, true},
    {" ", "1.0.0.0", kSame, false, false, false, true},
    {".1.2.3", "1.1.2.3", kSame, false, false, false, true},
    {"1.0.0.0", "...", kSame, false, false, false, true},
    {"[sconosciuta].1", "1.0", kSame, false, false, false, true},
};

} // namespace

// With the suite flag on, every row must compare without error and give exactly the sign and flags
// listed.
TEST(VersionCompare, VerdictSignAndFlagsOfASuiteRow)
{
    for (const VersionCase& c : kVersionCases) {
        const TVersionVerdict v = CompareVersions(QString::fromUtf8(c.local), QString::fromUtf8(c.server), true);
        SCOPED_TRACE(std::string(c.local) + " / " + c.server);
        EXPECT_EQ(v.strSign, c.sign);
        EXPECT_EQ(v.fNewer, c.fNewer);
        EXPECT_EQ(v.fMajorChanged, c.fMajorChanged);
        EXPECT_EQ(v.fOnlyLowParts, c.fOnlyLowParts);
        EXPECT_EQ(v.fUnknown, c.fUnknown);
        EXPECT_FALSE(v.fError) << v.strErrDescr;
        EXPECT_EQ(v.strErrDescr, QString());
    }
}

// The same rows with the flag off keep their sign, fNewer and fUnknown, while fMajorChanged and
// fOnlyLowParts stay false.
TEST(VersionCompare, AnOrdinaryRowNeverSetsTheSuiteFlags)
{
    for (const VersionCase& c : kVersionCases) {
        const TVersionVerdict v = CompareVersions(QString::fromUtf8(c.local), QString::fromUtf8(c.server), false);
        SCOPED_TRACE(std::string(c.local) + " / " + c.server);
        EXPECT_EQ(v.strSign, c.sign);
        EXPECT_EQ(v.fNewer, c.fNewer);
        EXPECT_FALSE(v.fMajorChanged);
        EXPECT_FALSE(v.fOnlyLowParts);
        EXPECT_EQ(v.fUnknown, c.fUnknown);
    }
}

TEST(VersionCompare, APartThatIsNoNumberIsAnError)
{
    struct Case {
        const char* local;
        const char* server;
        QString strErr;
    };
    const Case cases[] = {
        {"abc", "1.0", QStringLiteral("'abc' non è un valore intero valido")},
        {"1.0", "v2.0", QStringLiteral("'v2' non è un valore intero valido")},
        {"-.1", "1.0", QStringLiteral("'-' non è un valore intero valido")},
        {"1 0.0", "1.0", QStringLiteral("'1 0' non è un valore intero valido")},
        {"0x10.0", "1.0", QStringLiteral("'0x10' non è un valore intero valido")},
        {"1.-1", "1.0", QStringLiteral("'-1' non è una parte di versione valida")},
        {"1.0.0.0 beta", "1.0.0.1", QStringLiteral("'0 beta' non è una parte di versione valida")},
        // Every part is read, also one after the part that decides.
        {"1.2.x.4", "1.3.0.0", QStringLiteral("'x' non è una parte di versione valida")},
        {"1.0.0.0", "2.0.0.y", QStringLiteral("'y' non è una parte di versione valida")},
        {"1.\u0662", "1.3", QStringLiteral("'\u0662' non è una parte di versione valida")},
    };
    for (const Case& c : cases) {
        const TVersionVerdict v = CompareVersions(QString::fromUtf8(c.local), QString::fromUtf8(c.server), true);
        SCOPED_TRACE(std::string(c.local) + " / " + c.server);
        EXPECT_TRUE(v.fError);
        EXPECT_EQ(v.strErrDescr, c.strErr);
        EXPECT_FALSE(v.fNewer);
        EXPECT_EQ(v.strSign, kSame);
        EXPECT_FALSE(v.fUnknown);
        EXPECT_FALSE(v.fMajorChanged);
        EXPECT_FALSE(v.fOnlyLowParts);
    }
    EXPECT_EQ(QString(kComparePhrase),
              QStringLiteral("durante il confronto tra la versione locale e quella del server"));
}
