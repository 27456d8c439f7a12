#include "platform/SystemFolders.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {
namespace {

QString Xdg(QStandardPaths::StandardLocation loc)
{
    return QStandardPaths::writableLocation(loc);
}

bool IsFolder(const QString& strPath)
{
    return !strPath.isEmpty() && QFileInfo(strPath).isDir();
}

// The desktop folder, or home when there is none.
QString DesktopOrHome()
{
    const QString strDesktop = Xdg(QStandardPaths::DesktopLocation);
    return IsFolder(strDesktop) ? strDesktop : QDir::homePath();
}

// The XDG documents folder (user-dirs.dirs, else ~/Documents), made when
// missing: a stand-in taken only because the folder did not exist yet would
// leave the application log behind once it appears. The desktop, then home,
// stand in only when it cannot be made.
QString DocumentsFolder()
{
    const QString strDocs = Xdg(QStandardPaths::DocumentsLocation);
    if (IsFolder(strDocs))
        return strDocs;
    // A file or a dead link in its place is never replaced.
    if (!strDocs.isEmpty() && QDir().mkpath(strDocs))
        return strDocs;
    return DesktopOrHome();
}

class LinuxSystemFolders final : public ISystemFolders {
public:
    QString ProgramFile() const override { return ProgramFilePath(); }

    std::optional<QString> ShellFolder(int intCsidl) const override
    {
        switch (intCsidl) {
        case csidl::Personal:
            return DocumentsFolder();
        case csidl::DesktopDirectory:
            return Xdg(QStandardPaths::DesktopLocation);
        case csidl::AppData:
            return Xdg(QStandardPaths::GenericConfigLocation);
        case csidl::Templates:
            return Xdg(QStandardPaths::TemplatesLocation);
        case csidl::Fonts:
            return Xdg(QStandardPaths::GenericDataLocation) + QStringLiteral("/fonts");
        case csidl::InternetCache:
            return Xdg(QStandardPaths::GenericCacheLocation);
        case csidl::Startup:
            return Xdg(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
        case csidl::CommonStartup:
            return QStringLiteral("/etc/xdg/autostart");
        case csidl::StartMenu:
        case csidl::Programs:
            return Xdg(QStandardPaths::ApplicationsLocation);
        case csidl::CommonStartMenu:
        case csidl::CommonPrograms:
            return QStringLiteral("/usr/share/applications");
        case csidl::CommonDesktopDirectory:
        case csidl::Favorites:
        case csidl::CommonFavorites:
        case csidl::SendTo:
        case csidl::PrintHood:
        case csidl::Cookies:
        default:
            return std::nullopt;
        }
    }

    // Where the system keeps its own programs, as Windows keeps notepad.exe.
    QString WindowsFolder() const override { return QStringLiteral("/usr/bin"); }
    QString SystemFolder() const override { return QStringLiteral("/usr/lib"); }
    QString TempFolder() const override { return QDir::tempPath(); }
    QString HomeFolder() const override { return QDir::homePath(); }
};

} // namespace

std::unique_ptr<ISystemFolders> CreateSystemFolders()
{
    return std::make_unique<LinuxSystemFolders>();
}

} // namespace platform
