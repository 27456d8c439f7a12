// The command file's own checksum. It has MD5's blocks, constants and steps,
// but it is NOT MD5: the words are never cut to 32 bits, the text is fed as
// its character count of bytes read from every other position of each block
// (so half of each 64-character group is never digested) and the padding
// can reach into a tail of "0123". Command files carry exactly this value, so
// it must not be replaced by a real MD5.
#pragma once

#include <QString>
#include <QtGlobal>

#include <span>

namespace vu {

struct TMD5Context {
    quint64 state[4];
    quint64 count[2];
    quint8 buffer[64];
};

// The 32 lower-case hexadecimal digits of the checksum of a text.
QString MD5String(const QString& strText);

void MD5Init(TMD5Context& ctx);
// Takes n bytes, the first piece from the source's start and every later one
// from twice the position reached (the way the command file was always fed).
void MD5Update(TMD5Context& ctx, std::span<const quint8> source, qint64 n);
void MD5Final(TMD5Context& ctx, quint8 (&digest)[16]);
void MD5Transform(quint64 (&state)[4], std::span<const quint8, 64> block);

} // namespace vu
