// The platform's narrow text encoding ("ANSI code page"): UTF-8 on Linux.
// Files without a byte-order mark that are not valid UTF-8 are read as
// Windows-1252, so files made on Windows still read.
#pragma once

#include <QByteArray>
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

// Lines as a text list reads them: a break is CR LF, CR or LF, and a final
// break adds no empty line.
QStringList SplitTextLines(QStringView text);

} // namespace platform
