// File and folder helpers of the global object.
#include "untGlobalBase.h"

#include "untCopyWalk.h"

#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/TextEncoding.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace {

// Every line written by SaveTxtFile and returned by LoadTxtFile ends with CR LF, whatever the
// platform's own line end is.
const QString kCrLf = QStringLiteral("\r\n");
// Every path in this file is built and split with this one separator.
constexpr QChar kSep = platform::kPathSep;

QChar AsciiUpperChar(QChar c)
{
    // Only a to z are shifted, by the distance between the two cases, so name matching ignores
    // case for ASCII letters only; accented and other letters must match exactly.
    return (c >= u'a' && c <= u'z') ? QChar(char16_t(c.unicode() - (u'a' - u'A'))) : c;
}

// Matches with "*" (any run, also empty) and "?" (exactly one character). It backtracks only to
// the last star: star holds that star's pattern index and resume holds the name index it has
// swallowed up to. For name "ab.txt" against "*.TXT", the star first takes nothing, "." fails
// against "a" and then "b", the star grows twice, and the rest matches letter by letter.
bool GlobMatch(QStringView name, QStringView pattern)
{
    qsizetype n = 0, p = 0, star = -1, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == u'?' || AsciiUpperChar(pattern[p]) == AsciiUpperChar(name[n]))) {
            ++p;
            ++n;
        } else if (star >= 0) {
            // A mismatch after a star lets the star take one more name character, then retries the
            // pattern just after it.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty rest, so "" matches "*" but not "?".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}


bool ContainsAnyOf(QStringView text, QStringView chars)
{
    // False for an empty set of characters.
    return std::any_of(chars.begin(), chars.end(), [&](QChar c) { return text.contains(c); });
}

bool HasWildcards(QStringView text)
{
    return ContainsAnyOf(text, u"*?");
}

// Runs fnEntry for the entries of a folder whose names match the pattern, as a
// directory search gives them: unsorted, hidden and system entries included.
// fnEntry returns false to end the search.
template <typename Fn>
void SearchFolder(const QString& strFolder, QStringView pattern, Fn&& fnEntry)
{
    // The walk does not recurse: it sees only the folder's direct entries, and "." and ".." are
    // left out.
    QDirIterator it(strFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo fi = it.nextFileInfo();
        // The match uses txt::WildMatch rather than a Qt name filter, so "*.*" also takes names
        // without a dot. fnEntry is called only for matching names.
        if (txt::WildMatch(fi.fileName(), pattern) && !fnEntry(fi))
            return;
    }
}

// True when a directory entry of that name exists, also a link whose target is gone.
bool EntryExists(const QString& strPath)
{
    const QFileInfo fi(strPath);
    // QFileInfo::exists follows links and is false for a dangling one, so isSymLink is also asked.
    return fi.exists() || fi.isSymLink();
}

QString FileNamePart(const QString& strPath)
{
    // With no separator, lastIndexOf gives -1, so the whole string is the name. A path ending in
    // the separator gives an empty name.
    return strPath.mid(strPath.lastIndexOf(kSep) + 1);
}

QString FolderPart(const QString& strPath)
{
    // Keeps the trailing separator. A path without one gives an empty folder part.
    return strPath.left(strPath.lastIndexOf(kSep) + 1);
}

// Copies one regular file through a temporary file beside the target, so a
// failed copy never leaves a half-written target. Like the Windows copy, the
// target gets the source's permissions and modification time; an owner-only
// copy is made its owner's alone instead, or keeps the mode of the target it
// replaces.
bool CopyOneFile(const QString& strSource, const QString& strTarget, bool fReplace, bool fOwnerOnly = false)
{
    const QFileInfo fiSource(strSource);
    // FIFOs and devices would block the read or never end.
    if (!fiSource.isFile())
        return false;
    // Without fReplace, any existing entry fails the copy, even a dangling link.
    if (!fReplace && EntryExists(strTarget))
        return false;
    QFile in(strSource);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Tested before the QSaveFile opens, since the open must not change the answer. Until commit,
    // writing goes to a temporary file and the target is untouched.
    const bool fNewTarget = !EntryExists(strTarget);
    QSaveFile out(strTarget);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Before any content is written.
    if (fOwnerOnly && fNewTarget && !out.setPermissions(platform::kOwnerOnlyFile))
        return false;
    // Reads in chunks of 1 << 20, that is 1048576 bytes. An empty chunk before atEnd is a read
    // failure. On any early return the uncommitted QSaveFile is discarded.
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
    }
    if (in.error() != QFileDevice::NoError || !out.flush())
        return false;
    // The result of setting the source's permissions is ignored; only the commit decides success.
    if (!fOwnerOnly)
        out.setPermissions(fiSource.permissions());
    out.setFileTime(fiSource.lastModified(), QFileDevice::FileModificationTime);
    // Commit replaces the target in one step. Only its result tells whether the copy is in place.
    return out.commit();
}

