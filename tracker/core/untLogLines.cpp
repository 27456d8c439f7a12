#include "untLogLines.h"

#include "platform/TextEncoding.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>

#include <charconv>
#include <cstring>

namespace logtext {

std::optional<qint32> ParseSeconds(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && quint8(bytes.front()) <= 0x20)
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && quint8(bytes.back()) <= 0x20)
        bytes.chop(1);
    if (bytes.isEmpty())
        return 0;
    qint32 intSecs = 0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), intSecs);
    if (error != std::errc() || end != bytes.data() + bytes.size() || intSecs < 0)
        return std::nullopt;
    return intSecs;
}

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Plain ASCII eight bytes at a time.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p == end)
            break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // Two-byte sequences ("¤" among them) are the common case.
        if ((*p & 0xE0) == 0xC0) {
            if (*p < 0xC2 || end - p < 2 || (p[1] & 0xC0) != 0x80)
                return false;
            p += 2;
            continue;
        }
        int intMore;
        unsigned int min;
        unsigned int cp;
        if ((*p & 0xF0) == 0xE0) {
            intMore = 2;
            min = 0x800;
            cp = *p & 0x0F;
        } else if ((*p & 0xF8) == 0xF0) {
            intMore = 3;
            min = 0x10000;
            cp = *p & 0x07;
        } else {
            return false;
        }
        if (end - p <= intMore)
            return false;
        for (int i = 1; i <= intMore; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += intMore + 1;
    }
    return true;
}

qsizetype FindFieldSeparator(QByteArrayView line, qsizetype from)
{
    // "¤" is C2 A4 in UTF-8: look for the rarer second byte.
    const char* p = line.data();
    qsizetype i = from + 1;
    while (i < line.size()) {
        const void* hit = std::memchr(p + i, '\xA4', size_t(line.size() - i));
        if (!hit)
            return -1;
        const qsizetype at = static_cast<const char*>(hit) - p;
        if (p[at - 1] == '\xC2')
            return at - 1;
        i = at + 1;
    }
    return -1;
}

} // namespace logtext

QByteArrayView TLogLines::Bytes(qsizetype i) const
{
    constexpr quint64 kOffsetMask = (quint64(1) << 40) - 1;
    const quint64 packed = m_index[size_t(i)];
    const size_t block = size_t(packed >> 40);
    const qsizetype start = qsizetype(packed & kOffsetMask);
    qsizetype end = m_blocks[block].size;
    if (size_t(i) + 1 < m_index.size() && size_t(m_index[size_t(i) + 1] >> 40) == block)
        end = qsizetype(m_index[size_t(i) + 1] & kOffsetMask);
    return QByteArrayView(m_blocks[block].data.get() + start, end - start);
}

char* TLogLines::Reserve(qsizetype size)
{
    // A line never spans two blocks; a line longer than a block gets its own.
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().size < size) {
        Block block;
        block.capacity = qMax(size, kBlock);
        block.data.reset(new char[size_t(block.capacity)]);
        m_blocks.push_back(std::move(block));
    }
    Block& block = m_blocks.back();
    const qsizetype offset = block.size;
    m_index.push_back(Pack(m_blocks.size() - 1, offset));
    block.size += size;
    return block.data.get() + offset;
}

