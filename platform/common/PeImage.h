// The headers of a PE file, read with every offset and size checked against
// the file, for the readers of its version resource and its export table.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtEndian>

#include <optional>

namespace platform::pe {

// Reads count bytes at offset; nothing when the file is shorter.
std::optional<QByteArray> ReadAt(QFile& file, qint64 offset, qint64 count);

template <typename T>
T Le(const QByteArray& data, qsizetype offset)
{
    return qFromLittleEndian<T>(data.constData() + offset);
}

// Indexes of the data directories that the readers use.
inline constexpr int kExportDirectory = 0;
inline constexpr int kResourceDirectory = 2;

class PeImage {
public:
    // Nothing when the file is not a PE32 or PE32+ image with a readable section table.
    static std::optional<PeImage> Read(QFile& file);

    struct DataDirectory {
        quint32 dwRva = 0;
        quint32 dwSize = 0;
    };
    // Nothing when the image has no such directory or its address is 0.
    std::optional<DataDirectory> Directory(int intIndex) const;
    // The file offset of dwSize bytes at dwRva; nothing unless they all lie in
    // the raw data of one section.
    std::optional<qint64> RvaToOffset(quint32 dwRva, quint32 dwSize) const;
    // The text at dwRva up to its NUL, which must lie in the same section
    // within intMaxLength bytes; nothing otherwise.
    std::optional<QByteArray> ReadCString(QFile& file, quint32 dwRva, int intMaxLength) const;

private:
    struct Section {
        quint32 dwVirtualAddress, dwVirtualSize, dwRawSize, dwRawPointer;
    };
    QList<DataDirectory> m_directories;
    QList<Section> m_sections;
};

} // namespace platform::pe
