// The platform's narrow text encoding ("ANSI code page"): UTF-8 on Linux.
// Files without a byte-order mark that are not valid UTF-8 are read as
// Windows-1252, so files made on Windows still read.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace platform {

inline const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);

QString DecodeCp1252(const QByteArray& bytes);
// Windows-1252 bytes; a character outside the code page becomes "?", as
// Windows' own converter writes it.
QByteArray EncodeCp1252(const QString& str);
bool IsValidUtf8(const QByteArray& bytes);

// Narrow text: UTF-8, or Windows-1252 when the bytes are not valid UTF-8.
QString DecodeNarrow(const QByteArray& bytes);
QByteArray EncodeNarrow(const QString& str);

// Text by its byte-order mark (UTF-8, UTF-16 LE/BE), else narrow.
QString DecodeText(const QByteArray& bytes);

// The encoding a text file's byte-order mark announces; None: narrow text.
enum class TextMark { None, Utf8, Utf16Le, Utf16Be };
TextMark TextMarkOf(QByteArrayView head);
qsizetype TextMarkSize(TextMark mark);
// The text in the encoding of the mark (narrow without one), without a mark.
QByteArray EncodeForMark(const QString& str, TextMark mark);
// What an append to a text file needs first, so that the new text starts a
// line of its own on a character boundary: in UTF-16 the missing half of a
// torn last unit (a zero byte), then CR LF when the last line has no break (a
// lone CR or LF ends a line too). tail holds the last bytes after the mark
// (two when there are two), intData the number of bytes after the mark.
QByteArray AppendLeadIn(QByteArrayView tail, qint64 intData, TextMark mark);

// Lines as a text list reads them: a break is CR LF, CR or LF, and a final
// break adds no empty line.
QStringList SplitTextLines(QStringView text);

} // namespace platform
