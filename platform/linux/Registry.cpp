/*
 * Answers registry reads with fixed values: under LocalMachine's current-version key,
 * ProgramFilesDir gives /usr/bin and CommonFilesDir gives /usr/share; under CurrentUser's
 * shell-folders key, Desktop gives the user's desktop folder. Key and value names are compared
 * without regard to case.
 */
#include "platform/Registry.h"

#include <QStandardPaths>

namespace platform {
namespace {

// Linux has no registry; the values the program reads get fixed answers.
class LinuxRegistryShim final : public IRegistry {
public:
    RegRead ReadString(RegRoot root, const QString& strKey, const QString& strName) const override
    {
        RegRead result;
        if (root == RegRoot::LocalMachine && strKey.compare(kRegKeyCurrentVersion, Qt::CaseInsensitive) == 0) {
            // The key counts as opened for any value name under it, so an unknown name comes back
            // with the key opened and strValue left as RegRead sets it.
            result.fKeyOpened = true;
            if (strName.compare(QLatin1String("ProgramFilesDir"), Qt::CaseInsensitive) == 0)
                result.strValue = QStringLiteral("/usr/bin");
            else if (strName.compare(QLatin1String("CommonFilesDir"), Qt::CaseInsensitive) == 0)
                result.strValue = QStringLiteral("/usr/share");
        } else if (root == RegRoot::CurrentUser && strKey.compare(kRegKeyShellFolders, Qt::CaseInsensitive) == 0) {
            result.fKeyOpened = true;
            if (strName.compare(QLatin1String("Desktop"), Qt::CaseInsensitive) == 0)
                result.strValue = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        }
        return result;
    }
};

} // namespace

std::unique_ptr<IRegistry> CreateRegistry()
{
    return std::make_unique<LinuxRegistryShim>();
}

} // namespace platform
