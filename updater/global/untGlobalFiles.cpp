// The updater's file, folder and version helpers, and its forms of the shared
// file operations.
#include "untGlobal.h"

#include "untAppVersion.h"
#include "untCopyWalk.h"
#include "untSpecialPaths.h"

#include "platform/CommandLine.h"
#include "platform/Error.h"
#include "platform/Libraries.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextCursor>

#include <optional>

namespace vu {

namespace {

// Log lines and message-box lines are joined with this pair on every platform, not with the
// platform's own line end.
const QString kCrLf = QStringLiteral("\r\n");
constexpr QChar kSep = platform::kPathSep;

QString WithFinalSep(const QString& strFolder)
{
    // "/a" becomes "/a/" and "/a/" stays as it is; an empty folder name becomes the separator
    // alone.
    return strFolder.endsWith(kSep) ? strFolder : strFolder + kSep;
}

// The text after the last folder separator.
QString FileNamePart(const QString& strPath)
{
    // Walks back from the end until platform::IsPathBoundary accepts a character, so "/a/b.txt"
    // gives "b.txt" and a name with no boundary is returned whole.
    qsizetype cut = strPath.size();
    while (cut > 0 && !platform::IsPathBoundary(strPath[cut - 1]))
        --cut;
    return strPath.mid(cut);
}

// Everything up to and including the last folder separator; empty without one.
QString FolderPart(const QString& strPath)
{
    // Cuts the file-name part off the end, so "/a/b.txt" gives "/a/"; this relies on FileNamePart
    // always returning a suffix of the same string.
    return strPath.left(strPath.size() - FileNamePart(strPath).size());
}

// The extension with its dot, from the last "." of the file-name part; empty without one.
QString FileExtPart(const QString& strPath)
{
    // Only the name is searched, so a dot in a folder does not count: "/a.b/c" has no extension,
    // while "x.tar.gz" gives ".gz".
    const QString strName = FileNamePart(strPath);
    const qsizetype dot = strName.lastIndexOf(u'.');
    return dot >= 0 ? strName.mid(dot) : QString();
}

bool SameTextAscii(const QString& strA, const QString& strB)
{
    // Only ASCII letters are folded, so the comparison is case-insensitive for them alone.
    return txt::AsciiUpper(strA) == txt::AsciiUpper(strB);
}

// A directory entry of that name, also a link whose target is gone; never a folder.
bool FileEntryExists(const QString& strPath)
{
    const QFileInfo fi(strPath);
    // QFileInfo::exists follows links, so a dangling link fails it and is caught by isSymLink
    // instead.
    return (fi.exists() || fi.isSymLink()) && !fi.isDir();
}

// The version reader of a file; only regular files are read, since a FIFO
// or a device would block the read.
QString VersionSource(const QString& strFile)
{
    return QFileInfo(strFile).isFile() ? strFile : QString();
}

// What one search hands down to the searches of its sub-folders.
struct FindRequest {
    QString strRoot; // the search's own start folder, with its final separator
    // Either the exact text "*.*" for every file, or a star followed by the dotted extension, such
    // as "*.txt".
    QString strExtToFind;
    bool fRecurse;
    // Without it only bare names are listed; with it, full paths or paths rewritten against the
    // start folder.
    bool fShowPath;
    // Replaces the start folder in each listed path with the "|$AppPath$|" marker; it applies only
    // when fShowPath is set.
    bool fUseAppPath;
    TCopyWalk* pCopyWalk; // a copy's walk, which enters links to folders once
};

// One folder of a search; each folder reports its own errors and the search
// of the folders above goes on.
void FindFilesIn(TGlobal& g, const QString& strFolder, const FindRequest& request, bool fFindFolders,
                 QStringList& slContent)
{
    g.Guarded(
        [&] {
            return QStringLiteral("durante la ricerca in ") + txt::Quoted(strFolder) +
                   QStringLiteral(" dei file con estensione ") + txt::Quoted(request.strExtToFind);
        },
        [] {},
        [&] {
            // Only the literal "*.*" selects every file; any other pattern goes through the
            // extension test below.
            const bool fAllFiles = request.strExtToFind == QStringLiteral("*.*");
            const QString strExtUpper = txt::AsciiUpper(request.strExtToFind);
            // Unsorted, as a directory search gives them, hidden and system entries included.
            QDirIterator it(strFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            while (it.hasNext()) {
                const QFileInfo fi = it.nextFileInfo();
                // Pumping events on every entry keeps the window responsive, but it lets another
                // search start meanwhile, which is why the start folder travels in the request.
                g.ProcessMessages();
                const QString strName = fi.fileName();
                // Folders never reach the extension test below: they are listed only when
                // fFindFolders is set, then possibly entered.
                if (fi.isDir()) {
                    if (fFindFolders)
                        slContent.append(strFolder + strName);
                    // A link to a folder is listed but never entered, so a link loop cannot
                    // hang; a copy enters it once.
                    const bool fEnter =
                        request.pCopyWalk ? request.pCopyWalk->Enters(strFolder + strName) : !fi.isSymLink();
                    // Sub-searches get false for fFindFolders, so only the start folder's direct
                    // sub-folders are ever listed as folders.
                    if (request.fRecurse && fEnter)
                        FindFilesIn(g, strFolder + strName + kSep, request, false, slContent);
                    continue;
                }
                // The name's extension is prefixed with a star and compared without ASCII case:
                // "a.TXT" gives "*.TXT", which matches "*.txt"; a name with no extension gives "*"
                // and matches only a pattern of "*".
                if (!fAllFiles && txt::AsciiUpper(u'*' + FileExtPart(strName)) != strExtUpper)
                    continue;
                if (!request.fShowPath) {
                    slContent.append(strName);
                } else if (!request.fUseAppPath) {
                    slContent.append(strFolder + strName);
                } else {
                    QString strShown = strFolder;
                    // The first case-insensitive occurrence of the root is replaced, wherever it
                    // lies: with root "/opt/app/", folder "/opt/app/sub/" becomes
                    // "|$AppPath$|/sub/".
                    const qsizetype at = strShown.indexOf(request.strRoot, 0, Qt::CaseInsensitive);
                    if (at >= 0)
                        strShown.replace(at, request.strRoot.size(), QStringLiteral("|$AppPath$|") + kSep);
                    slContent.append(strShown + strName);
                }
            }
        });
}

// The installer product's core files.
const QString kPLSetup = QStringLiteral("PLSetup") + platform::kExeSuffix;
const QString kPLUninstall = QStringLiteral("PLUninst") + platform::kExeSuffix;
const QString kPLCoreLib = QStringLiteral("PLCore.dll");
const QString kPLLangLib = QStringLiteral("PLLang.dll");
// The script must stay last in PLCoreFiles, since ExistsPL drops the last entry to leave the
// script out.
const QString kPLScript = QStringLiteral("PLScript.pls");

} // namespace

// --- forms of the shared operations ---

void TGlobal::FindFiles(QString strPath, QString strExtToFind, QStringList& slContent, bool fRecurse,
                        bool fShowPath, bool fUseAppPath, bool fFindFolders)
{
    // A plain search passes no copy walk, so links to folders are listed but never entered.
    FindFilesWalk(strPath, strExtToFind, slContent, fRecurse, fShowPath, fUseAppPath, fFindFolders, nullptr);
}

void TGlobal::FindFilesWalk(QString strPath, QString strExtToFind, QStringList& slContent, bool fRecurse,
                            bool fShowPath, bool fUseAppPath, bool fFindFolders, TCopyWalk* pCopyWalk)
{
    // The wait cursor lasts for the whole search, nested searches included, and goes when this
    // call returns.
    TWaitCursor cursor;
    const QString strFolder = WithFinalSep(strPath);
    // The first search owns the shared field and empties it when it ends,
    // also after an error. Each search lists against its own start folder,
    // so one that starts while another runs is not listed against the other's.
    struct AuxPathOwner {
        QString& str;
        // True only when the shared field was empty on entry; a search started while another runs
        // leaves the field as it found it.
        bool fOwner;
        ~AuxPathOwner()
        {
            if (fOwner)
                str.clear();
        }
    } owner{strAuxOriginalPath, strAuxOriginalPath.isEmpty()};
    if (owner.fOwner)
        strAuxOriginalPath = strFolder;
    // The start folder goes into the request as the root for the "|$AppPath$|" rewrite; the
    // separate fFindFolders argument lets sub-searches turn folder listing off.
    FindFilesIn(*this, strFolder, {strFolder, strExtToFind, fRecurse, fShowPath, fUseAppPath, pCopyWalk},
                fFindFolders, slContent);
}

bool TGlobal::CopyAll(QString strSource, QString strDest, qint64& i64CopiedBytes, bool fShowFullPath,
                      bool fLogProcess, QPlainTextEdit* memLogMemo, bool fProgress, QProgressBar* pbProgress,
                      QLabel* labPercent, qint64 i64TotSize)
{
    // Kept for the whole copy, across the search and every file.
    TWaitCursor cursor;
    return Guarded(
        [&] {
            return QStringLiteral("durante la copia del contenuto della cartella ") + txt::Quoted(strSource) +
                   QStringLiteral(" nella cartella ") + txt::Quoted(strDest);
        },
        [] { return false; },
        [&] {
            // Blank names would mean the root folder.
            if (txt::Trim(strSource).isEmpty() || txt::Trim(strDest).isEmpty())
                return false;
            // Every listed path starts with the source folder as the search writes it;
            // only that start is replaced, never the same text further on.
            const QString strSrcFolder = WithFinalSep(strSource);
            // The search lists files only, recursively, with full paths that start with the source
            // folder as written; the walk decides which folder links are entered.
            QStringList slFiles;
            TCopyWalk walk(strSrcFolder);
            FindFilesWalk(strSource, QStringLiteral("*.*"), slFiles, true, true, false, false, &walk);
            const QString strDstFolder = WithFinalSep(strDest);
            // Logging needs both the flag and a memo; without a memo it is silently off.
            const bool fLog = fLogProcess && memLogMemo;
            bool fAllDone = true;
            for (const QString& strFile : slFiles) {
                ProcessMessages();
                // Drops the source prefix: with source "/s" and file "/s/d/f", the relative part
                // is "d/f" and the target is the destination folder plus "d/f".
                const QString strRel = strFile.mid(strSrcFolder.size());
                const QString strTarget = strDstFolder + strRel;
                if (fLog)
                    WriteTxt(QString(7, u' ') + (fShowFullPath ? strFile : strRel) +
                                              QStringLiteral("..... "), memLogMemo, false);
                // Missing target folders are created before each file, so a nested file can be
                // copied before any file of its parent folder.
                const QString strTargetFolder = RemoveFinalBackSlashes(FolderPart(strTarget));
                if (!QFileInfo(strTargetFolder).isDir())
                    MakeTreeFolder(strTargetFolder);
                bool fDone = false;
                // An existing target counts as done; it is tested as written, not as a pattern.
                if (FileEntryExists(strTarget)) {
                    fDone = true;
                    if (fLog)
                        WriteTxt(QStringLiteral("[già esistente]") + kCrLf, memLogMemo, false);
                } else {
                    // The target's folder and its file name are passed apart, so the copy keeps
                    // the relative layout under the destination.
                    fDone = VantaCopyFile(strFile, strTargetFolder, true, FileNamePart(strTarget));
                    if (fLog)
                        WriteTxt((fDone ? QStringLiteral("OK") : QStringLiteral("ERRORE!!!")) + kCrLf, memLogMemo, false);
                }
                if (fDone) {
                    // Adds the source's size both for copied files and for targets that already
                    // existed, so progress can reach the total on a second run; i64CopiedBytes is
                    // never reset here and keeps adding across calls.
                    i64CopiedBytes += GetFileSize(strFile);
                    // The bar is moved only when the flag is set and both the bar and the label
                    // exist.
                    if (fProgress && pbProgress && labPercent)
                        UpdateProgBar(pbProgress, i64TotSize, i64CopiedBytes, labPercent);
                }
                // A failed file does not stop the loop; the remaining files are still tried and
                // the failure shows only in the result.
                fAllDone = fAllDone && fDone;
            }
            // A folder that could not be read left its content out.
            return fAllDone && walk.ReadEveryFolder();
        });
}

bool TGlobal::IsEmptyFld(QString strFolder)
{
    // The start folder's sub-folders are listed as well, so a folder that holds only an empty
    // sub-folder still counts as not empty.
    QStringList slContent;
    FindFiles(strFolder, QStringLiteral("*.*"), slContent, true, true, false, true);
    return slContent.isEmpty();
}

QString TGlobal::GetStrFileDateTime(QString strFileName, bool fOnlyDate)
{
    return Guarded([] { return QStringLiteral("durante la ricerca della data/ora del file "); },
                   [] { return QString(); },
                   [&] {
                       const QFileInfo fi(strFileName);
                       // An empty name, a missing entry or a folder gives an empty string, as does
                       // an invalid modification time below.
                       if (strFileName.isEmpty() || !fi.exists() || fi.isDir())
                           return QString();
                       const QDateTime dt = fi.lastModified();
                       if (!dt.isValid())
                           return QString();
                       // The date alone or the full date and time, in the forms Formats()
                       // provides.
                       return fOnlyDate ? Formats().FormatDate(dt.date()) : Formats().FormatDateTime(dt);
                   });
}

bool TGlobal::IsLegalFilePath(QString strName)
{
    return Guarded([] { return QStringLiteral("durante il controllo della legalità del percorso"); },
                   [] { return true; },
                   [&] {
                       // Any of these characters makes the path illegal; if the check throws, the
                       // fallback answers true.
                       for (const QChar c : QStringView(u"*?\"<>|")) {
                           if (strName.contains(c))
                               return false;
                       }
                       // Only a drive's colon, at the second character, is legal.
                       return StrPosInStr(QStringLiteral(":"), strName, 3) == 0;
                   });
}

namespace {

// The dialogs' first folder; a file whose folder is gone opens in the updater's own folder.
QString DialogFolder(TGlobal& g, const QString& strInitPath)
{
    // For an existing file the dialog opens in its folder; when that part is empty or not a
    // folder, the configured default data folder is used.
    if (g.FileExists(strInitPath, true)) {
        const QString strFolder = FolderPart(strInitPath);
        if (!strFolder.isEmpty() && QFileInfo(strFolder).isDir())
            return strFolder;
        return g.objAppConfig->strDefAppDataFld;
    }
    // A folder path is used as it stands; anything else leaves the dialog's starting place to
    // OpenSaveFileDialog.
    if (!strInitPath.isEmpty() && QFileInfo(strInitPath).isDir())
        return strInitPath;
    return QString();
}

} // namespace

QString TGlobal::OpenFileDialog(QString strTitle, QString strFilter, QString strDefExt, QString strInitPath,
                                QString strFileName)
{
    QString strName = strFileName;
    if (!OpenSaveFileDialog(AppWindow(), strDefExt, strFilter, DialogFolder(*this, strInitPath), strTitle, strName,
                            true))
        return QString();
    // A chosen name that is not an existing file is dropped, so callers get either a real file or
    // an empty string.
    return FileExists(strName, true) ? strName : QString();
}

QString TGlobal::SaveFileDialog(QString strTitle, QString strFilter, QString strDefExt, QString strInitPath,
                                QString strFileName)
{
    QString strName = strFileName;
    if (!OpenSaveFileDialog(AppWindow(), strDefExt, strFilter, DialogFolder(*this, strInitPath), strTitle, strName,
                            false))
        return QString();
    // A save dialog may name a file that does not exist yet, so no check is made.
    return strName;
}

void TGlobal::ExecuteProcess(QString FileName, QString Params, qint32 Show)
{
    // The comparison is exact and case-sensitive, so only the configured registry-editor path
    // takes the elevated route.
    if (FileName != objAppConfig->strFileRegEdit) {
        TGlobalBase::ExecuteProcess(FileName, Params, Show);
        return;
    }
    // The registry editor needs administrator rights; it is not awaited and Show does not apply.
    RunAsAdministrator(AppWindow(), FileName, Params, false);
}

// --- the updater's own ---

bool TGlobal::CheckReg(QString strFileName)
{
    return Guarded(
        [&] {
            return QStringLiteral("durante il controllo registrazione necessaria del file ") + txt::Quoted(strFileName);
        },
        [] { return false; },
        [&] {
            const QString strName = txt::Trim(strFileName);
            // A name that is not an existing file never needs registration; the trimmed name is
            // the one tested.
            if (!FileExists(strName, true))
                return false;
            const QString strPart = txt::AsciiUpper(FileNamePart(strName));
            // These two runtime libraries are never registered, whatever their exports.
            if (strPart == QStringLiteral("MSVBVM50.DLL") || strPart == QStringLiteral("MSVBVM60.DLL"))
                return false;
            if (SameTextAscii(FileExtPart(strName), QStringLiteral(".dll")))
                return platform::LibraryExports(strFileName, QStringLiteral("DllRegisterServer")).value_or(false);
            // Any file that is neither a library nor one of the two runtimes needs registration
            // only when its extension is ".ocx".
            return SameTextAscii(FileExtPart(strFileName), QStringLiteral(".ocx"));
        });
}

QStringList TGlobal::PLCoreFiles()
{
    // The order matters: the script comes last, and ExistsPL drops the last entry when the script
    // is left out.
    return {kPLSetup, kPLUninstall, kPLCoreLib, kPLLangLib, kPLScript};
}

bool TGlobal::ExistsPL(QString strPath, bool fIncludeScript, bool fMsgWarning)
{
    const QString strFolder = RemoveFinalBackSlashes(strPath) + kSep;
    // Captured by the fallback, so an error after the check returns the result already reached
    // instead of false.
    bool fResult = false;
    return Guarded(
        [&] {
            return QStringLiteral("durante la ricerca dei file fondamentali di Pellatra nella cartella ") +
                   txt::Quoted(strFolder);
        },
        [&] { return fResult; },
        [&] {
            QStringList slFiles = PLCoreFiles();
            if (!fIncludeScript)
                slFiles.removeLast();
            QString strMissing;
            for (const QString& strFile : slFiles) {
                // Stops at the first missing file, so the warning names only that one even when
                // more are missing.
                if (!FileExists(strFolder + strFile, true)) {
                    strMissing = strFile;
                    break;
                }
            }
            fResult = strMissing.isEmpty();
            if (!fResult && fMsgWarning) {
                const QStringList slLines = {
                    QStringLiteral("Uno o più file fondamentali di Pellatra non sono stati trovati nella cartella ") +
                        txt::Quoted(RemoveFinalBackSlashes(strFolder)) + u'.',
                    QString(),
                    QStringLiteral("Selezionare la cartella corretta da"),
                    QStringLiteral("Strumenti -> Opzioni -> Percorsi -> Cartella Pellatra"),
                    QStringLiteral("o reinstallare Pellatra Suite."),
                    QString(),
                    QStringLiteral("File non trovato: ") + strMissing,
                };
                // The warning is modal and shown only when asked for; the result is the same
                // either way.
                QVMsgBox(AppWindow(), slLines.join(kCrLf), QStringLiteral("Pellatra non trovato"), QString(),
                         QVMB_ICON_ERROR, QVMB_BTN_OK);
            }
            return fResult;
        });
}

void TGlobal::SplitPathComponents(QString strPath, QStringList& slComponents)
{
    // An empty path adds nothing; otherwise the components are appended, and entries already in
    // the list are kept.
    if (strPath.isEmpty())
        return;
    // "/a/b" splits into "", "a", "b", and the leading empty entry is dropped; empty entries from
    // doubled separators are kept.
    QStringList slParts = strPath.split(kSep);
    // The text before the first separator is a component only when there is some.
    if (slParts.first().isEmpty())
        slParts.removeFirst();
    slComponents.append(slParts);
}

QString TGlobal::GetRelativePath(QString strFullAbsPath, QString strBasePath)
{
    QString strResult;
    return Guarded([] { return QStringLiteral("durante la conversione del percorso da assoluto a relativo"); },
                   [&] { return strResult; },
                   [&] {
                       QStringList slFull;
                       QStringList slBase;
                       SplitPathComponents(strFullAbsPath, slFull);
                       SplitPathComponents(strBasePath, slBase);
                       qsizetype k = 0;
                       // Counts the leading components that match exactly, with case.
                       while (k < slFull.size() && k < slBase.size() && slFull[k] == slBase[k])
                           ++k;
                       // Paths with no first component in common cannot be made relative;
                       // strResult is set first so the fallback returns the full path unchanged.
                       if (k == 0) {
                           strResult = strFullAbsPath;
                           throw platform::Error(QStringLiteral("I percorsi non hanno una base comune"));
                       }
                       // Each remaining base component adds one step up; empty ones, such as from
                       // a final separator, add none.
                       for (qsizetype i = k; i < slBase.size(); ++i) {
                           if (!slBase[i].isEmpty())
                               strResult += QStringLiteral("..") + kSep;
                       }
                       for (qsizetype i = k; i < slFull.size(); ++i)
                           strResult += slFull[i] + kSep;
                       // Trace: full "/x/y/z" and base "/x/w" share only "x", giving "../" then
                       // "y/z/", and the final separator is cut to "../y/z".
                       while (strResult.endsWith(kSep))
                           strResult.chop(1);
                       return strResult;
                   });
}

QString TGlobal::GetFileVersion(QString strFile, QString strDotExtFilter)
{
    if (!FileExists(strFile, true))
        return QString();
    // A blank filter accepts every file; otherwise the dotted extension must match without ASCII
    // case, such as ".exe".
    if (!txt::Trim(strDotExtFilter).isEmpty() && !SameTextAscii(FileExtPart(strFile), strDotExtFilter))
        return QString();
    TVersionInfo ver(VersionSource(strFile));
    const QString strVersion = ver.FileVersion();
    // A version read as ".." counts as no version and gives an empty string.
    return strVersion == QStringLiteral("..") ? QString() : strVersion;
}

QString TGlobal::GetFileVersionForUpdater(QString strFile)
{
    if (!FileExists(strFile, true))
        return QStringLiteral("???");
    TVersionInfo ver(VersionSource(strFile));
    // Always four dotted parts, read from the same version source as GetFileVersion.
    return ver.MajorNumber() + u'.' + ver.MinorNumber() + u'.' + ver.ReleaseNumber() + u'.' + ver.BuildNumber();
}

qint64 TGlobal::GetFileSizeByFind(QString fnFileName)
{
    return Guarded([&] { return Texts().strFileSize + txt::Quoted(fnFileName); }, [] { return qint64(-1); },
                   [&] {
                       // The last part of the path may hold "*" or "?"; a path ending in a
                       // separator has none and gives -1.
                       const QString strPattern = FileNamePart(fnFileName);
                       if (strPattern.isEmpty())
                           return qint64(-1);
                       const QFileInfo fiWhole(fnFileName);
                       // An existing entry, or a dangling link, is measured directly without any
                       // pattern match.
                       if (fiWhole.exists() || fiWhole.isSymLink())
                           return fiWhole.size();
                       // A plain name that does not exist gives -1 without listing the folder.
                       if (!strPattern.contains(u'*') && !strPattern.contains(u'?'))
                           return qint64(-1);
                       QString strFolder = FolderPart(fnFileName);
                       // A pattern with no folder part is searched in the current directory.
                       if (strFolder.isEmpty())
                           strFolder = QStringLiteral(".");
                       QDirIterator it(strFolder,
                                       QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
                       while (it.hasNext()) {
                           const QFileInfo fi = it.nextFileInfo();
                           // The first entry matched in the iterator's unsorted order wins;
                           // folders can match too, since all entries are listed.
                           if (txt::WildMatch(fi.fileName(), strPattern))
                               return fi.size();
                       }
                       return qint64(-1);
                   });
}

QString TGlobal::GetLongFileNameFromParamStr()
{
    const QStringList slArgs = QCoreApplication::arguments();
    try {
        // Arguments are rejoined with single spaces, so a path with spaces that was split into
        // several arguments is whole again; with no arguments the result is empty.
        const QString strJoined = slArgs.mid(1).join(u' ');
        const QString strLong = GetLongFileName(strJoined);
        return strLong.isEmpty() ? strJoined : strLong;
    } catch (const std::exception&) {
        // If the long-name lookup throws, only the first argument is returned, not the joined
        // text.
        return slArgs.value(1);
    }
}

QString TGlobal::ExtractFileExtOnly(QString strFileName, bool fUpperCase)
{
    QString strExt;
    try {
        // "a.txt" gives "txt", or "TXT" in upper case; "a." and "a" both give "(nessuno)".
        strExt = FileExtPart(strFileName);
        const QString strBare = strExt.mid(1);
        if (txt::Trim(strBare).isEmpty())
            return QStringLiteral("(nessuno)");
        return fUpperCase ? txt::AsciiUpper(strBare) : strBare;
    } catch (const std::exception&) {
        return strExt;
    }
}

bool TGlobal::IsLegalDriveName(QString strName)
{
    // "C:" passes; a longer name or one whose second character is not a colon does not.
    return strName.size() == 2 && strName.indexOf(u':') == 1;
}

bool TGlobal::IsAbsPath(QString strPath)
{
    return Guarded([] { return QStringLiteral("durante il controllo di path assoluto"); }, [] { return false; },
                   [&] { return StrPosInStr(QStringLiteral(":"), strPath, 1) == 2; });
}

bool TGlobal::WriteBytesToFile(QString strOutFile, QString strBuffer, bool fShowMsg)
{
    return Guarded([] { return QStringLiteral("durante la scrittura del buffer sul file "); }, [] { return false; },
                   [&] {
                       // A character that is no byte fails before the file is touched.
                       QByteArray bytes(strBuffer.size(), '\0');
                       for (qsizetype i = 0; i < strBuffer.size(); ++i) {
                           const char16_t c = strBuffer[i].unicode();
                           if (c > 0xFF)
                               throw platform::Error(QStringLiteral("Il carattere U+%1 in posizione %2 non è un byte")
                                                         .arg(QString::number(c, 16).toUpper(), 4, QLatin1Char('0'))
                                                         .arg(i + 1));
                           bytes[i] = char(c);
                       }
                       // QSaveFile writes to a temporary file and replaces the target only on
                       // commit, so a failed write leaves the old file in place.
                       QSaveFile file(strOutFile);
                       if (!file.open(QIODevice::WriteOnly))
                           throw platform::Error(file.errorString());
                       if (file.write(bytes) != bytes.size() || !file.commit())
                           throw platform::Error(file.errorString());
                       // The size shown is read back from the written file, not taken from the
                       // buffer.
                       if (fShowMsg)
                           QVMsgBox(AppWindow(),
                                    QStringLiteral("Scritti ") + QString::number(QFileInfo(strOutFile).size()) +
                                        QStringLiteral(" bytes sul file ") + strOutFile,
                                    AppTitle(), QString(), QVMB_ICON_INFO, QVMB_BTN_OK);
                       return true;
                   });
}

void TGlobal::UpdateFrmCaption([[maybe_unused]] QString capFrmCaption, QString strNewText)
{
    // The caption arrives as a copy, so the change reaches no window.
    capFrmCaption = strNewText;
}

} // namespace vu
