/*
 * Compares a local version with the server's part by part. VersionParts cuts each text into four
 * trimmed views. ReadMajor reads the first part as a signed whole number, and LowerPart checks the
 * others as plain digit strings. CompareMagnitudes orders digit strings by length and then by
 * text, so no part is ever converted to a number that could overflow. CompareVersions checks all
 * eight parts, then decides at the first part that differs and turns any thrown TVersionError into
 * an error verdict.
 */
#include "untVersionCompare.h"

#include <array>

namespace vu {
namespace {

const QString kErrNotInteger = QStringLiteral("'%1' non è un valore intero valido");
const QString kErrNotPart = QStringLiteral("'%1' non è una parte di versione valida");

constexpr int kParts = 4;

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool AllDigits(QStringView str)
{
    for (const QChar c : str)
        if (!IsAsciiDigit(c))
            return false;
    return true;
}

QStringView WithoutLeadingZeros(QStringView digits)
{
    qsizetype i = 0;
    while (i < digits.size() && digits[i] == u'0')
        ++i;
    return digits.mid(i);
}

// Two numbers of any length, as digits without leading zeros: -1, 0 or 1.
int CompareMagnitudes(QStringView a, QStringView b)
{
    // Leading zeros are already gone, so the longer string is the greater number: "1000" against
    // "976" gives 1 before any digit is looked at.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QStringView LowerPart(QStringView part)
{
    if (!AllDigits(part))
        throw TVersionError(kErrNotPart.arg(part));
    // An empty part passes AllDigits and becomes an empty view, which compares as 0.
    return WithoutLeadingZeros(part);
}

// The major part: a whole number with an optional sign, of any length.
struct TMajor {
    bool fNegative = false;
    QStringView digits;
};

TMajor ReadMajor(QStringView part)
{
    QStringView digits = part;
    bool fNegative = false;
    if (!digits.isEmpty() && (digits[0] == u'+' || digits[0] == u'-')) {
        fNegative = digits[0] == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty() || !AllDigits(digits))
        throw TVersionError(kErrNotInteger.arg(part));
    digits = WithoutLeadingZeros(digits);
    // All zeros leave the digits empty and the sign is dropped, so "-0" equals "0".
    return {fNegative && !digits.isEmpty(), digits};
}

// Two parts after the major, as numbers: -1, 0 or 1.
int CompareLowerParts(QStringView server, QStringView local)
{
    const QStringView serverDigits = LowerPart(server);
    return CompareMagnitudes(serverDigits, LowerPart(local));
}

using TParts = std::array<QStringView, kParts>;

TParts VersionParts(QStringView version)
{
    TParts parts;
    for (int i = 0; i < kParts; ++i) {
        const qsizetype dot = version.indexOf(u'.');
        // When no dot is left, the rest is this part and the loop stops, so the later parts stay
        // empty views; text after a fourth dot is dropped.
        parts[i] = TrimView(dot < 0 ? version : version.left(dot));
        if (dot < 0)
            break;
        version = version.mid(dot + 1);
    }
    return parts;
}

int CompareMajors(const TMajor& a, const TMajor& b)
{
    // A negative major is below any other; between two negatives the magnitude order is reversed,
    // so -3 is below -2.
    if (a.fNegative != b.fNegative)
        return a.fNegative ? -1 : 1;
    const int c = CompareMagnitudes(a.digits, b.digits);
    return a.fNegative ? -c : c;
}

} // namespace

TVersionError::TVersionError(const QString& strDescr) : std::runtime_error(strDescr.toStdString()), m_strDescr(strDescr)
{
}

QStringView TrimView(QStringView str)
{
    while (!str.isEmpty() && str.front().unicode() <= 0x20)
        str = str.mid(1);
    while (!str.isEmpty() && str.back().unicode() <= 0x20)
        str.chop(1);
    return str;
}

QStringList SplitVersionParts(const QString& strVersion)
{
    QStringList slParts;
    for (const QStringView part : VersionParts(strVersion))
        slParts.append(part.toString());
    return slParts;
}

bool CompareVersionDigits(const QString& strServerPart, const QString& strLocalPart, QString& strSign)
{
    // The sign is set to "=" first, so if the comparison throws, strSign is "=" when the exception
    // reaches the caller.
    strSign = kSignEqual;
    const int c = CompareLowerParts(strServerPart, strLocalPart);
    if (c > 0)
        strSign = kSignServerNewer;
    else if (c < 0)
        strSign = kSignLocalNewer;
    return c > 0;
}

TVersionVerdict CompareVersions(const QString& strLocal, const QString& strServer, bool fIsSuite)
{
    TVersionVerdict verdict;
    // The placeholder texts are matched whole, before any parsing.
    if (strLocal == kVersionMissing || strLocal == kVersionUnknown || strServer == kVersionMissing ||
        strServer == kVersionUnknown) {
        verdict.fUnknown = true;
        return verdict;
    }
    try {
        const TParts local = VersionParts(strLocal);
        const TParts server = VersionParts(strServer);
        // A module file without version information gives "...": nothing to compare.
        if (local[0].isEmpty() || server[0].isEmpty() || local[0] == kVersionUnknown || server[0] == kVersionUnknown) {
            verdict.fUnknown = true;
            return verdict;
        }
        const TMajor localMajor = ReadMajor(local[0]);
        const TMajor serverMajor = ReadMajor(server[0]);
        // Every part is checked, not only those that decide: a malformed
        // version is never trusted either way.
        for (int i = 1; i < kParts; ++i) {
            LowerPart(local[i]);
            LowerPart(server[i]);
        }

        // Counted from 1: the major is 1, the minor 2, release 3 and build 4; 0 means all parts
        // are equal.
        int intDecidingPart = 0;
        const int c = CompareMajors(serverMajor, localMajor);
        if (c != 0) {
            verdict.fNewer = c > 0;
            verdict.strSign = c > 0 ? kSignServerNewer : kSignLocalNewer;
            intDecidingPart = 1;
        } else {
            for (int i = 1; i < kParts && intDecidingPart == 0; ++i) {
                const int cPart = CompareLowerParts(server[i], local[i]);
                if (cPart != 0) {
                    verdict.fNewer = cPart > 0;
                    verdict.strSign = cPart > 0 ? kSignServerNewer : kSignLocalNewer;
                    intDecidingPart = i + 1;
                }
            }
        }
        if (verdict.fNewer && fIsSuite) {
            verdict.fMajorChanged = intDecidingPart == 1;
            verdict.fOnlyLowParts = intDecidingPart >= 3;
        }
    } catch (const TVersionError& e) {
        // A fresh verdict means nothing set before the throw survives.
        verdict = TVersionVerdict();
        verdict.fError = true;
        verdict.strErrDescr = e.Descr();
    } catch (const std::exception& e) {
        verdict = TVersionVerdict();
        verdict.fError = true;
        // Any other standard exception is reported the same way, with its what() text decoded from
        // the local 8-bit encoding.
        verdict.strErrDescr = QString::fromLocal8Bit(e.what());
    }
    return verdict;
}

} // namespace vu
