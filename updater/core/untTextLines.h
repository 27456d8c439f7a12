// Text files read the way a string list loads them, and the list text that
// the command file's key and checksum are taken over.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vu {

inline const QString kCrLf = QStringLiteral("\r\n");

// The text of a file: a byte-order mark selects UTF-8 or UTF-16 LE/BE; else
// UTF-8 when valid, else Windows-1252. A NUL ends the text.
QString DecodeListText(const QByteArray& bytes);
// The lines joined again, each followed by CR LF.
QString ListText(const QStringList& slLines);

// Removes control characters and blanks (U+0020 and below) at both ends.
QString Trim(const QString& str);

} // namespace vu