// An entry below a copied folder, relative to it.
struct TreeEntry {
    // Path relative to the source root. Folder entries carry no trailing separator.
    QString strRel;
    // True for a folder, which the copy creates with mkpath; false for a file, which it copies.
    bool fFolder;
};

// The tree below a folder, each folder before its content. A folder that the
// walk does not enter is left out: its content is copied elsewhere.
void ListTree(const QString& strFolder, const QString& strRel, QList<TreeEntry>& entries, TCopyWalk& walk)
{
    // Each folder is appended before the walk recurses into it, so folders come before their
    // content. strRel grows by the entry name plus a separator at each level, and Enters is asked
    // with the full source path.
    SearchFolder(strFolder + strRel, u"*", [&](const QFileInfo& fi) {
        const QString strEntry = strRel + fi.fileName();
        if (fi.isDir()) {
            if (walk.Enters(strFolder + strEntry)) {
                entries.append({strEntry, true});
                ListTree(strFolder, strEntry + kSep, entries, walk);
            }
        } else {
            entries.append({strEntry, false});
        }
        return true;
    });
}

// Adds the sizes of the files below strFolder to total. Links add nothing and
// are never entered, so a link loop cannot hang the walk; a folder that cannot
// be read is an error.
void AddFolderSize(const QString strFolder, qint64& total, QString& strCurrent, TGlobalBase& g)
{
    // Tracks the folder being walked so that the caller's error text can name it. The walk also
    // restores it after each subfolder.
    strCurrent = strFolder;
    const QFileInfo fiFolder(strFolder);
    // ENOTDIR when something that is not a folder stands there, ENOENT when nothing does.
    if (!fiFolder.isDir())
        throw platform::Error(platform::SystemErrorText(fiFolder.exists() ? ENOTDIR : ENOENT));
    // Listing a folder and reading its entries needs both read and execute permission on it.
    if (!fiFolder.isReadable() || !fiFolder.isExecutable())
        throw platform::Error(platform::SystemErrorText(EACCES));
    SearchFolder(strFolder, u"*", [&](const QFileInfo& fi) {
        g.ProcessMessages();
        if (fi.isSymLink())
            return true;
        if (fi.isDir()) {
            // strFolder is taken by value, so changing strCurrent here or in a nested call never
            // changes the folder being walked. After a subfolder returns, strCurrent names this
            // folder again for later errors.
            AddFolderSize(strFolder + fi.fileName() + kSep, total, strCurrent, g);
            strCurrent = strFolder;
        } else if (fi.exists()) {
            total += fi.size();
        } else {
            // Links were skipped above, so an entry that does not exist now was listed and then
            // vanished.
            throw platform::Error(platform::SystemErrorText(ENOENT));
        }
        return true;
    });
}

// The local modification time of an existing file; nothing for a folder.
std::optional<QDateTime> FileModified(const QString& strFileName)
{
    // Empty names, missing entries and folders give nothing. So does a time that Qt cannot read.
    const QFileInfo fi(strFileName);
    if (strFileName.isEmpty() || !fi.exists() || fi.isDir())
        return std::nullopt;
    const QDateTime dt = fi.lastModified();
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

// The root, the home folder and every folder that holds the home folder.
bool HoldsHome(const QString& strCleanPath)
{
    // Compares both the cleaned and the link-resolved forms of the path and the home folder, so a
    // link or another spelling cannot hide the home. For a home under "/home", the path "/home"
    // holds it, while "/home/us" does not, because the added separator stops partial names.
    const QString strHome = QDir::cleanPath(QDir::homePath());
    const QString paths[] = {strCleanPath, QFileInfo(strCleanPath).canonicalFilePath()};
    const QString homes[] = {strHome, QFileInfo(strHome).canonicalFilePath()};
    for (const QString& strPath : paths) {
        // The root is tested on its own: a separator added to "/" would give "//", which prefixes
        // nothing.
        if (strPath == QStringLiteral("/"))
            return true;
        // canonicalFilePath is empty for a path that does not exist, so that form is skipped.
        if (strPath.isEmpty())
            continue;
        for (const QString& strHomeForm : homes) {
            if (!strHomeForm.isEmpty() && (strHomeForm == strPath || strHomeForm.startsWith(strPath + kSep)))
                return true;
        }
    }
    return false;
}

QString TwoDigits(int intValue)
{
    // Pads to at least two digits: 7 gives "07", while 123 stays "123".
    return QStringLiteral("%1").arg(intValue, 2, 10, QLatin1Char('0'));
}

} // namespace

