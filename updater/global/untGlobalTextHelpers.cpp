// The updater's own text helpers: searches, random texts, address parts,
// Italian tax identifiers and number checks.
#include "untGlobal.h"

#include "platform/TextEncoding.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vu {

namespace {

// The random text's characters. Drawing 0 counts as 1, so the first comes
// twice as often and the last (þ) never.
const QString kRandomAlphabet = QStringLiteral(
    "aAbBcCdDeEfFgGhHiIjJkKlLmMnNoOpPqQrRsStTuUvVxXyYwWzZ0123456789"
    "èéòçàùì\u00A0½¿©«Èï_ÏÉåñâ°»~¢öêÑþ");

const QString kRegistryRootKeys[] = {
    QStringLiteral("HKEY_CLASSES_ROOT"), QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("HKEY_CURRENT_USER"),
    QStringLiteral("HKEY_USERS"),        QStringLiteral("HKEY_CURRENT_CONFIG"),
};

// The check character of the fiscal code: what each character from "0" to "Z"
// counts at an odd and at an even position. ":" to "@" count 0.
constexpr char16_t kCFFirst = u'0';
constexpr char16_t kCFLast = u'Z';
// Indexed by the character minus "0", so entry 17 is "A"; CheckCF uses this table at indexes 0, 2,
// 4 and so on, which are positions 1, 3, 5 counting from 1.
constexpr quint8 kCFOdd[kCFLast - kCFFirst + 1] = {
    1, 0,  5,  7,  9,  13, 15, 17, 19, 21,                              // 0-9
    0, 0,  0,  0,  0,  0,  0,                                           // : to @
    1, 0,  5,  7,  9,  13, 15, 17, 19, 21, 2,  4,  18, 20, 11, 3, 6, 8, // A-R
    12, 14, 16, 10, 22, 25, 24, 23,                                     // S-Z
};
constexpr quint8 kCFEven[kCFLast - kCFFirst + 1] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,                              // 0-9
    0,  0,  0,  0,  0,  0,  0,                                          // : to @
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, // A-Q
    17, 18, 19, 20, 21, 22, 23, 24, 25,                                 // R-Z
};
// Both tables must cover the 43 codes from "0" to "Z" that CheckCF indexes into.
static_assert(std::size(kCFOdd) == 43 && std::size(kCFEven) == 43);

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

// Finds strToFind in strFullStr byte by byte and returns its 1-based position, or 0 when it is
// absent; intStartPos is 1-based too. Searching "ab" in "xab" from 1: i starts at 0, byte 1
// matches the first byte, the rest compares equal, so the result is 2.
qint32 TGlobal::SmartPos(QByteArray strToFind, QByteArray strFullStr, qint32 intStartPos)
{
    return Guarded(
        [&] {
            return QStringLiteral(
                       "durante la ricerca intelligente della sottostringa a partire dalla posizione passata nella "
                       "stringa ") +
                   txt::Quoted(platform::DecodeNarrow(strFullStr));
        },
        [] { return 0; },
        [&] {
            // A start before the first byte finds nothing, as one beyond the last place would.
            const qsizetype n = strToFind.size();
            if (n == 0 || strFullStr.isEmpty() || intStartPos < 1)
                return 0;
            const char chFirst = strToFind[0];
            // i + n never passes the size, so the inner comparison cannot read beyond the last
            // byte. A start past the last possible place runs no loop and gives 0.
            for (qsizetype i = intStartPos - 1; i + n <= strFullStr.size(); ++i) {
                if (strFullStr[i] != chFirst)
                    continue;
                qsizetype k = 1;
                while (k < n && strFullStr[i + k] == strToFind[k])
                    ++k;
                if (k == n)
                    return qint32(i + 1);
            }
            return 0;
        });
}

// The needle is turned into narrow bytes first, so the returned position counts bytes of
// strFullStr, not characters.
qint32 TGlobal::SmartPos(QString strToFind, QByteArray strFullStr, qint32 intStartPos)
{
    return SmartPos(platform::EncodeNarrow(strToFind), strFullStr, intStartPos);
}

