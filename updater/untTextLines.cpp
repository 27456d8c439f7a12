/*
 * Converts between raw bytes, single text blocks and lists of lines: decoding, splitting on any
 * line break, joining with CRLF, and trimming control characters as well as spaces.
 */
#include "untTextLines.h"

#include "platform/TextEncoding.h"

namespace vu {

QString DecodeListText(const QByteArray& bytes)
{
    QString strText = platform::DecodeText(bytes);
    const qsizetype nul = strText.indexOf(QChar(u'\0'));
    // Anything from the first NUL character onward is dropped.
    if (nul >= 0)
        strText.truncate(nul);
    return strText;
}

// CR, LF and CRLF each end a line. "a\r\nb\n" gives ["a","b"], and "a\n\nb" gives ["a","","b"].
QStringList SplitTextLines(QStringView text)
{
    QStringList slLines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            ++i;
            continue;
        }
        slLines.append(text.mid(start, i - start).toString());
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = ++i;
    }
    // Text after the last break becomes a line, but a trailing break adds no empty line.
    if (start < text.size())
        slLines.append(text.mid(start).toString());
    return slLines;
}

QString ListText(const QStringList& slLines)
{
    QString strText;
    // Every line, the last included, is followed by kCrLf; an empty list gives an empty string.
    for (const QString& strLine : slLines)
        strText += strLine + kCrLf;
    return strText;
}

QString Trim(const QString& str)
{
    qsizetype first = 0;
    qsizetype last = str.size();
    // Every character with a code of 0x20 or lower counts as blank, so tabs, NULs and other
    // control characters are trimmed too.
    while (first < last && str[first].unicode() <= 0x20)
        ++first;
    while (last > first && str[last - 1].unicode() <= 0x20)
        --last;
    return str.mid(first, last - first);
}

} // namespace vu
