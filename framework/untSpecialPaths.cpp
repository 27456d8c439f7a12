/*
 * Works out folder paths of the system and the user anew at each call. The paths come from three
 * sources: registry values read through the global object, the global object's folder queries, and
 * shell folders picked by csidl constants. Most public readers run inside Guarded with an empty
 * string as the fallback, so a failure yields "". Most results lose their final backslashes
 * through RemoveFinalBackSlashes.
 */
#include "untSpecialPaths.h"

#include "untGlobalBase.h"

#include "platform/Error.h"
#include "platform/Paths.h"

using namespace platform;

namespace {

QString RegistryFolder(RegRoot root, const QString& strKey, const QString& strName, const QString& strFallback)
{
    const RegRead read = GlobalBase().Registry().ReadString(root, strKey, strName);
    // The fallback is used only when the key cannot be opened. An opened key gives read.strValue
    // as it is, even when that is empty.
    return read.fKeyOpened ? read.strValue : strFallback;
}

// A system folder; an empty answer is an error.
QString SystemFolderOrRaise(QString (ISystemFolders::*fnQuery)() const)
{
    // The ISystemFolders query is called through a member pointer, so PathSystem and PathWindows
    // share one check. The Error thrown on an empty answer reaches the caller's Guarded, which
    // then returns "".
    const QString strPath = (GlobalBase().Folders().*fnQuery)();
    if (strPath.isEmpty())
        throw Error(QStringLiteral("The system folder is not known."));
    return strPath;
}

} // namespace

QString TSpecialPaths::PathThisApp() const
{
    TGlobalBase& g = GlobalBase();
    QString strFile = g.Folders().ProgramFile();
    qsizetype cut = strFile.size();
    // Scans back from the end to the last path boundary and keeps everything up to and including
    // it. For example "C:\App\prog.exe" becomes "C:\App\", then "C:\App" once the final
    // backslashes are removed. With no boundary, cut reaches 0 and the empty string is passed on.
    while (cut > 0 && !IsPathBoundary(strFile[cut - 1]))
        --cut;
    return g.RemoveFinalBackSlashes(strFile.left(cut));
}

QString TSpecialPaths::PathCommon() const
{
    TGlobalBase& g = GlobalBase();
    return g.Guarded([&] { return g.Texts().strSearchingCommon; }, [] { return QString(); },
                     [&] {
                         const RegRead read = g.Registry().ReadString(RegRoot::LocalMachine, kRegKeyCurrentVersion,
                                                                      QStringLiteral("CommonFilesDir"));
                         // An opened key wins even when its value is empty.
                         if (read.fKeyOpened)
                             return read.strValue;
                         // When the key cannot be opened, the result is the Program Files folder
                         // without its final backslashes, plus the separator and the configured
                         // sub-folder. For example "C:\Program Files\" becomes "C:\Program Files"
                         // + separator + sub-folder.
                         return g.RemoveFinalBackSlashes(PathPrograms()) + kPathSep + g.Texts().strCommonSubFolder;
                     });
}

QString TSpecialPaths::PathPrograms() const
{
    TGlobalBase& g = GlobalBase();
    return g.Guarded([&] { return g.Texts().strSearchingPrograms; }, [] { return QString(); },
                     [&] {
                         // The text fallback applies only when the current-version key cannot be
                         // opened.
                         return RegistryFolder(RegRoot::LocalMachine, kRegKeyCurrentVersion,
                                               QStringLiteral("ProgramFilesDir"), g.Texts().strProgramsFallback);
                     });
}

QString TSpecialPaths::PathSystem() const
{
    TGlobalBase& g = GlobalBase();
    return g.Guarded([&] { return g.Texts().strSearchingSystem; }, [] { return QString(); },
                     [&] { return SystemFolderOrRaise(&ISystemFolders::SystemFolder); });
}

QString TSpecialPaths::PathWindows() const
{
    TGlobalBase& g = GlobalBase();
    return g.Guarded([&] { return g.Texts().strSearchingWindows; }, [] { return QString(); },
                     [&] { return SystemFolderOrRaise(&ISystemFolders::WindowsFolder); });
}

QString TSpecialPaths::GetShellFolder(int intCsidl) const
{
    TGlobalBase& g = GlobalBase();
    // The csidl number is appended to the phrase, so an error message names the folder that was
    // sought.
    return g.Guarded([&] { return g.Texts().strSearchingShellFolder + QString::number(intCsidl); },
                     [] { return QString(); },
                     [&] { return g.Folders().ShellFolder(intCsidl).value_or(QString()); });
}

QString TSpecialPaths::ShellFolderNoFinalSep(int intCsidl) const
{
    return GlobalBase().RemoveFinalBackSlashes(GetShellFolder(intCsidl));
}

// Each accessor only picks its csidl constant; all share the guarded lookup and the removal of
// final separators.
QString TSpecialPaths::PathCookies() const { return ShellFolderNoFinalSep(csidl::Cookies); }
QString TSpecialPaths::PathDesktop() const { return ShellFolderNoFinalSep(csidl::DesktopDirectory); }
QString TSpecialPaths::PathAllUsersDekstop() const { return ShellFolderNoFinalSep(csidl::CommonDesktopDirectory); }
QString TSpecialPaths::PathDocuments() const { return ShellFolderNoFinalSep(csidl::Personal); }
QString TSpecialPaths::PathFavorites() const { return ShellFolderNoFinalSep(csidl::Favorites); }
QString TSpecialPaths::PathAllUsersFavorites() const { return ShellFolderNoFinalSep(csidl::CommonFavorites); }
QString TSpecialPaths::PathStartup() const { return ShellFolderNoFinalSep(csidl::Startup); }
QString TSpecialPaths::PathAllUsersStartup() const { return ShellFolderNoFinalSep(csidl::CommonStartup); }
QString TSpecialPaths::PathSendTo() const { return ShellFolderNoFinalSep(csidl::SendTo); }
QString TSpecialPaths::PathStartMenu() const { return ShellFolderNoFinalSep(csidl::StartMenu); }
QString TSpecialPaths::PathAllUsersStartMenu() const { return ShellFolderNoFinalSep(csidl::CommonStartMenu); }
QString TSpecialPaths::PathFonts() const { return ShellFolderNoFinalSep(csidl::Fonts); }
QString TSpecialPaths::PathApplicationData() const { return ShellFolderNoFinalSep(csidl::AppData); }
QString TSpecialPaths::PathProgramsMenu() const { return ShellFolderNoFinalSep(csidl::Programs); }
QString TSpecialPaths::PathAllUsersProgsMenu() const { return ShellFolderNoFinalSep(csidl::CommonPrograms); }
QString TSpecialPaths::PathPrinters() const { return ShellFolderNoFinalSep(csidl::PrintHood); }
QString TSpecialPaths::PathWebCache() const { return ShellFolderNoFinalSep(csidl::InternetCache); }
QString TSpecialPaths::PathTemplates() const { return ShellFolderNoFinalSep(csidl::Templates); }

QString TSpecialPaths::PathTemp() const
{
    TGlobalBase& g = GlobalBase();
    return g.Guarded([&] { return g.Texts().strSearchingTemp; }, [] { return QString(); },
                     [&] {
                         const QString strTemp = g.Folders().TempFolder();
                         // An empty or blank temp path is returned as it came. Only a path with
                         // content loses its final backslashes.
                         return txt::Trim(strTemp).isEmpty() ? strTemp : g.RemoveFinalBackSlashes(strTemp);
                     });
}
