// Writes small PE files with a version resource or an export table, for the
// readers' tests.
#pragma once

#include <QByteArray>
#include <QList>

namespace testing_support {

struct PeFile {
    QByteArray bytes;
    // Offsets of fields that tests corrupt.
    int intPeHeaderOffsetAt = 0x3C;
    int intSectionCountAt = 0;
    int intRsrcDirectoryAt = 0;   // the data directory entry of the resources (RVA, size)
    int intRootEntryCountAt = 0;  // the id-entry count of the resource root
    int intDataEntryAt = 0;       // the resource data entry (RVA, size)
};

// A PE32 (or PE32+) file whose resources hold one RT_VERSION entry with the block.
PeFile WritePeWithVersion(const QByteArray& versionBlock, bool fPe32Plus = false);

struct PeExportFile {
    QByteArray bytes;
    // Offsets of fields that tests corrupt.
    int intExportDirectoryAt = 0; // the data directory entry of the exports (RVA, size)
    int intExportTableAt = 0;     // the export directory table itself (40 bytes)
    int intFunctionsAt = 0;       // the function addresses, one 32-bit RVA each
    int intNamePointersAt = 0;    // the name addresses, one 32-bit RVA each
    int intOrdinalsAt = 0;        // the names' function indexes, 16 bits each
};

// A PE32 (or PE32+) library whose one section holds an export table with one
// function for each name, in the order given.
PeExportFile WritePeWithExports(const QList<QByteArray>& names, bool fPe32Plus = false);

} // namespace testing_support
