// What a library file exports, found without running anything in it.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// The names in the export table of a PE file that lead to a function.
// Nothing when the file is not a well-formed PE image (a library that would
// not load); an image without an export table, or with a broken one, exports
// nothing.
std::optional<QStringList> ReadPeExportNames(const QString& strFile);

// Whether a library, loaded as a data image, exports a function of that name
// (compared with case); nothing when it cannot be loaded that way.
std::optional<bool> LibraryExports(const QString& strFile, const QString& strName);

} // namespace platform