void TLogLines::AppendUtf8(QByteArrayView bytes)
{
    char* p = Reserve(bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(p, bytes.data(), size_t(bytes.size()));
}

void TLogLines::Append(QStringView line)
{
    AppendUtf8(line.toUtf8());
}

void TLogLines::Clear()
{
    m_blocks.clear();
    m_index.clear();
}

qint64 TLogLines::CapacityBytes() const
{
    qint64 total = qint64(m_index.capacity() * sizeof(quint64));
    for (const Block& block : m_blocks)
        total += block.capacity;
    return total;
}

namespace {

// Splits a stream of bytes into lines as they arrive.
class LineSplitter {
public:
    explicit LineSplitter(TLogLines& lines) : m_lines(lines) {}

    void Feed(QByteArrayView data)
    {
        const char* p = data.data();
        const qsizetype n = data.size();
        qsizetype start = 0;
        // The LF of a CR LF that the previous read ended between.
        if (m_fLastWasCr && n > 0 && p[0] == '\n')
            start = 1;
        m_fLastWasCr = false;
        // The next CR and LF at or after start, n when there is none: each is
        // looked for again only once passed, so every byte is scanned once
        // whichever break the lines use.
        qsizetype cr = -1;
        qsizetype lf = -1;
        auto next = [&](char c, qsizetype& at) {
            if (at >= start)
                return;
            const auto* hit = static_cast<const char*>(std::memchr(p + start, c, size_t(n - start)));
            at = hit ? hit - p : n;
        };
        while (start < n) {
            next('\r', cr);
            next('\n', lf);
            const qsizetype end = qMin(cr, lf);
            if (end == n)
                break;
            EndLine(data.sliced(start, end - start));
            start = end + 1;
            if (end == cr) {
                // A CR ends a line alone or as the first half of CR LF.
                if (start == n)
                    m_fLastWasCr = true;
                else if (lf == start)
                    ++start;
            }
        }
        if (start < n)
            m_pending.append(data.sliced(start));
    }

    void Finish()
    {
        if (!m_pending.isEmpty())
            EndLine({});
    }

private:
    void EndLine(QByteArrayView tail)
    {
        QByteArrayView line = tail;
        if (!m_pending.isEmpty()) {
            m_pending.append(tail);
            line = m_pending;
        }
        if (logtext::IsValidUtf8(line))
            m_lines.AppendUtf8(line);
        else
            m_lines.Append(platform::DecodeCp1252(line.toByteArray()));
        m_pending.clear();
    }

    TLogLines& m_lines;
    QByteArray m_pending;
    bool m_fLastWasCr = false;
};

} // namespace

std::optional<TLogLines> TLogLines::Read(QIODevice& device, QString* pError)
{
    TLogLines lines;
    constexpr qint64 kRead = 4 * 1024 * 1024;
    QByteArray buffer;
    auto fail = [&]() -> std::optional<TLogLines> {
        if (pError)
            *pError = device.errorString();
        return std::nullopt;
    };
    QByteArray head = device.read(3);
    if (head.size() < 0)
        return fail();

    // Texts in UTF-16 are decoded block by block and stored as UTF-8; both
    // converters keep what a block ends in the middle of (half a unit, half a
    // surrogate pair) for the next.
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(head.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        QStringEncoder encoder(QStringEncoder::Utf8);
        // Two bytes a character: about two hundred bytes a line.
        if (device.size() > 0)
            lines.m_index.reserve(size_t(device.size() / 200));
        LineSplitter splitter(lines);
        auto feed = [&](QByteArrayView bytes) {
            const QString strText = decoder.decode(bytes);
            const QByteArray utf8 = encoder.encode(strText);
            splitter.Feed(utf8);
        };
        qint64 intData = head.size() - 2;
        feed(QByteArrayView(head).sliced(2));
        buffer.resize(kRead);
        for (;;) {
            const qint64 got = device.read(buffer.data(), kRead);
            if (got < 0)
                return fail();
            if (got == 0)
                break;
            intData += got;
            feed(QByteArrayView(buffer.constData(), got));
        }
        // Half a character at the end is completed as an append completes it.
        if (intData % 2 != 0)
            feed(QByteArrayView("\0", 1));
        splitter.Finish();
        return lines;
    }

    // Lines of a log are about a hundred bytes long.
    if (device.size() > 0)
        lines.m_index.reserve(size_t(device.size() / 100));
    LineSplitter splitter(lines);
    splitter.Feed(head.startsWith(platform::kUtf8Bom) ? QByteArrayView(head).sliced(3) : QByteArrayView(head));
    buffer.resize(kRead);
    for (;;) {
        const qint64 got = device.read(buffer.data(), kRead);
        if (got < 0)
            return fail();
        if (got == 0)
            break;
        splitter.Feed(QByteArrayView(buffer.constData(), got));
    }
    splitter.Finish();
    return lines;
}
