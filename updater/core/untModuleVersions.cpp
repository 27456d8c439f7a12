/*
 * Compares each module row's installed version with the server's definition and derives the row
 * images, the names to update, the choice of suite package and the labels. The overload that takes
 * a definition file reads it first and returns without any comparison when the file is absent; the
 * overload that takes parsed definitions does the per-row work. The later helpers decide whether
 * an installed file now counts as up to date and which requested modules still are not.
 */
#include "untModuleVersions.h"

#include "untTextLines.h"
#include "untVersionCompare.h"

namespace vu {
namespace {

// Only the first letter of an answer is matched in either case against this text.
const QString kYesFirstUp = QStringLiteral("Sì");

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsSchemeChar(QChar c)
{
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// Newer takes precedence over the unknown and error flags.
int RowImage(const TVersionVerdict& verdict)
{
    if (verdict.fNewer)
        return kImgToUpdate;
    // Unknown, or not comparable: never shown as up to date.
    return verdict.fUnknown || verdict.fError ? kImgUnknown : kImgUpToDate;
}

} // namespace

// "sì" and "Sì" give true; "SÌ", "si" and "sì " give false, since only the first letter's case is
// loosened and the length must match.
bool YesNoToBool(const QString& strAnswer)
{
    // The first letter in ASCII capitals, the rest as it stands, against "Sì".
    return strAnswer.size() == kYesFirstUp.size() && (strAnswer[0] == u's' || strAnswer[0] == u'S') &&
           QStringView(strAnswer).mid(1) == QStringView(kYesFirstUp).mid(1);
}

bool IsUsableAddress(const QString& strAddress)
{
    const QString str = Trim(strAddress);
    if (str.isEmpty())
        return false;
    qsizetype i = 0;
    if (IsAsciiLetter(str[0]))
        while (i < str.size() && IsSchemeChar(str[i]))
            ++i;
    return !(i > 0 && QStringView(str).mid(i) == u"://");
}

TSuiteChoice ChooseSuitePackage(bool fMajorChanged, bool fOnlyLowParts, const QString& strUrlSuiteFull,
                                const QString& strUrlSuiteUpgrade)
{
    if (fMajorChanged && IsUsableAddress(strUrlSuiteFull))
        return TSuiteChoice::FullPackage;
    if (!fOnlyLowParts && IsUsableAddress(strUrlSuiteUpgrade))
        return TSuiteChoice::UpgradePackage;
    return TSuiteChoice::OwnInstaller;
}

TModuleComparison CompareModuleVersions(const TVersionDefinitions& defs, const QList<TCompareRowIn>& rows,
                                        const TCompareSettings& settings)
{
    TModuleComparison result;
    result.rows.reserve(rows.size());
    QStringList slNames;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TCompareRowIn& in = rows[i];
        // The row's suite column holds the "sì"/"no" text, read through YesNoToBool.
        const bool fIsSuite = YesNoToBool(in.strSuiteFlag);
        TCompareRowOut out;
        // The server version and date are looked up by the row's caption.
        const TDefModule server = defs.GetDefModule(in.strCaption);
        out.strServerVersion = server.strVersion;
        out.strServerDate = server.strDate;
        const TVersionVerdict verdict = CompareVersions(in.strLocalVersion, out.strServerVersion, fIsSuite);
        out.fError = verdict.fError;
        out.strErrDescr = verdict.strErrDescr;
        out.strSign = verdict.strSign;
        out.intImage = RowImage(verdict);
        if (verdict.fNewer) {
            slNames.append(in.strCaption);
            result.fAtLeastOneToUpdate = true;
            // While intSuiteModule is still negative, each newer suite row overwrites the three
            // flags, so they reflect the latest one examined until a row picks a package.
            if (fIsSuite && result.intSuiteModule < 0) {
                const TSuiteChoice choice = ChooseSuitePackage(verdict.fMajorChanged, verdict.fOnlyLowParts,
                                                               settings.strUrlSuiteFull, settings.strUrlSuiteUpgrade);
                result.fNeedSuiteFull = choice == TSuiteChoice::FullPackage;
                result.fNeedSuiteUpgrade = choice == TSuiteChoice::UpgradePackage;
                result.fNeedMainModuleUpdate = choice == TSuiteChoice::OwnInstaller;
                // A row installed like the others leaves the choice to a later suite row.
                if (!result.fNeedMainModuleUpdate)
                    result.intSuiteModule = i;
            }
        } else {
            // Stays true only while every row that is not newer shows up to date; one unknown or
            // failed row clears it, and newer rows leave it as it is.
            result.fAllCompared = result.fAllCompared && out.intImage == kImgUpToDate;
        }
        result.rows.append(out);
    }