bool txt::WildMatch(QStringView name, QStringView pattern)
{
    // A pattern ending in ".*" also matches the name without that ending. "readme" fails "*.*",
    // because that needs a dot, but matches "*". So "*.*" matches every name.
    return GlobMatch(name, pattern) || (pattern.endsWith(u".*") && GlobMatch(name, pattern.chopped(2)));
}

bool TGlobalBase::FileExists(QString fnFileName, bool fFullPath)
{
    return Guarded([&] { return m_texts.strCheckingExists + txt::Quoted(fnFileName); }, [] { return false; },
                   [&] {
                       // isDir follows links, so a link to a folder is refused too. So is a blank
                       // name.
                       if (QFileInfo(fnFileName).isDir() || txt::Trim(fnFileName).isEmpty())
                           return false;
                       if (!fFullPath)
                           return QFileInfo::exists(fnFileName);
                       const qsizetype cut = fnFileName.lastIndexOf(kSep);
                       // A full path needs a separator; a bare name without one is refused.
                       if (cut < 0)
                           return false;
                       // A name that exists as written counts even when it holds "*" or "?".
                       if (EntryExists(fnFileName))
                           return true;
                       // Wildcards count only in the last component. A matching entry of any kind
                       // counts, a folder too.
                       const QStringView pattern = QStringView(fnFileName).mid(cut + 1);
                       if (!HasWildcards(pattern))
                           return false;
                       bool fFound = false;
                       SearchFolder(fnFileName.left(cut + 1), pattern, [&](const QFileInfo&) {
                           fFound = true;
                           // Returning false ends the search at the first match.
                           return false;
                       });
                       return fFound;
                   });
}

void TGlobalBase::FindFiles(QString strPath, QString strExtToFind, QStringList& objStrList, bool fRecurse,
                            bool fShowPath, bool fFindFolders)
{
    // No copy walk: links to folders are listed but never entered.
    FindFilesWalk(strPath, strExtToFind, objStrList, fRecurse, fShowPath, fFindFolders, nullptr);
}

void TGlobalBase::FindFilesWalk(QString strPath, QString strExtToFind, QStringList& objStrList, bool fRecurse,
                                bool fShowPath, bool fFindFolders, TCopyWalk* pCopyWalk)
{
    TWaitCursor cursor;
    // Emptied when any search ends, also after an error.
    struct AuxPathReset {
        QString& str;
        ~AuxPathReset() { str.clear(); }
    } auxReset{strAuxOriginalPath};

    Guarded(
        [&] {
            return m_texts.strSearchingIn + txt::Quoted(strPath) + u' ' + m_texts.strOfFilesWithExt +
                   txt::Quoted(strExtToFind);
        },
        [] {},
        [&] {
            QString strFolder = strPath;
            if (!strFolder.endsWith(kSep))
                strFolder += kSep;
            // Recorded only while the member is empty, so a call that finds it set keeps the
            // earlier value.
            if (strAuxOriginalPath.isEmpty())
                strAuxOriginalPath = strFolder;
            // Only the exact text "*.*" means every file. Any other value is compared with "*"
            // plus the name's last extension, ignoring ASCII case. For "*.txt", "Notes.TXT" gives
            // "*.TXT" and is kept, "a.tar.gz" gives "*.gz", and a name without a dot gives "*",
            // which only the pattern "*" takes.
            const bool fAllFiles = strExtToFind == QStringLiteral("*.*");
            const QString strExtUpper = txt::AsciiUpper(strExtToFind);
            SearchFolder(strFolder, u"*.*", [&](const QFileInfo& fi) {
                ProcessMessages();
                const QString strName = fi.fileName();
                if (fi.isDir()) {
                    // Folders are added with their path, whatever fShowPath says. The nested calls
                    // pass false here, so only the starting folder's own subfolders are listed.
                    if (fFindFolders)
                        objStrList.append(strFolder + strName);
                    // A link to a folder is listed but never entered, so a link loop cannot
                    // hang; a copy enters it once.
                    const bool fEnter =
                        pCopyWalk ? pCopyWalk->Enters(strFolder + strName) : !fi.isSymLink();
                    // The same copy walk is passed down, so it sees every folder of the whole
                    // search.
                    if (fRecurse && fEnter)
                        FindFilesWalk(strFolder + strName + kSep, strExtToFind, objStrList, fRecurse, fShowPath,
                                      false, pCopyWalk);
                    return true;
                }
                if (!fAllFiles) {
                    const qsizetype dot = strName.lastIndexOf(u'.');
                    const QString strExt = dot >= 0 ? strName.mid(dot) : QString();
                    if (txt::AsciiUpper(u'*' + strExt) != strExtUpper)
                        return true;
                }
                // Without fShowPath, equal names from different folders of a recursive search
                // cannot be told apart.
                objStrList.append(fShowPath ? strFolder + strName : strName);
                return true;
            });
        });
}

