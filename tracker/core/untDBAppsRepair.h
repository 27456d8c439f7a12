// The repair of the application log, by blocks: a search for NUL characters
// and a copy without them. The encoding comes from the byte-order mark; a
// NUL is a zero byte, or a zero 16-bit unit in UTF-16. Tests pass tiny blocks.
#pragma once

#include <QtGlobal>

class QIODevice;

namespace dbrepair {

inline constexpr qint64 kBlockBytes = 1 << 20;

// True when the text read from in holds a NUL; stops at the first one.
// A read error raises platform::Error.
bool HasNul(QIODevice& in, qint64 intBlock = kBlockBytes);

// Copies the text of in to out in the same encoding and byte-order mark,
// without its NULs, every line ended by CR LF (a line ends at CR LF, CR or
// LF; a last line without a break gets one). A trailing half unit of UTF-16
// is no character and is dropped. A read or write error raises platform::Error.
void CopyWithoutNul(QIODevice& in, QIODevice& out, qint64 intBlock = kBlockBytes);

} // namespace dbrepair
