// The installed version of a module file, and how module paths are probed.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace vu {

// How the updater looks at module files; tests pass recorders.
struct TModuleProbe {
    // True only for a regular file: a FIFO or a device is never opened.
    std::function<bool(const QString& strPath)> fnIsFile;
    // The raw version block of a file, nothing when it has none.
    std::function<std::optional<QByteArray>(const QString& strPath)> fnReadVersionBlock;

    // The real file system and the platform's version-block reader.
    static TModuleProbe System();
};

bool IsRegularFile(const QString& strPath);

// "???" when the path is not a file; else major.minor.release.build of the
// block's FileVersion text, "..." when there is no block.
QString GetLocalFileVersion(const QString& strPath, const TModuleProbe& probe = TModuleProbe::System());

} // namespace vu
