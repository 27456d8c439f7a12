/*
 * Reads the DOS stub, the PE signature, the optional header and the section table of a PE file
 * through ReadAt, which returns nothing unless the whole requested range lies in the file. Read
 * keeps only the data directory entries and one row per section. Directory, RvaToOffset and
 * ReadCString answer from those copies, mapping a relative virtual address to a file offset
 * through the first section whose virtual range covers it. Every read seeks the same QFile, so its
 * position changes with each call.
 */
#include "PeImage.h"

#include <algorithm>

namespace platform::pe {

std::optional<QByteArray> ReadAt(QFile& file, qint64 offset, qint64 count)
{
    // The end test is written as count > size - offset rather than offset + count > size, so it
    // cannot overflow; offset is already at most size. Example: size 100, offset 90, count 20
    // fails because 20 > 10.
    if (offset < 0 || count < 0 || offset > file.size() || count > file.size() - offset)
        return std::nullopt;
    if (!file.seek(offset))
        return std::nullopt;
    QByteArray data = file.read(count);
    // A short read gives nothing rather than partial bytes, so callers may index up to count
    // without checking the length again.
    if (data.size() != count)
        return std::nullopt;
    return data;
}

std::optional<PeImage> PeImage::Read(QFile& file)
{
    const auto dos = ReadAt(file, 0, 64);
    if (!dos || !dos->startsWith("MZ"))
        return std::nullopt;
    // The field at 0x3C of the DOS header is the offset of the signature; the 24 bytes read there
    // cover the 4-byte signature and the 20-byte COFF header.
    const quint32 dwPe = Le<quint32>(*dos, 0x3C);
    const auto coff = ReadAt(file, dwPe, 24);
    if (!coff || !coff->startsWith(QByteArray("PE\0\0", 4)))
        return std::nullopt;
    const int intSections = Le<quint16>(*coff, 6);
    const int intOptSize = Le<quint16>(*coff, 20);
    const qint64 optOffset = qint64(dwPe) + 24;
    const auto opt = ReadAt(file, optOffset, intOptSize);
    // A zero-byte read succeeds, so the size is checked here before the two-byte magic is read.
    if (!opt || intOptSize < 2)
        return std::nullopt;
    const quint16 wMagic = Le<quint16>(*opt, 0);
    qsizetype countAt = 0;
    // 0x10b is PE32 and 0x20b is PE32+, whose wider fields put the directory count 16 bytes later.
    if (wMagic == 0x10b)
        countAt = 92;
    else if (wMagic == 0x20b)
        countAt = 108;
    else
        return std::nullopt;
    if (intOptSize < countAt + 4)
        return std::nullopt;

    PeImage image;
    // Only the directories that both the count and the header's size hold.
    const quint32 dwDirs = Le<quint32>(*opt, countAt);
    // Example: a PE32 header of 224 bytes starts entries at 96 and fits (224 - 96) / 8 = 16 of
    // them, or fewer when the count is smaller.
    for (qsizetype at = countAt + 4; at + 8 <= intOptSize && quint32(image.m_directories.size()) < dwDirs; at += 8)
        image.m_directories.append({Le<quint32>(*opt, at), Le<quint32>(*opt, at + 4)});

    // The section table follows the optional header at 40 bytes a row; with no sections, every
    // later address lookup gives nothing.
    const auto table = ReadAt(file, optOffset + intOptSize, qint64(intSections) * 40);
    if (!table)
        return std::nullopt;
    for (int i = 0; i < intSections; ++i) {
        const qsizetype at = qsizetype(i) * 40;
        image.m_sections.append({Le<quint32>(*table, at + 12), Le<quint32>(*table, at + 8),
                                 Le<quint32>(*table, at + 16), Le<quint32>(*table, at + 20)});
    }
    return image;
}

std::optional<PeImage::DataDirectory> PeImage::Directory(int intIndex) const
{
    if (intIndex < 0 || intIndex >= m_directories.size() || m_directories[intIndex].dwRva == 0)
        return std::nullopt;
    return m_directories[intIndex];
}

std::optional<qint64> PeImage::RvaToOffset(quint32 dwRva, quint32 dwSize) const
{
    for (const Section& s : m_sections) {
        // Using the larger size means an address past the raw data but inside the virtual range
        // still matches this section and then fails, instead of falling through to a later
        // section.
        const quint64 span = qMax(s.dwVirtualSize, s.dwRawSize);
        if (dwRva >= s.dwVirtualAddress && quint64(dwRva) - s.dwVirtualAddress < span) {
            const quint64 rel = quint64(dwRva) - s.dwVirtualAddress;
            // Example: section at 0x1000 with raw size 0x200; address 0x11F0 with size 0x20 gives
            // rel 0x1F0, and 0x210 > 0x200, so nothing.
            if (rel + dwSize > s.dwRawSize)
                return std::nullopt;
            return qint64(s.dwRawPointer) + qint64(rel);
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> PeImage::ReadCString(QFile& file, quint32 dwRva, int intMaxLength) const
{
    for (const Section& s : m_sections) {
        const quint64 span = qMax(s.dwVirtualSize, s.dwRawSize);
        if (dwRva < s.dwVirtualAddress || quint64(dwRva) - s.dwVirtualAddress >= span)
            continue;
        const quint64 rel = quint64(dwRva) - s.dwVirtualAddress;
        if (rel >= s.dwRawSize)
            return std::nullopt;
        const qint64 offset = qint64(s.dwRawPointer) + qint64(rel);
        // The text with its NUL, within the section's raw data and the file.
        const qint64 count = std::min({qint64(intMaxLength) + 1, qint64(s.dwRawSize - rel), file.size() - offset});
        if (count <= 0)
            return std::nullopt;
        const auto bytes = ReadAt(file, offset, count);
        if (!bytes)
            return std::nullopt;
        const qsizetype nul = bytes->indexOf('\0');
        // Without a NUL inside the bytes read, the text is rejected rather than cut short.
        if (nul < 0)
            return std::nullopt;
        return bytes->left(nul);
    }
    return std::nullopt;
}

} // namespace platform::pe