// Returns the trimmed text between the first strBegin at or after intStartFrom and the next
// strEnd, with 1-based positions; intResultPosEnd gets the end marker's position. For "a[bc]d"
// with "[" and "]", the begin is 2 and the end, searched from 3, is at 5. The text then starts at
// 3 with length 2, giving "bc" and 5.
QString TGlobal::GetStrBetween(qint32& intResultPosEnd, QString strMain, QString strBegin, QString strEnd,
                               qint32 intStartFrom)
{
    return Guarded([] { return QStringLiteral("durante la ricerca sella sottostringa compresa tra due stringhe"); },
                   [&] {
                       intResultPosEnd = 0;
                       return QString();
                   },
                   [&] {
                       // Reset first, so the not-found return below leaves 0 behind.
                       intResultPosEnd = 0;
                       const qint32 intBegin = StrPosInStr(strBegin, strMain, intStartFrom <= 0 ? 1 : intStartFrom);
                       // The end marker is looked for after the begin marker, so that
                       // one mark can open and close ("...").
                       qint32 intEnd = intBegin == 0
                                           ? 0
                                           : StrPosInStr(strEnd, strMain, intBegin + qint32(strBegin.size()));
                       // A blank end marker means up to the end of strMain: size + 1 is one past
                       // the last 1-based position, so the length below reaches the last
                       // character.
                       if (txt::Trim(strEnd).isEmpty())
                           intEnd = qint32(strMain.size()) + 1;
                       if (intBegin <= 0 || intEnd <= 0)
                           return QString();
                       intResultPosEnd = intEnd;
                       const qint32 intFrom = intBegin + qint32(strBegin.size());
                       const qint32 intLength = intEnd - intFrom;
                       // intFrom is 1-based while mid counts from 0. Adjacent markers give length
                       // 0 and an empty result, though intResultPosEnd is still set.
                       return intLength <= 0 ? QString() : txt::Trim(strMain.mid(intFrom - 1, intLength));
                   });
}

// Compares only the first strSub.size() characters: an empty strSub always matches, and a text
// shorter than strSub never does. Without case sensitivity, both sides pass through
// txt::AsciiUpper before the comparison.
bool TGlobal::BeginsWith(QString strText, QString strSub, bool fCaseSensitive)
{
    return Guarded([] { return QStringLiteral("durante la ricerca della sottostringa iniziale"); },
                   [] { return false; },
                   [&] {
                       const QString strStart = strText.left(strSub.size());
                       return fCaseSensitive ? strStart == strSub
                                             : txt::AsciiUpper(strStart) == txt::AsciiUpper(strSub);
                   });
}

// Builds intMaxLength characters, each drawn from kRandomAlphabet; zero or a negative length gives
// an empty string. The fallback lambda returns strResult by reference, so it holds whatever had
// been appended so far.
QString TGlobal::GetRandomString(qint32 intMaxLength)
{
    QString strResult;
    return Guarded(
        [&] {
            return QStringLiteral("durante la creazione di una stringa casuale di lunghezza ") +
                   QString::number(intMaxLength);
        },
        [&] { return strResult; },
        [&] {
            // Seeded once for the whole run: two calls in one clock tick still differ.
            QRandomGenerator& rng = *QRandomGenerator::global();
            for (qint32 i = 0; i < intMaxLength; ++i) {
                // bounded(90) yields 0 to 89, so the index r - 1 runs from 0 to 88.
                const int r = std::max(1, int(rng.bounded(90)));
                strResult += kRandomAlphabet[r - 1];
            }
            return strResult;
        });
}

// Each of the five root names is replaced in turn through ReplaceString, with its own uppercase
// spelling as the replacement.
QString TGlobal::UpperCaseRegistryRootKey(QString strText)
{
    for (const QString& strKey : kRegistryRootKeys)
        strText = ReplaceString(strText, strKey, strKey);
    return strText;
}

QString TGlobal::RemoveCommandBeginEndTags(QString strCommand)
{
    // The opening "|%" is removed before the closing "%|": "a|%x%|" becomes "ax%|" and then "ax".
    return ReplaceString(ReplaceString(strCommand, QStringLiteral("|%"), QString()), QStringLiteral("%|"), QString());
}

QString TGlobal::GetServerNameFromUrl(QString strUrl)
{
    QString strResult = strUrl;
    return Guarded(
        [&] {
            return QStringLiteral("durante la ricerca del nome del server a partire dall'url ") + txt::Quoted(strUrl);
        },
        [&] { return strResult; },
        [&] {
            strResult = ReplaceString(strUrl, QStringLiteral("http://"), QString());
            const qsizetype slash = strResult.indexOf(u'/');
            if (slash >= 0)
                strResult.truncate(slash);
            return strResult;
        });
}