bool TGlobalBase::SaveTxtFile(QString strFileName, QString strText, bool fConfirm, bool fShowErr)
{
    try {
        // Text after the first NUL is dropped: "ab", NUL, "cd" is saved as "ab".
        const qsizetype nul = strText.indexOf(QChar(u'\0'));
        if (nul >= 0)
            strText.truncate(nul);
        // The question is asked only when the target exists. Answering No returns false before
        // anything is written.
        if (fConfirm && FileExists(strFileName, true) &&
            OperationBox(m_texts.strOverwrite1 + strFileName + m_texts.strOverwrite2, m_texts.strOverwriteTitle,
                         QString(), mb::YesNoWarning) == mb::IdNo)
            return false;
        QString strOut;
        // Each line from SplitTextLines gets CR LF, so the file's line ends follow no platform
        // default.
        for (const QString& strLine : platform::SplitTextLines(strText))
            strOut += strLine + kCrLf;
        const QByteArray bytes = platform::EncodeNarrow(strOut);
        // The old file stays whole until commit succeeds; a failed write leaves it as it was.
        QSaveFile file(strFileName);
        if (!file.open(QIODevice::WriteOnly))
            throw platform::Error(file.errorString());
        if (file.write(bytes) != bytes.size() || !file.commit())
            throw platform::Error(file.errorString());
        return true;
    } catch (const std::exception& e) {
        // Any std::exception becomes false; the error is shown only when fShowErr is set.
        if (fShowErr)
            ReportError(m_texts.strSavingText + strFileName, ExceptionText(e));
        return false;
    }
}

QString TGlobalBase::LoadTxtFile(QString strFileName)
{
    return Guarded([&] { return m_texts.strLoadingText + strFileName; }, [] { return QString(); },
                   [&] {
                       QString strResult;
                       // A missing file is no error: the result is just empty.
                       if (!FileExists(strFileName, true))
                           return strResult;
                       QFile file(strFileName);
                       if (!file.open(QIODevice::ReadOnly))
                           throw platform::Error(file.errorString());
                       const QByteArray bytes = file.readAll();
                       if (file.error() != QFileDevice::NoError)
                           throw platform::Error(file.errorString());
                       // Each line gets CR LF, so text that is not empty always ends with one.
                       for (const QString& strLine : platform::SplitTextLines(platform::DecodeText(bytes)))
                           strResult += strLine + kCrLf;
                       return strResult;
                   });
}

bool TGlobalBase::CopyAllByAPI(QString strSource, QString strDest)
{
    return Guarded(
        [&] {
            return m_texts.strCopyingFolder + txt::Quoted(strSource) + m_texts.strIntoFolder + txt::Quoted(strDest);
        },
        [] { return false; },
        [&] {
            // Blank names would mean the root folder.
            if (txt::Trim(strSource).isEmpty() || txt::Trim(strDest).isEmpty() || !QFileInfo(strSource).isDir())
                return false;
            TWaitCursor cursor;
            // Both roots end in exactly one separator, which the relative entry paths are appended
            // to.
            const QString strSrcRoot = RemoveFinalBackSlashes(strSource) + kSep;
            const QString strDstRoot = RemoveFinalBackSlashes(strDest) + kSep;
            // The whole tree is listed first, so a target inside the source is not copied again.
            QList<TreeEntry> entries;
            TCopyWalk walk(strSrcRoot);
            ListTree(strSrcRoot, QString(), entries, walk);
            // A root that cannot be made does not stop the loop, but it makes the result false.
            bool fAllDone = QDir().mkpath(strDstRoot);
            for (const TreeEntry& entry : entries) {
                ProcessMessages();
                const QString strTarget = strDstRoot + entry.strRel;
                // Files replace existing targets. Folders already present count as done, since
                // mkpath succeeds on them.
                const bool fDone = entry.fFolder ? QDir().mkpath(strTarget)
                                                 : CopyOneFile(strSrcRoot + entry.strRel, strTarget, true);
                // One failure makes the result false, but the remaining entries are still copied.
                fAllDone = fAllDone && fDone;
            }
            // A folder that could not be read left its content out.
            return fAllDone && walk.ReadEveryFolder();
        });
}

