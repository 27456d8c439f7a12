/*
 * Decodes file bytes into text that stops at the first NUL, rejoins lines with CR LF after each
 * one, and trims characters up to U+0020 from both ends.
 */
#include "untTextLines.h"

#include "platform/TextEncoding.h"

namespace vu {

QString DecodeListText(const QByteArray& bytes)
{
    QString strText = platform::DecodeText(bytes);
    // Everything from the first NUL on is dropped, so "ab\0cd" gives "ab".
    const qsizetype nul = strText.indexOf(QChar(u'\0'));
    if (nul >= 0)
        strText.truncate(nul);
    return strText;
}

QString ListText(const QStringList& slLines)
{
    QString strText;
    for (const QString& strLine : slLines)
        strText += strLine + kCrLf;
    return strText;
}

QString Trim(const QString& str)
{
    qsizetype first = 0;
    qsizetype last = str.size();
    while (first < last && str[first].unicode() <= 0x20)
        ++first;
    while (last > first && str[last - 1].unicode() <= 0x20)
        --last;
    return str.mid(first, last - first);
}

} // namespace vu
