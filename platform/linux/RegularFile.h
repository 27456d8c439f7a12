// Opening files in folders that other programs write, where a name can lead
// to a FIFO (open blocks for good) or a device (endless data).
#pragma once

#include <QFile>

namespace platform {

// Opens the file for reading without blocking and keeps it open only when
// the opened descriptor is a regular file; false otherwise.
bool OpenRegularFile(QFile& file, const QString& strPath);

} // namespace platform