bool TGlobalBase::CopyAll(QString strSource, QString strDest, qint64& i64CopiedBytes, bool fShowFullPath,
                          bool fLogProcess, QPlainTextEdit* memLogMemo, bool fProgress, QProgressBar* pbProgress,
                          QLabel* labPercent, qint64 i64TotSize)
{
    // These three options are accepted and ignored.
    Q_UNUSED(fShowFullPath);
    Q_UNUSED(fLogProcess);
    Q_UNUSED(memLogMemo);
    TWaitCursor cursor;
    return Guarded(
        [&] {
            return m_texts.strCopyingFolder + txt::Quoted(strSource) + m_texts.strIntoFolder + txt::Quoted(strDest);
        },
        [] { return false; },
        [&] {
            // Blank names would mean the root folder.
            if (txt::Trim(strSource).isEmpty() || txt::Trim(strDest).isEmpty())
                return false;
            // Every listed path starts with the folder as the search writes it.
            QString strSrcRoot = strSource;
            if (!strSrcRoot.endsWith(kSep))
                strSrcRoot += kSep;
            QStringList files;
            TCopyWalk walk(strSrcRoot);
            FindFilesWalk(strSource, QStringLiteral("*.*"), files, true, true, false, &walk);
            const QString strDstRoot = RemoveFinalBackSlashes(strDest) + kSep;
            bool fAllDone = true;
            for (const QString& strFile : files) {
                ProcessMessages();
                // The relative part is the listed path minus the source root. A source root of 3
                // characters and a listed path of 10 leave its last 7 characters, which are
                // appended to the destination root.
                const QString strTarget = strDstRoot + strFile.mid(strSrcRoot.size());
                // An existing target counts as done; it is tested as written, not as a pattern.
                bool fDone = EntryExists(strTarget) && !QFileInfo(strTarget).isDir();
                if (!fDone) {
                    // The result is not checked: if the folder is missing, CopyOneFile fails and
                    // says so.
                    MakeTreeFolder(FolderPart(strTarget));
                    fDone = CopyOneFile(strFile, strTarget, true);
                }
                if (fDone) {
                    // The source's size is added also for a target that already existed, so the
                    // count covers every file that ends up in place.
                    i64CopiedBytes += GetFileSize(strFile);
                    // The progress bar is updated only when asked for and when both widgets are
                    // given.
                    if (fProgress && pbProgress && labPercent)
                        UpdateProgBar(pbProgress, i64TotSize, i64CopiedBytes, labPercent);
                }
                fAllDone = fAllDone && fDone;
            }
            // A folder that could not be read left its content out.
            return fAllDone && walk.ReadEveryFolder();
        });
}

bool TGlobalBase::VantaCopyFile(QString strFileToCopy, QString strDestFolder, bool fOverWrite,
                                QString strDestFileName, bool fOwnerOnly)
{
    return Guarded(
        [&] { return m_texts.strCopyingFile + strFileToCopy + m_texts.strIntoFolder + strDestFolder; },
        [] { return false; },
        [&] {
            // Only the name part of strDestFileName is used. When it is empty, the source's own
            // name is used.
            QString strName = FileNamePart(strDestFileName);
            if (strName.isEmpty())
                strName = FileNamePart(strFileToCopy);
            const QString strTarget = strDestFolder + kSep + strName;
            // FileExists is false for folders, so a folder is never copied here.
            if (!FileExists(strFileToCopy, true))
                return false;
            // An owner-only copy gives a new target the owner-only mode; a replaced target keeps
            // its mode.
            return CopyOneFile(strFileToCopy, strTarget, fOverWrite, fOwnerOnly);
        });
}

bool TGlobalBase::IsEmptyFld(QString strFolder)
{
    QStringList files;
    // Recursive, files only: a tree holding nothing but empty subfolders counts as empty, and
    // hidden files make it not empty.
    FindFiles(strFolder, QStringLiteral("*.*"), files, true, false, false);
    return files.isEmpty();
}

