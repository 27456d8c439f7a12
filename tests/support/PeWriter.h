// Writes small PE files with a version resource, for the version reader's tests.
#pragma once

#include <QByteArray>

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

} // namespace testing_support
