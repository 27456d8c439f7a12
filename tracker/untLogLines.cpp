/*
 * Holds log lines as UTF-8 bytes packed end to end in large blocks, with one 64-bit index entry
 * per line, and fills such a store from a device. Read checks the first bytes for a UTF-16 or
 * UTF-8 byte-order mark and passes the text to LineSplitter, which cuts lines at CR, LF or CR LF
 * even when a break falls between two reads. Each finished line is stored as it is when valid
 * UTF-8, or through platform::DecodeCp1252 otherwise.
 */
#include "untLogLines.h"

#include "platform/TextEncoding.h"

#include <QIODevice>
#include <QStringDecoder>

#include <cstring>

namespace logtext {

// Accepts one- to four-byte forms only, rejecting stray continuation bytes, lead bytes from F8 up,
// cut-off sequences, overlong forms such as C0 80, surrogates and values past 10FFFF.
bool IsValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int intMore;
        unsigned int min;
        unsigned int cp;
        if ((*p & 0xE0) == 0xC0) {
            intMore = 1;
            min = 0x80;
            cp = *p & 0x1F;
        } else if ((*p & 0xF0) == 0xE0) {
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

} // namespace logtext

// The index entry holds the block number above bit 40 and the start offset below it; the line ends
// where the next line starts when that line sits in the same block, else at the block's end.
QByteArrayView TLogLines::Bytes(qsizetype i) const
{
    const quint64 packed = m_index[size_t(i)];
    const size_t block = size_t(packed >> 40);
    const qsizetype start = qsizetype(packed & ((quint64(1) << 40) - 1));
    qsizetype end = m_blocks[block].size();
    if (size_t(i) + 1 < m_index.size() && size_t(m_index[size_t(i) + 1] >> 40) == block)
        end = qsizetype(m_index[size_t(i) + 1] & ((quint64(1) << 40) - 1));
    return QByteArrayView(m_blocks[block].constData() + start, end - start);
}

char* TLogLines::Reserve(qsizetype size)
{
    // A line never spans two blocks; a line longer than a block gets its own.
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < size) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(qMax(size, kBlock));
    }
    QByteArray& block = m_blocks.back();
    const qsizetype offset = block.size();
    // The entry is recorded before the block grows; the caller writes exactly size bytes at the
    // returned pointer.
    m_index.push_back(Pack(m_blocks.size() - 1, offset));
    block.resize(offset + size);
    return block.data() + offset;
}

void TLogLines::AppendUtf8(QByteArrayView bytes)
{
    char* p = Reserve(bytes.size());
    // An empty line still gets its index entry; only the copy is skipped.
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
    for (const QByteArray& block : m_blocks)
        total += block.capacity();
    return total;
}

namespace {

// Splits a stream of bytes into lines as they arrive.
class LineSplitter {
public:
    explicit LineSplitter(TLogLines& lines) : m_lines(lines) {}

    // Two breaks in a row give an empty line: a LF b LF LF c yields a, b, an empty line and c.
    // Text after the last break waits in m_pending for the next Feed or for Finish.
    void Feed(QByteArrayView data)
    {
        qsizetype start = 0;
        // The LF of a CR LF that the previous read ended between.
        if (m_fLastWasCr && !data.isEmpty() && data[0] == '\n')
            start = 1;
        m_fLastWasCr = false;
        for (qsizetype i = start; i < data.size(); ++i) {
            const char c = data[i];
            if (c != '\r' && c != '\n')
                continue;
            EndLine(data.sliced(start, i - start));
            if (c == '\r') {
                if (i + 1 < data.size()) {
                    if (data[i + 1] == '\n')
                        ++i;
                } else {
                    m_fLastWasCr = true;
                }
            }
            start = i + 1;
        }
        if (start < data.size())
            m_pending.append(data.sliced(start));
    }

    // A text ending in a break leaves nothing pending, so no empty line is added.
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
        // Each line is judged on its own, so one file may mix the two encodings line by line.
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

    // Texts in UTF-16 are decoded as they come and stored as UTF-8.
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(head.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        // The whole UTF-16 text is decoded into one string before splitting; the decoder keeps a
        // code unit or pair split between reads.
        QString text = decoder.decode(head.mid(2));
        while (!device.atEnd()) {
            buffer = device.read(kRead);
            if (buffer.isEmpty() && !device.atEnd())
                return fail();
            text += decoder.decode(buffer);
        }
        LineSplitter splitter(lines);
        splitter.Feed(text.toUtf8());
        splitter.Finish();
        return lines;
    }

    LineSplitter splitter(lines);
    splitter.Feed(head.startsWith(platform::kUtf8Bom) ? QByteArrayView(head).sliced(3) : QByteArrayView(head));
    while (!device.atEnd()) {
        buffer = device.read(kRead);
        if (buffer.isEmpty())
            return fail();
        splitter.Feed(buffer);
    }
    splitter.Finish();
    return lines;
}