QString TGlobalBase::GetTempFld()
{
    return Guarded([&] { return m_texts.strSearchingTemp; }, [] { return QString(); },
                   [&] {
                       const QString strTemp = Folders().TempFolder();
                       // An empty answer stays empty rather than becoming a lone separator, which
                       // would name the root.
                       return strTemp.isEmpty() ? strTemp : RemoveFinalBackSlashes(strTemp) + kSep;
                   });
}

QString TGlobalBase::GetLongFileName(QString ShortName)
{
    // Linux has no short names: an existing path only becomes absolute and clean.
    try {
        const QFileInfo fi(ShortName);
        // A blank or missing path, or one that throws, comes back exactly as given.
        if (!txt::Trim(ShortName).isEmpty() && fi.exists())
            return QDir::cleanPath(fi.absoluteFilePath());
    } catch (const std::exception&) {
    }
    return ShortName;
}

qint64 TGlobalBase::GetFileSize(QString strFileName)
{
    // Returns 0 for missing paths and for names holding "*." or "?.". A wildcard name that
    // FileExists accepts is therefore never opened.
    if (!FileExists(strFileName, true) || strFileName.contains(QStringLiteral("*.")) ||
        strFileName.contains(QStringLiteral("?.")))
        return 0;
    const QString strNameUpper = txt::AsciiUpper(FileNamePart(strFileName));
    // These two names give 0 in any folder, ignoring ASCII case.
    if (strNameUpper == QStringLiteral("PAGEFILE.SYS") || strNameUpper == QStringLiteral("HIBERFIL.SYS"))
        return 0;
    // FIFOs and devices have no size, and opening a FIFO would block.
    const QFileInfo fi(strFileName);
    if (fi.exists() && !fi.isFile())
        return 0;
    QFile file(strFileName);
    // A file that cannot be opened is left to the caller's handler.
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(file.errorString());
    return Guarded([&] { return m_texts.strFileSize + txt::Quoted(strFileName); }, [] { return qint64(-1); },
                   [&] { return file.size(); });
}

qint64 TGlobalBase::GetFolderSize(QString strRootPath)
{
    TWaitCursor cursor;
    // The folder being walked when an error ends the walk.
    QString strCurrent = RemoveFinalBackSlashes(strRootPath) + kSep;
    return Guarded([&] { return m_texts.strFolderSize + txt::Quoted(strCurrent); }, [] { return qint64(-1); },
                   [&] {
                       qint64 total = 0;
                       // The same string is both the start and the tracker; it is safe to pass as
                       // both only because AddFolderSize copies the start.
                       AddFolderSize(strCurrent, total, strCurrent, *this);
                       return total;
                   });
}

