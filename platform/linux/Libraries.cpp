#include "platform/Libraries.h"

namespace platform {

// Here no library is loaded: a file that Windows would load as a data image is
// a PE file, and its export table is read from the file.
std::optional<bool> LibraryExports(const QString& strFile, const QString& strName)
{
    const auto names = ReadPeExportNames(strFile);
    if (!names)
        return std::nullopt;
    return names->contains(strName, Qt::CaseSensitive);
}

} // namespace platform
