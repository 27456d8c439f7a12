// The product family's placeholders: folder patterns and real folders both
// ways, the installer's language file, and the language lookups.
#include "untGlobal.h"

#include "platform/Paths.h"
#include "platform/TextEncoding.h"
#include "platform/UserLocale.h"

#include <algorithm>
#include <iterator>

namespace vu {

namespace {

// Separator of the platform the updater runs on; every path built in this file uses it.
constexpr QChar kSep = platform::kPathSep;
// The destination pattern; ConvPatternToPath never replaces it, because only the installer knows
// its folder.
const QString kAppPath = QStringLiteral("|$AppPath$|");
// Name of the settings file SetPLLanguage writes beside the chosen language file or in the work
// folder.
const QString kLangSettingFile = QStringLiteral("LangSetting.ini");

// The system locations whose pattern a file keeps in an installer project.
const QString kSystemPatterns[] = {
    kAppPath,
    QStringLiteral("|$CommonPath$|"),
    QStringLiteral("|$FontsPath$|"),
    QStringLiteral("|$ProgramsPath$|"),
    QStringLiteral("|$SystemPath$|"),
    QStringLiteral("|$WinPath$|"),
};

// Upper case character by character, so positions stay where they were.
QString UpperByChar(const QString& str)
{
    // Each QChar is upper-cased on its own, unlike QString::toUpper, which may turn one character
    // into two (ß into SS). Positions found in the copy therefore still index the original text,
    // and the callers rely on that when they replace at those positions.
    QString out = str;
    for (QChar& c : out)
        c = c.toUpper();
    return out;
}

// Where strOld first occurs in strText, case ignored; -1 when it does not.
qsizetype IndexIgnoringCase(const QString& strText, const QString& strOld)
{
    // An empty strOld gives -1 rather than the 0 indexOf would return, so an empty table folder
    // never matches at the start of every path.
    return strOld.isEmpty() ? -1 : UpperByChar(strText).indexOf(UpperByChar(strOld));
}

// Up to and including the last separator; empty when there is none.
QString FolderPart(const QString& strPath)
{
    // Walks back from the end to just past the last path boundary, so "C:\a\b.txt" gives "C:\a\"
    // and a bare "b.txt" gives an empty string.
    qsizetype cut = strPath.size();
    while (cut > 0 && !platform::IsPathBoundary(strPath[cut - 1]))
        --cut;
    return strPath.left(cut);
}

// What follows FolderPart: "b.txt" for "C:\a\b.txt", the whole text when there is no separator,
// and empty when the path ends in a separator.
QString FileNamePart(const QString& strPath)
{
    return strPath.mid(FolderPart(strPath).size());
}

// A path that starts at a drive ("C:"), or where folders have no drives, at the root.
bool StartsAtRoot(const QString& strPath)
{
    // Any text whose second character is a colon counts as starting at a drive, whatever the first
    // character is.
    if (strPath.size() >= 2 && strPath[1] == u':')
        return true;
    // A leading separator counts as the root only where the separator is '/'.
    return kSep == u'/' && strPath.startsWith(kSep);
}

// Compares whole upper-cased strings, so two texts of different lengths can still match after
// upper-casing expands a character.
bool EqualIgnoringCase(const QString& a, const QString& b)
{
    return a.toUpper() == b.toUpper();
}

} // namespace

// --- folder patterns ---

qint32 TGlobal::FindPathPatternEnd(QString strPath, bool fExactMatch)
{
    // Returns 0 when nothing is found, and also as the fallback; the meaning of a non-zero result
    // depends on fExactMatch.
    return Guarded([] { return QStringLiteral("durante la ricerca di un pattern nel percorso"); }, [] { return 0; },
                   [&] {
                       // The table is scanned in order and the first hit ends the search, so an
                       // earlier pattern wins over any later one.
                       for (std::size_t i = 0; i < vetPathsPatterns.size(); ++i) {
                           const QString& strPattern = vetPathsPatterns[i].Pattern;
                           if (fExactMatch) {
                               // In exact mode the result is the 1-based position in the table, so
                               // 0 stays free to mean no match; the comparison keeps case.
                               if (strPattern == strPath)
                                   return qint32(i + 1);
                           } else if (!strPattern.isEmpty() && strPath.contains(strPattern, Qt::CaseSensitive)) {
                               // Here the result is the pattern's length, not its position, so
                               // callers can cut a leading pattern off with mid():
                               // "|$WinPath$|\x.ini" gives 11. The length is correct only when the
                               // pattern is at the start of the path.
                               return qint32(strPattern.size());
                           }
                       }
                       return 0;
                   });
}

// Puts strPtrn, or when it is empty the pattern form of the path itself, in front of a path that
// needs one, and leaves other paths as they are.
QString TGlobal::TryConvLocalPath(QString strLocalPath, QString strPtrn)
{
    return Guarded(
        [] { return QStringLiteral("durante la conversione di un percorso reale in pattern di percorso"); },
        [&] { return strLocalPath; },
        [&] {
            // The separator is always added, so a relative path "x.ini" under "|$WinPath$|"
            // becomes "|$WinPath$|\x.ini".
            const QString strPrefix = (strPtrn.isEmpty() ? ConvPathToPattern(strLocalPath, false) : strPtrn) + kSep;
            // Paths of zero or one character are always prefixed, before the drive test, which
            // could not read a second character.
            if (strLocalPath.size() < 2)
                return strPrefix + strLocalPath;
            // A path that already holds a pattern, or that starts at a drive or root, is returned
            // as it is; only relative paths get the prefix.
            if (FindPathPatternEnd(strLocalPath, false) == 0 && !StartsAtRoot(strLocalPath))
                return strPrefix + strLocalPath;
            return strLocalPath;
        });
}

// Turns the first table folder found in a real path into that entry's pattern; with fHomePath set,
// the result is the destination pattern, whatever the path.
QString TGlobal::ConvPathToPattern(QString strRealPath, bool fHomePath)
{
    return Guarded(
        [] { return QStringLiteral("durante la conversione di un percorso reale in pattern di percorso"); },
        [&] { return strRealPath; },
        [&] {
            // The path is not read at all in this case: the result is the bare pattern, with
            // nothing of strRealPath.
            if (fHomePath)
                return kAppPath;
            // The first folder of the table that the path holds wins, also over a
            // longer one further down.
            for (const recPattern& entry : vetPathsPatterns) {
                // The folder may match anywhere in the path, not just at its start. Entries marked
                // "<|!|>" by InitSuiteTables carry a folder text that ordinary paths do not hold.
                const qsizetype at = IndexIgnoringCase(strRealPath, entry.LocalPath);
                if (at >= 0)
                    return QString(strRealPath).replace(at, entry.LocalPath.size(), entry.Pattern);
            }
            return strRealPath;
        });
}

// Inverse of ConvPathToPattern for every pattern except the destination: the first table pattern
// present in the text is replaced by its folder.
QString TGlobal::ConvPatternToPath(QString strPattern)
{
    return Guarded(
        [] { return QStringLiteral("durante la conversione di un pattern di percorso in un percorso reale"); },
        [&] { return strPattern; },
        [&] {
            // The installation destination is known only to the installer.
            for (const recPattern& entry : vetPathsPatterns) {
                // The presence test keeps case, so "|$winpath$|" is left untouched even though the
                // position search below would find it.
                if (entry.Pattern == kAppPath || entry.Pattern.isEmpty() ||
                    !strPattern.contains(entry.Pattern, Qt::CaseSensitive))
                    continue;
                // The position is searched with case ignored, on the text already known to hold
                // the pattern with its exact case.
                const qsizetype at = IndexIgnoringCase(strPattern, entry.Pattern);
                // Final separators are stripped from the result, so "|$WinPath$|\" gives the bare
                // Windows folder.
                return RemoveFinalBackSlashes(QString(strPattern).replace(at, entry.Pattern.size(), entry.LocalPath));
            }
            return strPattern;
        });
}

// Picks the system pattern a dependency file is installed under, from its name and then its
// extension; the destination pattern is the fallback.
QString TGlobal::FindPatternFromDependencyType(QString strFileDep, bool fToReg)
{
    return Guarded(
        [] {
            return QStringLiteral(
                "durante la ricerca di un pattern di sistema in base al tipo di dipendenza passato");
        },
        [] { return kAppPath; },
        [&] {
            // A file name starting with upper-case "DAO" wins over any extension and goes to a
            // fixed folder below the common files.
            if (FileNamePart(strFileDep).startsWith(QStringLiteral("DAO"), Qt::CaseSensitive))
                return QStringLiteral("|$CommonPath$|") + kSep + QStringLiteral("Microsoft Shared") + kSep +
                       QStringLiteral("DAO");
            // The extension is compared only with upper-case names, so the 'true' passed here has
            // to give it in that form for the tests below to match.
            const QString strExt = ExtractFileExtOnly(strFileDep, true);
            if (strExt == QLatin1String("EXE") || strExt == QLatin1String("MANIFEST"))
                return kAppPath;
            if (strExt == QLatin1String("TTF"))
                return QStringLiteral("|$FontsPath$|");
            if (strExt == QLatin1String("DLL"))
                return QStringLiteral("|$SystemPath$|");
            // Any other extension goes to the system folder when the file is to be registered, and
            // to the destination otherwise.
            return fToReg ? QStringLiteral("|$SystemPath$|") : kAppPath;
        });
}

// Gives the pattern form of a path: a system pattern when one applies, otherwise the destination
// pattern in place of the path's folder; with fContainsFile, the file name goes back on the end.
QString TGlobal::GetMostSuitablePattern(QString strOriginal, bool fContainsFile)
{
    // Kept outside the body and returned by reference from the fallback, so a failure part-way
    // gives the last value assigned rather than the original.
    QString strResult = strOriginal;
    return Guarded(
        [&] {
            return QStringLiteral("durante la conversione nel pattern più idoneo di ") + txt::Quoted(strOriginal);
        },
        [&] { return strResult; },
        [&] {
            // The final separators are stripped first, so FolderPart below gives the parent of a
            // folder path and not the folder itself.
            QString strP = RemoveFinalBackSlashes(strOriginal);
            // A path that holds a pattern already keeps its file name in P.
            const bool fHadPattern = FindPathPatternEnd(strP, false) != 0;
            // Only the folder part is converted, so the file name is dropped here and added back
            // at the end.
            if (!fHadPattern)
                strP = ConvPathToPattern(FolderPart(strP), false);
            strResult = strP;
            // Only the six kSystemPatterns count; any other table pattern is handled like a plain
            // folder below.
            const bool fSystem = std::any_of(std::begin(kSystemPatterns), std::end(kSystemPatterns),
                                             [&](const QString& p) { return strP.contains(p, Qt::CaseSensitive); });
            if (fSystem) {
                // Example: "C:\Windows\System32\a.dll" with fContainsFile turns into
                // "|$SystemPath$|\" here, then "|$SystemPath$|", and finally
                // "|$SystemPath$|\a.dll".
                strResult = RemoveFinalBackSlashes(strP);
            } else {
                // The parent of what remains is the part that the destination pattern replaces.
                const QString strQ = RemoveFinalBackSlashes(FolderPart(strP));
                // When that parent is the whole original text, the original is put below the
                // destination as it stands, and no file name is added.
                if (strQ == strOriginal) {
                    strResult = kAppPath + kSep + strOriginal;
                    return strResult;
                }
                // ReplaceString puts the destination pattern in place of the parent folder within
                // the converted path.
                strResult = RemoveFinalBackSlashes(ReplaceString(strP, strQ, kAppPath));
            }
            // The file name is added only to paths that held no pattern, since those had it
            // removed at the folder step.
            if (fContainsFile && !fHadPattern)
                strResult += kSep + FileNamePart(RemoveFinalBackSlashes(strOriginal));
            return strResult;
        });
}

// Checks the part after a leading pattern with the ordinary path rules; the fallback passes the
// name as legal.
bool TGlobal::IsLegalFilePathWithPattern(QString strName)
{
    return Guarded([] { return QStringLiteral("durante il controllo della legalità del percorso con pattern"); },
                   [] { return true; },
                   [&] {
                       // mid() with the pattern length skips a leading pattern, and with 0 keeps
                       // the whole name.
                       const QString strRest = strName.mid(FindPathPatternEnd(strName, false));
                       // The updater's paths hold no colon after the drive's.
                       return IsLegalFilePath(strRest) && StrPosInStr(QStringLiteral(":"), strRest, 3) == 0;
                   });
}

// --- the installer's language ---

void TGlobal::SetPLLanguage(QString strLangFile, bool fTestPack)
{
    // Records the chosen language in the settings file and shows a warning when the file cannot be
    // written.
    Guarded([] { return QStringLiteral("durante la selezione del linguaggio di installazione"); }, [] {},
            [&] {
                // A path with no name part, or an empty one, returns without writing and without a
                // warning.
                const QString strName = ExtractFileNameOnly(strLangFile, false);
                if (strName.isEmpty())
                    return;
                // A file without a folder, or the work folder the updater never
                // sets, names no folder: the root is never written instead.
                const QString strFolder = fTestPack ? objAppConfig->strWorkFld : FolderPart(strLangFile);
                // An empty folder leaves fSaved false, so that case also gets the warning.
                bool fSaved = false;
                if (!strFolder.isEmpty())
                    fSaved = SaveTxtFile(RemoveFinalBackSlashes(strFolder) + kSep + kLangSettingFile,
                                         QStringLiteral("[Language]\r\nCurrentLanguage=") + strName, false, true);
                if (!fSaved)
                    QVMsgBox(AppWindow(),
                             QStringLiteral("Impossibile impostare come linguaggio di installazione ") +
                                 txt::Quoted(strName),
                             QStringLiteral("Selezione lingua"), QString(), QVMB_ICON_WARNING, QVMB_BTN_OK);
            });
}

// --- the user's Windows language ---

QByteArray TGlobal::GetWinLangID()
{
    // Each of these getters hands back the platform's answer for the current user's locale as
    // bytes, without conversion.
    return platform::UserLocaleInfo(platform::locale_info::LanguageId);
}

QByteArray TGlobal::GetWinLangName()
{
    return platform::UserLocaleInfo(platform::locale_info::LanguageName);
}

QByteArray TGlobal::GetWinLangShortName()
{
    return platform::UserLocaleInfo(platform::locale_info::AbbrevLangName);
}

QByteArray TGlobal::GetWinLangEngName()
{
    return platform::UserLocaleInfo(platform::locale_info::EnglishLangName);
}

QByteArray TGlobal::GetWinLangNativeName()
{
    return platform::UserLocaleInfo(platform::locale_info::NativeLangName);
}

// --- lookups ---

QByteArray TGlobal::GetWinLangNameFromHardCodedStrings(QString strLangID)
{
    // Both sides are compared as CP1252 bytes, with case kept; the first entry that matches wins,
    // and an empty array means no match.
    const QByteArray bytID = platform::EncodeCp1252(strLangID);
    for (const recWinLang& entry : vetWinLangs) {
        if (platform::EncodeCp1252(entry.ID) == bytID)
            return platform::EncodeCp1252(entry.Name);
    }
    return {};
}

// Reverse of the lookup above: from the language name to its hexadecimal ID, compared the same
// way.
QByteArray TGlobal::GetWinLangIDFromHardCodedStrings(QString strLangName)
{
    const QByteArray bytName = platform::EncodeCp1252(strLangName);
    for (const recWinLang& entry : vetWinLangs) {
        if (platform::EncodeCp1252(entry.Name) == bytName)
            return platform::EncodeCp1252(entry.ID);
    }
    return {};
}

// Exact, case-kept comparison with the version descriptions in vetSOPatterns; an empty string
// means the description is not listed.
QString TGlobal::GetWinVerPattnerFromDescr(QString strWinVerDescr)
{
    for (const recPattern& entry : vetSOPatterns) {
        if (entry.Descr == strWinVerDescr)
            return entry.Pattern;
    }
    return {};
}

// These three search the user language table with case ignored and return the first match, or an
// empty string when nothing matches.
QString TGlobal::GetUserLangDescrFromID(QString strID)
{
    for (const recUserLang& entry : vetUserLangs) {
        if (EqualIgnoringCase(entry.ID, strID))
            return entry.Descr;
    }
    return {};
}

QString TGlobal::GetUserLangIDFromDescr(QString strDescr)
{
    for (const recUserLang& entry : vetUserLangs) {
        if (EqualIgnoringCase(entry.Descr, strDescr))
            return entry.ID;
    }
    return {};
}

// Entry 0 has an empty file name, so the ID "ANY" gives an empty string, the same as an ID that is
// not in the table.
QString TGlobal::GetLangFilenameFromID(QString strID)
{
    for (const recUserLang& entry : vetUserLangs) {
        if (EqualIgnoringCase(entry.ID, strID))
            return entry.PLFile;
    }
    return {};
}

namespace {

// The index of the first entry whose field equals the text, case ignored; 0 for none.
template <typename Field>
qint32 IndexOfUserLang(TGlobal& g, const QString& strText, Field field)
{
    // These report through the global object, whichever object asks.
    TGlobal& reporter = objGlobal ? *objGlobal : g;
    // Messages go through the global object when one exists, while the search always runs on g's
    // own table.
    return reporter.Guarded([] { return QStringLiteral("durante la ricerca dell'indice dell'ID linguaggio"); },
                            [] { return 0; },
                            [&] {
                                // 0 stands both for the first entry, "(qualsiasi)", and for no
                                // match, so callers cannot tell the two apart.
                                for (std::size_t i = 0; i < g.vetUserLangs.size(); ++i) {
                                    if (EqualIgnoringCase(g.vetUserLangs[i].*field, strText))
                                        return qint32(i);
                                }
                                return 0;
                            });
}

} // namespace

// These three differ only in the field they search: description, file name, or ID.
qint32 TGlobal::GetLangIndexFromDescr(QString strLangDescr)
{
    return IndexOfUserLang(*this, strLangDescr, &recUserLang::Descr);
}

qint32 TGlobal::GetLangIndexFromFilename(QString strLangFilename)
{
    return IndexOfUserLang(*this, strLangFilename, &recUserLang::PLFile);
}

qint32 TGlobal::GetLangIndexFromID(QString strID)
{
    return IndexOfUserLang(*this, strID, &recUserLang::ID);
}

QString TGlobal::GetLangDescrFromFilename(QString strLangFilename)
{
    // An unlisted file gives index 0, whose description is "(qualsiasi)"; the test below turns
    // that back into the file name that was passed in.
    const QString& strDescr = vetUserLangs[std::size_t(GetLangIndexFromFilename(strLangFilename))].Descr;
    // A file the table does not list keeps its own name.
    return strDescr == QLatin1String("(qualsiasi)") ? strLangFilename : strDescr;
}

} // namespace vu
