/*
 * Converts between bytes and QString for Windows-1252, UTF-8 and UTF-16 text. DecodeText and
 * TextMarkOf choose the encoding from a byte-order mark. Without a mark, DecodeNarrow tries strict
 * UTF-8 and falls back to Windows-1252, while EncodeNarrow always writes UTF-8. EncodeForMark and
 * AppendLeadIn produce bytes in the encoding a given mark names, so bytes added after existing
 * data can match it. SplitTextLines breaks decoded text on CR, LF or CRLF.
 */
#include "platform/TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace platform {
namespace {

// 0x80..0x9F of Windows-1252; the rest of the code page equals Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString DecodeCp1252(const QByteArray& bytes)
{
    // Each byte becomes exactly one UTF-16 unit, so the string is sized to the byte count up front
    // and filled through a raw pointer.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (char ch : bytes) {
        // Only 0x80..0x9F go through the table: 0x80 becomes U+20AC, while 0xE9 stays U+00E9 as in
        // Latin-1.
        const quint8 b = quint8(ch);
        *p++ = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

QByteArray EncodeCp1252(const QString& str)
{
    QByteArray out;
    out.reserve(str.size());
    for (qsizetype i = 0; i < str.size(); ++i) {
        const char16_t ch = str[i].unicode();
        // ASCII and 0xA0..0xFF keep their value as the byte; code points 0x80..0x9F still go
        // through the table, where U+0081 sits at index 1 and so gives byte 0x81.
        if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
            out += char(ch);
            continue;
        }
        const char16_t* const pEnd = kCp1252High + 32;
        // The index in the table is the byte's distance from 0x80: U+2026 at index 5 gives byte
        // 0x85.
        const char16_t* const pHit = std::find(kCp1252High, pEnd, ch);
        if (pHit != pEnd) {
            out += char(0x80 + (pHit - kCp1252High));
            continue;
        }
        // One "?" for each character, also for one written as a surrogate pair.
        if (QChar::isHighSurrogate(ch) && i + 1 < str.size() && str[i + 1].isLowSurrogate())
            ++i;
        // A lone surrogate also gives one '?', so every character still yields exactly one byte.
        out += '?';
    }
    return out;
}

bool IsValidUtf8(const QByteArray& bytes)
{
    // A stateless decoder judges the bytes on their own, carrying nothing into a later call, so
    // hasError covers the whole input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString str = decoder.decode(bytes);
    Q_UNUSED(str);
    return !decoder.hasError();
}

QString DecodeNarrow(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString str = decoder.decode(bytes);
    // Any invalid sequence sends the whole text to Windows-1252, which maps every byte to a
    // character and so never fails.
    return decoder.hasError() ? DecodeCp1252(bytes) : str;
}

QByteArray EncodeNarrow(const QString& str)
{
    return str.toUtf8();
}

QString DecodeText(const QByteArray& bytes)
{
    // The three-byte mark is dropped; invalid sequences after it are replaced rather than falling
    // back to Windows-1252.
    if (bytes.startsWith(kUtf8Bom))
        return QString::fromUtf8(bytes.mid(3));
    // FF FE means little-endian and FE FF big-endian UTF-16; the two-byte mark is cut off before
    // decoding.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    return DecodeNarrow(bytes);
}

TextMark TextMarkOf(QByteArrayView head)
{
    if (head.startsWith(QByteArrayView(kUtf8Bom)))
        return TextMark::Utf8;
    if (head.startsWith("\xFF\xFE"))
        return TextMark::Utf16Le;
    if (head.startsWith("\xFE\xFF"))
        return TextMark::Utf16Be;
    return TextMark::None;
}

// The mark's length in bytes, so callers can skip it; 0 without a mark.
qsizetype TextMarkSize(TextMark mark)
{
    switch (mark) {
    case TextMark::Utf8:
        return 3;
    case TextMark::Utf16Le:
    case TextMark::Utf16Be:
        return 2;
    case TextMark::None:
        break;
    }
    return 0;
}

QByteArray EncodeForMark(const QString& str, TextMark mark)
{
    switch (mark) {
    case TextMark::Utf16Le:
    case TextMark::Utf16Be: {
        QStringEncoder encoder(mark == TextMark::Utf16Le ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
        return encoder.encode(str);
    }
    case TextMark::Utf8:
        return str.toUtf8();
    case TextMark::None:
        break;
    }
    // Without a mark, text is written as UTF-8, the same as EncodeNarrow.
    return EncodeNarrow(str);
}

QByteArray AppendLeadIn(QByteArrayView tail, qint64 intData, TextMark mark)
{
    // Empty data needs no line break before what follows.
    if (intData <= 0)
        return {};
    const bool fUtf16 = mark == TextMark::Utf16Le || mark == TextMark::Utf16Be;
    QByteArray lead;
    QByteArray last;
    if (!fUtf16) {
        last = tail.last(std::min<qsizetype>(tail.size(), 1)).toByteArray();
    } else if (intData % 2 != 0) {
        lead = QByteArray(1, '\0');
        last = tail.last(std::min<qsizetype>(tail.size(), 1)).toByteArray() + lead;
    } else {
        last = tail.last(std::min<qsizetype>(tail.size(), 2)).toByteArray();
    }
    // Data already ending in CR or LF needs only the padding; otherwise CRLF in the mark's
    // encoding follows. Example: UTF-8 data ending in "abc" gives "\r\n".
    if (last == EncodeForMark(QStringLiteral("\n"), mark) || last == EncodeForMark(QStringLiteral("\r"), mark))
        return lead;
    return lead + EncodeForMark(QStringLiteral("\r\n"), mark);
}

QStringList SplitTextLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        lines.append(text.mid(start, i - start).toString());
        // CRLF counts as one break, while a lone CR or LF each ends a line: "a\r\n\nb" gives "a",
        // "", "b".
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = ++i;
    }
    // A trailing break adds no empty line, so "a\n" gives just "a", and empty text gives an empty
    // list.
    if (start < text.size())
        lines.append(text.mid(start).toString());
    return lines;
}

} // namespace platform