QString TGlobal::GetFileNameFromURL(QString strURL)
{
    QString strResult = strURL;
    return Guarded(
        [&] {
            return QStringLiteral("durante la ricerca del nome del file a partire dall'url ") + txt::Quoted(strResult);
        },
        [&] { return strResult; },
        [&] {
            // Encoded slashes count as separators: "dir%2ff.zip" becomes "dir/f.zip" and then
            // "f.zip".
            strResult = ReplaceString(strURL, QStringLiteral("%2f"), QStringLiteral("/"));
            // An address without "/" is a file name of its own.
            strResult = strResult.mid(strResult.lastIndexOf(u'/') + 1);
            return strResult;
        });
}

// --- identifiers and numbers ---

bool TGlobal::CheckPIVA(QString strToCheck)
{
    return Guarded([] { return QStringLiteral("durante il controllo di correttezza della partita iva"); },
                   [] { return false; },
                   [&] {
                       // Exactly 11 ASCII digits are required. The first ten make a weighted sum,
                       // and the eleventh must equal the check digit.
                       if (strToCheck.size() != 11 || !std::all_of(strToCheck.begin(), strToCheck.end(), IsAsciiDigit))
                           return false;
                       int intSum = 0;
                       for (int i = 0; i < 10; ++i) {
                           const int d = strToCheck[i].unicode() - u'0';
                           // Positions count from 1: the even ones are doubled, as the sum of their digits.
                           intSum += (i % 2 == 0) ? d : (2 * d) / 10 + (2 * d) % 10;
                       }
                       // The check digit tops the sum up to a multiple of ten: a sum of 23 gives
                       // 7, and a sum of 30 gives 0. A doubled 7 contributes 1 + 4 = 5 to the sum.
                       const int intCheck = intSum % 10 == 0 ? 0 : 10 - intSum % 10;
                       return strToCheck[10].unicode() - u'0' == intCheck;
                   });
}

bool TGlobal::CheckCF(QString strToCheck)
{
    return Guarded([] { return QStringLiteral("durante il controllo di correttezza del codice fiscale"); },
                   [] { return false; },
                   [&] {
                       // The first fifteen characters are summed through the tables, and the
                       // sixteenth is the check letter.
                       if (strToCheck.size() != 16)
                           return false;
                       int intSum = 0;
                       for (int i = 0; i < 15; ++i) {
                           const char16_t c = strToCheck[i].unicode();
                           // A character the tables do not count makes no fiscal code.
                           if (c < kCFFirst || c > kCFLast)
                               return false;
                           // An even index is an odd position: index 0 is position 1 and uses
                           // kCFOdd.
                           intSum += (i % 2 == 0) ? kCFOdd[c - kCFFirst] : kCFEven[c - kCFFirst];
                       }
                       // The sum modulo 26 picks the letter, so a sum of 27 leaves 1 and asks for
                       // "B". Lowercase input fails, since its codes lie beyond "Z".
                       return strToCheck[15] == QChar(char16_t(u'A' + intSum % 26));
                   });
}

// Each flag that is set runs its own check and overwrites fResult and the message tail, so with
// several flags the last one decides; with none the result stays false. A blank string returns
// false without showing any box.
bool TGlobal::CheckNumVal(QString strVal, bool fInteger, bool fCurrency, bool fFloat, bool fShowMsg)
{
    bool fResult = false;
    return Guarded(
        [] {
            return QStringLiteral(
                "durante il controllo di correttezza del valore di una stringa rappresentante un numero");
        },
        [&] { return fResult; },
        [&] {
            if (txt::Trim(strVal).isEmpty())
                return false;
            QString strTail;
            if (fInteger) {
                // toInt in base 10 fails on decimals, separators and values outside the 32-bit
                // range.
                strVal.toInt(&fResult, 10);
                strTail = QStringLiteral(" non contiene un valore numero intero corretto.");
            }
            if (fCurrency) {
                // Currency holds four decimals in a 64-bit integer.
                constexpr double kCurrencyMax = 922337203685477.5807;
                const auto value = Formats().ParseNumber(strVal);
                fResult = value && std::abs(*value) <= kCurrencyMax;
                strTail = QStringLiteral(" non contiene un valore di valuta corretto.");
            }
            if (fFloat) {
                const auto value = Formats().ParseNumber(strVal);
                fResult = value && std::isfinite(*value);
                strTail = QStringLiteral(" non contiene un valore numero in virgola mobile corretto.");
            }
            if (fShowMsg && !fResult)
                QVMsgBox(AppWindow(), QStringLiteral("La stringa ") + txt::Quoted(strVal) + strTail, QString(),
                         QString(), QVMB_ICON_WARNING, QVMB_BTN_OK);
            return fResult;
        });
}

} // namespace vu
