/*
 * Computes the command file's checksum through an MD5-shaped context. MD5Init sets the state and
 * counters, MD5Update fills a 64-byte buffer and passes each full block to MD5Transform, and
 * MD5Final pads, appends the bit count and writes the state out little-endian. MD5String drives
 * these for a text and returns lower-case hex. The 64-bit arithmetic and the doubled source
 * offsets in MD5Update both shape the value, so changing either changes every checksum a command
 * file carries.
 */
#include "untMD5Crypt.h"

#include <QtEndian>

#include <array>
#include <cstring>
#include <stdexcept>

namespace vu {
namespace {

// 0x80, 63 zeros, then "0123" as UTF-16LE: padding near a block's end reads
// past the first 64 bytes into that tail.
constexpr std::array<quint8, 72> MakePadSource()
{
    // With 56 bytes buffered, MD5Final feeds 64 padding bytes: 8 come from offset 0 and the other
    // 56 from offset 16 up to 72, so they end in the tail; from 60 buffered bytes on, the read
    // stops within the first 64.
    std::array<quint8, 72> pad{};
    pad[0] = 0x80;
    pad[64] = '0';
    pad[66] = '1';
    pad[68] = '2';
    pad[70] = '3';
    return pad;
}
constexpr std::array<quint8, 72> kPadSource = MakePadSource();

// The additive constant of each of the 64 steps, indexed by step number.
constexpr quint32 kSteps[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Rotation amounts per round, chosen by the step's position within the round modulo 4.
constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

quint64 F(quint64 x, quint64 y, quint64 z) { return (x & y) | (~x & z); }
quint64 G(quint64 x, quint64 y, quint64 z) { return (x & z) | (y & ~z); }
quint64 H(quint64 x, quint64 y, quint64 z) { return x ^ y ^ z; }
quint64 I(quint64 x, quint64 y, quint64 z) { return y ^ (x | ~z); }

// A 32-bit rotation only while x is below 2^32; the bits above stay.
quint64 Rot(quint64 x, int s) { return (x >> (32 - s)) | (x << s); }

// A non-positive count copies nothing; a range past the source's end throws std::out_of_range
// instead of reading beyond it.
void Copy(quint8* pTarget, std::span<const quint8> source, qint64 from, qint64 count)
{
    if (count <= 0)
        return;
    if (from < 0 || quint64(from) + quint64(count) > source.size())
        throw std::out_of_range("checksum source too short");
    std::memcpy(pTarget, source.data() + from, size_t(count));
}

} // namespace

void MD5Init(TMD5Context& ctx)
{
    ctx.state[0] = 0x67452301;
    ctx.state[1] = 0xefcdab89;
    ctx.state[2] = 0x98badcfe;
    ctx.state[3] = 0x10325476;
    ctx.count[0] = 0;
    ctx.count[1] = 0;
    std::memset(ctx.buffer, 0, sizeof ctx.buffer);
}

void MD5Update(TMD5Context& ctx, std::span<const quint8> source, qint64 n)
{
    // n is the number of bytes fed, not the span's size; the span only bounds the reads.
    if (n < 0)
        throw std::invalid_argument("negative byte count");
    // The bytes already buffered: the bit count divided by 8, modulo 64.
    qint64 index = qint64((ctx.count[0] >> 3) & 0x3F);
    // The carry test catches a wrap of the 64-bit low word; n >> 29 then adds to the high word,
    // which is 0 for any n below 2^29.
    const quint64 bits = quint64(n) << 3;
    ctx.count[0] += bits;
    if (ctx.count[0] < bits)
        ++ctx.count[1];
    ctx.count[1] += quint64(n) >> 29;
    const qint64 part = 64 - index;
    qint64 i = 0;
    if (n >= part) {
        Copy(ctx.buffer + index, source, 0, part);
        MD5Transform(ctx.state, std::span<const quint8, 64>(ctx.buffer, 64));
        // Full blocks are read straight from the source at 2*i: with an empty buffer and n = 192,
        // the blocks come from offsets 0, 128 and 256, and the final copy has a count of 0.
        for (i = part; i + 63 < n; i += 64) {
            // A block past the source's end throws rather than reading out of bounds.
            if (quint64(2 * i) + 64 > source.size())
                throw std::out_of_range("checksum source too short");
            MD5Transform(ctx.state, std::span<const quint8, 64>(source.data() + 2 * i, 64));
        }
        index = 0;
    }
    // The rest goes to the buffer from offset 2*i; when no block was completed, i is still 0 and
    // this copies n bytes from the start.
    Copy(ctx.buffer + index, source, 2 * i, n - i);
}

void MD5Final(TMD5Context& ctx, quint8 (&digest)[16])
{
    quint8 bits[8];
    // Only the low 32 bits of each count word are stored, low word first.
    qToLittleEndian(quint32(ctx.count[0]), bits);
    qToLittleEndian(quint32(ctx.count[1]), bits + 4);
    const qint64 index = qint64((ctx.count[0] >> 3) & 0x3F);
    // Brings the buffer to 56 bytes before the 8 count bytes: 20 buffered bytes give 36, and 60
    // give 60, filling this block and 56 bytes of the next.
    const qint64 padLen = index < 56 ? 56 - index : 120 - index;
    MD5Update(ctx, kPadSource, padLen);
    MD5Update(ctx, bits, 8);
    // The state words are cut to 32 bits only here, when they are written out.
    for (int k = 0; k < 4; ++k)
        qToLittleEndian(quint32(ctx.state[k]), digest + 4 * k);
    // The context is wiped, so it must go through MD5Init again before reuse.
    std::memset(&ctx, 0, sizeof ctx);
}

void MD5Transform(quint64 (&state)[4], std::span<const quint8, 64> block)
{
    quint64 x[16];
    // Each entry holds one 32-bit little-endian word of the block.
    for (int k = 0; k < 16; ++k)
        x[k] = qFromLittleEndian<quint32>(block.data() + 4 * k);
    quint64 a = state[0], b = state[1], c = state[2], d = state[3];
    // RFC 1321's 64 steps with the names rotated after each one.
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        const int j = i % 16;
        quint64 f = 0;
        int k = 0;
        switch (round) {
        case 0:
            f = F(b, c, d);
            k = j;
            break;
        case 1:
            f = G(b, c, d);
            k = (1 + 5 * j) % 16;
            break;
        case 2:
            f = H(b, c, d);
            k = (5 + 3 * j) % 16;
            break;
        default:
            f = I(b, c, d);
            k = (7 * j) % 16;
            break;
        }
        // The sum is formed in 64 bits before Rot, so bits above 31 are shifted and kept; the
        // result is the new b, while a, d and c take the old d, c and b.
        const quint64 rotated = b + Rot(a + f + x[k] + quint64(kSteps[i]), kShifts[round][j % 4]);
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    // The block's result is added to the chaining state, again without a 32-bit cut.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

QString MD5String(const QString& strText)
{
    // The text's UTF-16LE bytes, of which only its length in characters is fed.
    QByteArray bytes(strText.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < strText.size(); ++i)
        qToLittleEndian(strText[i].unicode(), bytes.data() + 2 * i);
    TMD5Context ctx;
    MD5Init(ctx);
    // The character count is passed as the byte count, half the buffer: for "abcd" the 8 bytes are
    // built but only 'a', 0, 'b', 0 are fed, so "c" and "d" leave the checksum unchanged.
    MD5Update(ctx, std::span(reinterpret_cast<const quint8*>(bytes.constData()), size_t(bytes.size())), strText.size());
    quint8 digest[16];
    MD5Final(ctx, digest);
    // QByteArray::toHex gives lower-case digits, 32 for the 16 bytes.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), 16).toHex());
}

} // namespace vu
