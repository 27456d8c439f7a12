#include "untVantaCrypt.h"

#include <algorithm>
#include <stdexcept>

namespace vu {
namespace {

void AppendRange(QList<qint32>& dynMap, qint32 intFirst, qint32 intLast)
{
    for (qint32 c = intFirst; c <= intLast; ++c)
        dynMap.append(c);
}

void AppendChars(QList<qint32>& dynMap, QStringView chars)
{
    for (QChar c : chars)
        dynMap.append(c.unicode());
}

// 72 entries: digits, letters and ten signs. Nothing uses it.
QList<qint32> EasyAlphabet()
{
    QList<qint32> dynMap;
    AppendRange(dynMap, '0', '9');
    AppendRange(dynMap, 'A', 'Z');
    AppendRange(dynMap, 'a', 'z');
    AppendChars(dynMap, u" .,;:-_!?@");
    return dynMap;
}

// 39 entries: capitals, digits, blank, full stop and hyphen. Nothing uses it.
QList<qint32> EasyPlusAlphabet()
{
    QList<qint32> dynMap;
    AppendRange(dynMap, 'A', 'Z');
    AppendRange(dynMap, '0', '9');
    AppendChars(dynMap, u" .-");
    return dynMap;
}

// 101 entries, the command file's: printable ASCII, the accented vowels of
// Italian and last the pilcrow, which no enciphered character can become.
QList<qint32> CommandFileAlphabet()
{
    QList<qint32> dynMap;
    AppendRange(dynMap, 0x20, 0x7E);
    AppendChars(dynMap, u"\u00E0\u00E8\u00E9\u00EC\u00F2\u00B6");
    return dynMap;
}

} // namespace

TVantaCrypt::TVantaCrypt(bool fUseEasyArray, bool fUseEasyPlusArray)
    : dynAlfaAsciiMap(fUseEasyArray       ? EasyAlphabet()
                      : fUseEasyPlusArray ? EasyPlusAlphabet()
                                          : CommandFileAlphabet())
{
}

TVantaCrypt::TVantaCrypt(QList<qint32> dynAlphabet) : dynAlfaAsciiMap(std::move(dynAlphabet))
{
    if (dynAlfaAsciiMap.size() < 2)
        throw std::invalid_argument("an alphabet needs at least two entries");
}

QString TVantaCrypt::CryptText(const QString& strText, qint32 intCKey) const
{
    return TransformText(strText, intCKey, false);
}

QString TVantaCrypt::DecryptText(const QString& strCryptedText, qint32 intCKey) const
{
    const qint64 intHigh = dynAlfaAsciiMap.size() - 1;
    return TransformText(strCryptedText, intHigh - qint64(intCKey) % intHigh, true);
}

QString TVantaCrypt::TransformText(const QString& strText, qint64 intStart, bool fDecrypt) const
{
    // The modulus is the highest index, not the entry count, so the last entry
    // is never produced. 64-bit offsets keep large keys from overflowing.
    const qint64 intHigh = dynAlfaAsciiMap.size() - 1;
    qint64 n = intStart;
    QString strResult;
    strResult.reserve(strText.size());
    for (QChar c : strText) {
        const auto it = std::find(dynAlfaAsciiMap.cbegin(), dynAlfaAsciiMap.cend(), qint32(c.unicode()));
        if (it == dynAlfaAsciiMap.cend()) {
            strResult += c;
            continue;
        }
        const qint64 i = it - dynAlfaAsciiMap.cbegin();
        qint64 j = (n + i) % intHigh;
        if (j < 0) // only a negative key, outside the domain, gets here
            j += intHigh;
        strResult += QChar(char16_t(dynAlfaAsciiMap[j]));
        if (!fDecrypt) {
            n = (n + 1) % intHigh;
        } else if (--n < 0) {
            n = intHigh - 1;
        }
    }
    return strResult;
}

} // namespace vu
