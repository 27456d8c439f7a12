#include "platform/Libraries.h"

#include "PeImage.h"

#include <QFileInfo>

namespace platform {
namespace {

using pe::Le;
using pe::ReadAt;

// Decorated names are at most this long.
constexpr int kMaxExportName = 4096;

// The bytes of an array of count entries of intEntrySize at dwRva; nothing
// unless the whole array lies in one section.
std::optional<QByteArray> ReadArray(QFile& file, const pe::PeImage& image, quint32 dwRva, quint32 dwCount,
                                    int intEntrySize)
{
    const quint64 bytes = quint64(dwCount) * quint64(intEntrySize);
    if (bytes > quint64(file.size()))
        return std::nullopt;
    const auto offset = image.RvaToOffset(dwRva, quint32(bytes));
    if (!offset)
        return std::nullopt;
    return ReadAt(file, *offset, qint64(bytes));
}

QStringList ExportNames(QFile& file, const pe::PeImage& image)
{
    QStringList names;
    const auto dir = image.Directory(pe::kExportDirectory);
    if (!dir)
        return names;
    const auto dirOffset = image.RvaToOffset(dir->dwRva, 40);
    if (!dirOffset)
        return names;
    const auto header = ReadAt(file, *dirOffset, 40);
    if (!header)
        return names;
    const quint32 dwFunctions = Le<quint32>(*header, 20);
    const quint32 dwNames = Le<quint32>(*header, 24);
    const auto functions = ReadArray(file, image, Le<quint32>(*header, 28), dwFunctions, 4);
    const auto nameRvas = ReadArray(file, image, Le<quint32>(*header, 32), dwNames, 4);
    const auto ordinals = ReadArray(file, image, Le<quint32>(*header, 36), dwNames, 2);
    if (!functions || !nameRvas || !ordinals)
        return names;
    for (quint32 i = 0; i < dwNames; ++i) {
        // A name counts when its ordinal leads to a function.
        const quint16 wIndex = Le<quint16>(*ordinals, qsizetype(i) * 2);
        if (wIndex >= dwFunctions || Le<quint32>(*functions, qsizetype(wIndex) * 4) == 0)
            continue;
        const auto name = image.ReadCString(file, Le<quint32>(*nameRvas, qsizetype(i) * 4), kMaxExportName);
        if (name && !name->isEmpty())
            names.append(QString::fromLatin1(*name));
    }
    return names;
}

} // namespace

std::optional<QStringList> ReadPeExportNames(const QString& strFile)
{
    // FIFOs and devices would block the read or never end.
    if (!QFileInfo(strFile).isFile())
        return std::nullopt;
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto image = pe::PeImage::Read(file);
    if (!image)
        return std::nullopt;
    return ExportNames(file, *image);
}

} // namespace platform
