// Read-only registry values. Linux has no registry: a shim answers the few
// values the program reads with fixed Linux folders.
#pragma once

#include <QString>

#include <memory>

namespace platform {

enum class RegRoot { LocalMachine, CurrentUser };

struct RegRead {
    bool fKeyOpened = false; // false: the key does not exist or cannot be opened
    QString strValue;        // empty when the value is missing
};

class IRegistry {
public:
    virtual ~IRegistry() = default;
    // A text value; raises platform::Error when the value is not text.
    virtual RegRead ReadString(RegRoot root, const QString& strKey, const QString& strName) const = 0;
};

inline const QString kRegKeyCurrentVersion = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
inline const QString kRegKeyShellFolders =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");

std::unique_ptr<IRegistry> CreateRegistry();

} // namespace platform
