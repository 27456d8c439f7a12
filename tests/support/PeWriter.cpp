/*
 * Builds small PE images byte by byte for reader tests. Each writer lays out one section's
 * contents from offset 0 of a buffer. WriteOneSectionImage then puts the headers and a one-entry
 * section table in front and points one data directory at the whole section. The section always
 * starts at file offset kRawAt and RVA kSectionRva, so a section offset becomes a file offset by
 * adding kRawAt; the writers report such offsets for tests to overwrite.
 */
#include "PeWriter.h"

#include <QtEndian>

namespace testing_support {
namespace {

void Put16(QByteArray& b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void Put32(QByteArray& b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

constexpr int kPeAt = 0x40;
constexpr int kRawAt = 0x200;
constexpr quint32 kSectionRva = 0x1000;

// The headers of an image with one section, at kRawAt and kSectionRva, that data
// directory intDirectory points at whole; the section follows. Gives where
// that directory entry stands.
int WriteOneSectionImage(QByteArray& b, bool fPe32Plus, int intDirectory, const QByteArray& name,
                         const QByteArray& section)
{
    // The optional header size, and so the start of the section table, depends on the format: 88 +
    // 224 = 312 for PE32, 88 + 240 = 328 for PE32+.
    const int intOptSize = fPe32Plus ? 240 : 224;
    const int intOpt = kPeAt + 24;
    const int intSectionTable = intOpt + intOptSize;
    // The zero-filled headers are exactly kRawAt bytes long, so appending the section later puts
    // it at its raw pointer.
    b = QByteArray(kRawAt, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, kPeAt);
    b.replace(kPeAt, 4, QByteArray("PE\0\0", 4));
    Put16(b, kPeAt + 4, fPe32Plus ? 0x8664 : 0x14c);
    Put16(b, kPeAt + 6, 1);
    Put16(b, kPeAt + 20, quint16(intOptSize));
    Put16(b, intOpt, fPe32Plus ? 0x20b : 0x10b);
    // The directory count sits 92 or 108 bytes into the optional header, and 8-byte (RVA, size)
    // entries follow it; for PE32 and directory 2 the entry lands at 88 + 92 + 4 + 16 = 200.
    const int intCount = intOpt + (fPe32Plus ? 108 : 92);
    Put32(b, intCount, 16);
    const int intDirectoryAt = intCount + 4 + intDirectory * 8;
    Put32(b, intDirectoryAt, kSectionRva);
    Put32(b, intDirectoryAt + 4, quint32(section.size()));
    b.replace(intSectionTable, int(name.size()), name);
    Put32(b, intSectionTable + 8, quint32(section.size()));  // virtual size
    Put32(b, intSectionTable + 12, kSectionRva);             // virtual address
    Put32(b, intSectionTable + 16, quint32(section.size())); // raw size
    Put32(b, intSectionTable + 20, kRawAt);                  // raw pointer
    b += section;
    return intDirectoryAt;
}

} // namespace

PeFile WritePeWithVersion(const QByteArray& versionBlock, bool fPe32Plus)
{
    PeFile pe;
    // Resource tree: root -> type 16 -> name 1 -> language 0x409 -> data entry.
    QByteArray rsrc(0x60, '\0');
    // Each directory takes 0x18 bytes: a 16-byte header whose id-entry count is 1, then one entry
    // of id and target. A target with the top bit set is the section offset of a further
    // directory, otherwise of a data entry.
    auto dir = [&](int at, quint32 dwId, quint32 dwTarget) {
        Put16(rsrc, at + 14, 1);   // one id entry
        Put32(rsrc, at + 16, dwId);
        Put32(rsrc, at + 20, dwTarget);
    };
    dir(0x00, 16, 0x80000000u | 0x18);
    dir(0x18, 1, 0x80000000u | 0x30);
    dir(0x30, 0x409, 0x48);
    // The version block is appended at section offset 0x60, just past the data entry, so its RVA
    // is 0x1060.
    Put32(rsrc, 0x48, kSectionRva + 0x60);           // data RVA
    Put32(rsrc, 0x4C, quint32(versionBlock.size())); // data size
    rsrc += versionBlock;

    pe.intRsrcDirectoryAt = WriteOneSectionImage(pe.bytes, fPe32Plus, 2, QByteArray(".rsrc"), rsrc);
    pe.intSectionCountAt = kPeAt + 6;
    pe.intRootEntryCountAt = kRawAt + 14;
    pe.intDataEntryAt = kRawAt + 0x48;
    return pe;
}

PeExportFile WritePeWithExports(const QList<QByteArray>& names, bool fPe32Plus)
{
    PeExportFile pe;
    const quint32 dwRva = kSectionRva;
    const int n = int(names.size());

    // Export directory, function addresses, name addresses, ordinals, then the texts.
    const int intFunctions = 40;
    const int intNamePointers = intFunctions + 4 * n;
    const int intOrdinals = intNamePointers + 4 * n;
    QByteArray edata(intOrdinals + 2 * n, '\0');
    const QByteArray strDllName("sample.dll");
    // The library's name goes right after the arrays; with two names they end at 60, so the name's
    // RVA is 0x1000 + 60.
    Put32(edata, 12, dwRva + quint32(edata.size())); // the library's name
    edata += strDllName + '\0';
    Put32(edata, 16, 1); // ordinal base
    Put32(edata, 20, quint32(n));
    Put32(edata, 24, quint32(n));
    Put32(edata, 28, dwRva + quint32(intFunctions));
    Put32(edata, 32, dwRva + quint32(intNamePointers));
    Put32(edata, 36, dwRva + quint32(intOrdinals));
    for (int i = 0; i < n; ++i) {
        Put32(edata, intFunctions + 4 * i, 0x2000u + quint32(i) * 16); // code outside this section
        // Each name pointer takes the current end of edata, which is where that name is appended
        // next.
        Put32(edata, intNamePointers + 4 * i, dwRva + quint32(edata.size()));
        // Ordinal i makes name i export function i.
        Put16(edata, intOrdinals + 2 * i, quint16(i));
        edata += names[i] + '\0';
    }

    pe.intExportDirectoryAt = WriteOneSectionImage(pe.bytes, fPe32Plus, 0, QByteArray(".edata"), edata);
    pe.intExportTableAt = kRawAt;
    pe.intFunctionsAt = kRawAt + intFunctions;
    pe.intNamePointersAt = kRawAt + intNamePointers;
    pe.intOrdinalsAt = kRawAt + intOrdinals;
    return pe;
}

} // namespace testing_support