    result.strNames = JoinModuleNames(slNames);
    result.messages = defs.UserMessages();
    QString strNames = result.strNames;
    // With a suite package, the modules label shows the software name in place of the joined
    // names, while result.strNames keeps the names.
    if (result.fNeedSuiteUpgrade || result.fNeedSuiteFull) {
        result.strLabFullSuiteDownload = result.fNeedSuiteUpgrade ? kLabSuiteUpgrade : kLabSuiteFull;
        strNames = settings.strSoftwareName;
    } else {
        result.strLabFullSuiteDownload = kLabSuiteNotNeeded;
    }
    result.strLabModsToUpg = ModsToUpgLabel(strNames);
    return result;
}

TModuleCheck CompareModuleVersions(const QString& strDefFile, const QList<TCompareRowIn>& rows,
                                   const TCompareSettings& settings)
{
    TModuleCheck check;
    const TVersionDefRead read = ReadVersionDefinitions(strDefFile);
    check.fDefFileFound = read.fFound;
    // Without a definition file only fDefFileFound comes back, with no size and no comparison.
    if (!read.fFound)
        return check;
    check.i64DefFileSize = read.i64Size;
    check.fReadError = read.fError;
    check.strReadErrDescr = read.strErrDescr;
    check.comparison = CompareModuleVersions(read.defs, rows, settings);
    return check;
}

QString ModsToUpgLabel(const QString& strNames)
{
    // A blank or whitespace-only text becomes kNoModules; a final full stop is always added.
    return kLabModsToUpg + (Trim(strNames).isEmpty() ? kNoModules : strNames) + u'.';
}

QString JoinModuleNames(const QStringList& slNames)
{
    QString strNames;
    bool fBlank = true; // kept aside: trimming the growing list at every name costs names x names
    for (const QString& strName : slNames) {
        if (!fBlank)
            strNames += QStringLiteral(", ");
        strNames += strName;
        // No separator is added until a name with content has come, so ["", "A", "B"] gives "A, B"
        // and ["A", ""] gives "A, ".
        fBlank = fBlank && Trim(strName).isEmpty();
    }
    return strNames;
}

QString ModsToUpgLabel(const QStringList& slNames)
{
    return ModsToUpgLabel(JoinModuleNames(slNames));
}

bool InstalledUpToDate(const QString& strPath, const QString& strServerVersion, bool fIsSuite,
                       const TModuleProbe& probe)
{
    // The version is read from the file again and trimmed, so the answer reflects what is now on
    // disk.
    const QString strLocal = Trim(GetLocalFileVersion(strPath, probe));
    return RowImage(CompareVersions(strLocal, strServerVersion, fIsSuite)) == kImgUpToDate;
}

QStringList ModulesNotUpdated(const QStringList& slToUpdate, const QList<TRowImage>& rows)
{
    QStringList slNotUpdated;
    for (const QString& strName : slToUpdate) {
        // A name listed more than once is reported once.
        if (slNotUpdated.contains(strName))
            continue;
        bool fFound = false;
        bool fUpToDate = true;
        for (const TRowImage& row : rows) {
            if (row.strCaption != strName)
                continue;
            fFound = true;
            fUpToDate = fUpToDate && row.intImage == kImgUpToDate;
        }
        // A name is kept when no row has its caption or when any row with that caption is not up
        // to date.
        if (!fFound || !fUpToDate)
            slNotUpdated.append(strName);
    }
    return slNotUpdated;
}

} // namespace vu
