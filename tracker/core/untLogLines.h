// The lines of the application log in memory, held compactly: UTF-8 bytes in
// large blocks and one offset per line, so a log of a million lines takes
// little more than the file's own size.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QIODevice;

class TLogLines {
public:
    qsizetype Count() const { return qsizetype(m_index.size()); }
    bool IsEmpty() const { return m_index.empty(); }
    QByteArrayView Bytes(qsizetype i) const;
    QString Line(qsizetype i) const { return QString::fromUtf8(Bytes(i)); }
    void Append(QStringView line);
    void AppendUtf8(QByteArrayView bytes);
    void Clear();
    // Bytes held, for the memory figures.
    qint64 CapacityBytes() const;

    // Reads a whole text: a byte-order mark names its encoding; without one
    // each line is UTF-8 when it is valid UTF-8, else Windows-1252. Lines end
    // at CR LF, LF or CR; a final line break adds no line. Half a UTF-16
    // character at the end is completed with a zero byte, as an append
    // completes it. Nothing when the device cannot be read.
    static std::optional<TLogLines> Read(QIODevice& device, QString* pError = nullptr);

private:
    static constexpr qsizetype kBlock = 8 * 1024 * 1024;
    // Block in the high 24 bits, offset in the low 40.
    static quint64 Pack(size_t block, qsizetype offset) { return (quint64(block) << 40) | quint64(offset); }
    char* Reserve(qsizetype size);

    struct Block {
        std::unique_ptr<char[]> data;
        qsizetype size = 0;
        qsizetype capacity = 0;
    };
    std::vector<Block> m_blocks;
    std::vector<quint64> m_index;
};

namespace logtext {
// True when the bytes are valid UTF-8.
bool IsValidUtf8(QByteArrayView bytes);
// A seconds field as the statistics read it: a whole number after trimming
// (blank is 0); nothing for other text, a negative number or one beyond 32 bits.
std::optional<qint32> ParseSeconds(QByteArrayView bytes);
// Where the next field separator "¤" of a UTF-8 line starts, at from or after it; -1 when none.
qsizetype FindFieldSeparator(QByteArrayView line, qsizetype from);
} // namespace logtext
