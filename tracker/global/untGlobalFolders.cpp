// The user's and the system's folders as Hourvane asks for them.
#include "untGlobal.h"

#include "untSpecialPaths.h"

#include "platform/Error.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

using namespace platform;

// The same folders, phrases and failures as the special-folder finder's.
QString TGlobal::GetWindowsPath()
{
    return objSysPaths->PathWindows();
}

QString TGlobal::GetSystemPath()
{
    return objSysPaths->PathSystem();
}

QString TGlobal::GetSpecialFolder(qint32 intFolderID)
{
    // A thrown failure gives the fallback's empty string, and a folder ID the finder does not know
    // also gives an empty string through value_or.
    return Guarded([&] { return QStringLiteral("searching spacial system folder of ID ") + QString::number(intFolderID); },
                   [] { return QString(); }, [&] { return Folders().ShellFolder(intFolderID).value_or(QString()); });
}

QString TGlobal::GetUserDocsPath()
{
    // Only failures that get past GetSpecialFolder's own guard reach this catch; the desktop path
    // is then returned in place of the documents folder.
    try {
        return RemoveFinalBackSlashes(GetSpecialFolder(csidl::Personal));
    } catch (const std::exception& e) {
        const QString strDesktop = GetDesktopPath();
        ReportError(QStringLiteral("getting user documents folder"), ExceptionText(e));
        return strDesktop;
    }
}

QString TGlobal::GetDesktopPath()
{
    return Guarded([] { return QStringLiteral("searching Desktop folder"); }, [] { return QString(); },
                   [&] {
                       const RegRead read = Registry().ReadString(RegRoot::CurrentUser, kRegKeyShellFolders,
                                                                  QStringLiteral("Desktop"));
                       // Only this lookup appends a trailing separator; a key that cannot be
                       // opened gives an empty string.
                       return read.fKeyOpened ? read.strValue + kPathSep : QString();
                   });
}

QString TGlobal::GetProgramsPath()
{
    return Guarded([] { return QStringLiteral("searching Program files folder"); }, [] { return QString(); },
                   [&] {
                       const RegRead read = Registry().ReadString(RegRoot::LocalMachine, kRegKeyCurrentVersion,
                                                                  QStringLiteral("ProgramFilesDir"));
                       // A key that cannot be opened gives a fixed default path.
                       return read.fKeyOpened ? read.strValue : QStringLiteral("C:\\Programmi");
                   });
}

QString TGlobal::GetCommFilesPath()
{
    return Guarded([] { return QStringLiteral("searching Common File folder"); }, [] { return QString(); },
                   [&] {
                       const RegRead read = Registry().ReadString(RegRoot::LocalMachine, kRegKeyCurrentVersion,
                                                                  QStringLiteral("CommonFilesDir"));
                       if (read.fKeyOpened)
                           return read.strValue;
                       // The fallback derives from the programs folder: "C:\P\" becomes "C:\P",
                       // then the separator, then "File comuni".
                       return RemoveFinalBackSlashes(GetProgramsPath()) + kPathSep + QStringLiteral("File comuni");
                   });
}