QString TGlobalBase::GetLastAccessFile(QString strFileName)
{
    return Guarded([&] { return m_texts.strLastAccess + txt::Quoted(strFileName); }, [] { return QString(); },
                   [&] {
                       // The zero date when the time cannot be read.
                       const QDateTime dt =
                           FileModified(strFileName).value_or(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
                       const QString strDateSep = Formats().DateSeparator();
                       const QString strTimeSep = Formats().TimeSeparator();
                       const QDate d = dt.date();
                       const QTime t = dt.time();
                       return TwoDigits(d.day()) + strDateSep + TwoDigits(d.month()) + strDateSep +
                              QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + u' ' +
                              TwoDigits(t.hour()) + strTimeSep + TwoDigits(t.minute());
                   });
}

qint64 TGlobalBase::GetFreeDiscSpace(QString strDisc)
{
    return Guarded([&] { return m_texts.strFreeSpace + txt::Quoted(strDisc); }, [] { return qint64(-1); },
                   [&] {
                       const QStorageInfo info(strDisc);
                       // -1 for a path on no valid or ready volume. bytesAvailable counts only
                       // what the current user may use.
                       return info.isValid() && info.isReady() ? info.bytesAvailable() : qint64(-1);
                   });
}

qint64 TGlobalBase::GetTotDiscSpace(QString strDisc)
{
    return Guarded([&] { return m_texts.strTotSpace + txt::Quoted(strDisc); }, [] { return qint64(-1); },
                   [&] {
                       const QStorageInfo info(strDisc);
                       // -1 under the same conditions. bytesTotal is the volume's whole size.
                       return info.isValid() && info.isReady() ? info.bytesTotal() : qint64(-1);
                   });
}

bool TGlobalBase::DelTree(QString strStartFld)
{
    return Guarded([&] { return m_texts.strDelTree + txt::Quoted(strStartFld); }, [] { return false; },
                   [&] {
                       // Never a relative path, the root or a folder that holds the user's home.
                       if (txt::Trim(strStartFld).isEmpty() || QDir::isRelativePath(strStartFld))
                           return false;
                       // Cleaning resolves ".." before the home test, so a path ending in ".."
                       // cannot step past it.
                       const QString strPath = QDir::cleanPath(strStartFld);
                       if (HoldsHome(strPath))
                           return false;
                       const QFileInfo fi(strPath);
                       // A link is deleted itself; what it points to stays.
                       if (fi.isSymLink() || (fi.exists() && !fi.isDir()))
                           return QFile::remove(strPath);
                       if (!fi.isDir())
                           return false;
                       // The path is a real folder here. Its whole tree is removed, and the result
                       // is false if any part stays.
                       return QDir(strPath).removeRecursively();
                   });
}

QString TGlobalBase::GetStrFileDateTime(QString strFileName)
{
    return Guarded([&] { return m_texts.strFileDateTime; }, [] { return QString(); },
                   [&] {
                       const std::optional<QDateTime> dt = FileModified(strFileName);
                       // Missing paths and folders give an empty string, not a formatted zero
                       // time.
                       return dt ? Formats().FormatDateTime(*dt) : QString();
                   });
}

qint32 TGlobalBase::GetFileTimeStamp(QString strFileName)
{
    return Guarded([&] { return m_texts.strTimeStamp + txt::Quoted(strFileName); }, [] { return qint32(-1); },
                   [&] {
                       const std::optional<QDateTime> dt = FileModified(strFileName);
                       if (!dt)
                           return qint32(-1);
                       const QDate d = dt->date();
                       const QTime t = dt->time();
                       // A DOS date holds only the years 1980 to 2107.
                       if (d.year() < 1980 || d.year() > 2107)
                           return qint32(-1);
                       // DOS packing: the year after 1980 takes 7 bits, then 4 bits of month, 5 of
                       // day, 5 of hour and 6 of minute; seconds are halved, so 59 is stored as
                       // 29. Years past 2043 set the top bit, which gives a negative qint32. -1
                       // cannot be a real stamp, since it would need month 15.
                       const quint32 packed = quint32(d.year() - 1980) << 25 | quint32(d.month()) << 21 |
                                              quint32(d.day()) << 16 | quint32(t.hour()) << 11 |
                                              quint32(t.minute()) << 5 | quint32(t.second() / 2);
                       return qint32(packed);
                   });
}

bool TGlobalBase::VantaDeleteFile(QString strFileName)
{
    return Guarded([&] { return m_texts.strDeletingFile + strFileName; }, [] { return false; },
                   [&] { return !strFileName.isEmpty() && QFile::remove(strFileName); });
}

QString TGlobalBase::ExtractFileNameOnly(QString strFileName, bool fFrstCaseUp)
{
    return Guarded([&] { return m_texts.strExtractingName + strFileName; }, [&] { return strFileName; },
                   [&] {
                       qsizetype cut = strFileName.size();
                       // Splits at any character that platform::IsPathBoundary accepts, not only
                       // kSep.
                       while (cut > 0 && !platform::IsPathBoundary(strFileName[cut - 1]))
                           --cut;
                       QString strName = strFileName.mid(cut);
                       const qsizetype dot = strName.lastIndexOf(u'.');
                       // Only the last extension goes: "archive.tar.gz" gives "archive.tar". A
                       // name starting with a dot, such as ".profile", gives an empty name.
                       if (dot >= 0)
                           strName.truncate(dot);
                       return fFrstCaseUp ? FrstCaseUp(strName) : strName;
                   });
}

QString TGlobalBase::GetUniqueFileName(QString strBaseFileName, QString strBasePath)
{
    return Guarded([&] { return m_texts.strUniqueName; }, [] { return QString(); },
                   [&] {
                       const QString strCandidate = RemoveFinalBackSlashes(strBasePath) + kSep + strBaseFileName;
                       // Only the file-name part changes, so the result stays in its folder.
                       const QString strFolder = FolderPart(strCandidate);
                       QString strName = FileNamePart(strCandidate);
                       qint32 n = 0;
                       // Each taken name raises the counter. "report.txt" becomes "report_1.txt",
                       // then "report_2.txt". A name already holding an underscore is cut after
                       // its first one: "my_file.txt" tries "my_1.txt". The name is free only at
                       // the moment it was checked.
                       while (FileExists(strFolder + strName, true)) {
                           const qsizetype dot = strName.lastIndexOf(u'.');
                           const QString strExt = dot >= 0 ? strName.mid(dot) : QString();
                           ++n;
                           const qsizetype underscore = strName.indexOf(u'_');
                           const QString strStem = underscore >= 0
                                                       ? strName.left(underscore + 1)
                                                       : strName.left(strName.size() - strExt.size()) + u'_';
                           strName = strStem + QString::number(n) + strExt;
                       }
                       return strFolder + strName;
                   });
}

bool TGlobalBase::IsLegalFileName(QString strName)
{
    // Checks for the characters that Windows forbids in a name. An empty name passes, and so does
    // any name if the check fails.
    return Guarded([&] { return m_texts.strLegalName; }, [] { return true; },
                   [&] { return !ContainsAnyOf(strName, u"\\/:*?\"<>|"); });
}

bool TGlobalBase::IsLegalFilePath(QString strName)
{
    // The folder separator is legal in a path, whatever the platform.
    return Guarded([&] { return m_texts.strLegalPath; }, [] { return true; },
                   [&] { return !ContainsAnyOf(strName, u"*?\"<>|"); });
}

bool TGlobalBase::CleanFromNulChars(QString strText, QString& strCleanResult)
{
    bool fHadNul = false;
    // The flag is captured by reference so that the fallback result reports any NUL already seen.
    return Guarded([&] { return m_texts.strCleanNul; }, [&] { return fHadNul; },
                   [&] {
                       // Cleared first, so the result never keeps a value from an earlier call.
                       strCleanResult.clear();
                       fHadNul = strText.contains(QChar(u'\0'));
                       strCleanResult = strText;
                       if (fHadNul)
                           strCleanResult.remove(QChar(u'\0'));
                       return fHadNul;
                   });
}

bool TGlobalBase::MakeTreeFolder(QString strFullPath, bool fOwnerOnly)
{
    return Guarded([&] { return m_texts.strCreatingFolder + txt::Quoted(strFullPath); }, [] { return false; },
                   [&] {
                       TDynArrStr dynTokens;
                       SplitPathTokens(strFullPath, dynTokens);
                       QDir dir;
                       // Tokens are created in the order that SplitPathTokens gives them.
                       // QDir::mkdir makes one level only, so a token whose parent does not exist
                       // yet fails and is skipped.
                       for (const QString& strPrefix : dynTokens) {
                           // A prefix that cannot be created is passed over; the result tells.
                           if (!strPrefix.isEmpty() && !QFileInfo(strPrefix).isDir()) {
                               if (fOwnerOnly)
                                   dir.mkdir(strPrefix, platform::kOwnerOnlyFolder);
                               else
                                   dir.mkdir(strPrefix);
                           }
                       }
                       // True also when the folder existed before the call.
                       return QFileInfo(strFullPath).isDir();
                   });
}

void TGlobalBase::MakeFolder(QString strFullPath, bool fConfirm)
{
    Guarded([&] { return m_texts.strCreatingFolder + txt::Quoted(strFullPath); }, [] {},
            [&] {
                // One past the last separator, or 0 when there is none. The parent is everything
                // before it.
                const qsizetype cut = strFullPath.lastIndexOf(kSep) + 1;
                QString strParent = RemoveFinalBackSlashes(strFullPath.left(cut));
                // The root folder loses its only separator above, as a drive root does.
                if (strParent.isEmpty() && cut > 0)
                    strParent = kSep;
                // Without an existing parent nothing is created. The warning names only the last
                // component.
                if (!QFileInfo(strParent).isDir()) {
                    const QString strName = RemoveFinalBackSlashes(strFullPath.mid(cut));
                    OperationBox(m_texts.strMakeFolderFail + strName + u'.', m_texts.strMakeFolderTitle, QString(),
                                 mb::Warning);
                    return;
                }
                // Any answer other than Yes leaves the folder uncreated, without a message.
                if (fConfirm && OperationBox(m_texts.strMakeFolderQ + txt::Quoted(strFullPath) + u'?', AppTitle(),
                                             QString(), mb::YesNoQuestion) != mb::IdYes)
                    return;
                // One folder only; a refusal of the system is not reported. The
                // program makes only folders of its own here, which hold a
                // person's day: its owner's alone.
                QDir().mkdir(strFullPath, platform::kOwnerOnlyFolder);
            });
}
