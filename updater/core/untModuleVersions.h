// The check's verdict over the module list: each row's server version, date,
// sign and image, whether the product's full or upgrade package is due, and
// the two summary lines. The window applies the result to its rows, images,
// button, timer and status bar, and reports the errors returned here. Every
// text is plain text: the window shows it as such, never as markup.
#pragma once

#include "untLocalVersion.h"
#include "untVersionDef.h"

#include <QList>
#include <QString>

namespace vu {

inline const QString kCompareVersionsPhrase = QStringLiteral("durante il confronto delle versioni");

inline const QString kLabSuiteUpgrade = QStringLiteral("Aggiornamento software completo richiesto!");
inline const QString kLabSuiteFull = QStringLiteral("Nuova versione software completo disponibile!");
inline const QString kLabSuiteNotNeeded = QStringLiteral("Aggiornamento software completo non necessario.");
inline const QString kLabModsToUpg = QStringLiteral("Moduli da aggiornare: ");
inline const QString kNoModules = QStringLiteral("nessuno");

// Images of a row.
inline constexpr int kImgUnknown = 0;
inline constexpr int kImgUpToDate = 1;
inline constexpr int kImgToUpdate = 2;

// "sì" and "Sì" are yes; any other text is no.
bool YesNoToBool(const QString& strAnswer);

// An address names something to download: not blank, and not a scheme alone
// ("http://" is what the command file makes of an empty value).
bool IsUsableAddress(const QString& strAddress);

enum class TSuiteChoice { FullPackage, UpgradePackage, OwnInstaller };

// How the first suite row with an update is installed. A major change takes
// the full package, else the upgrade package; a minor change the upgrade
// package; a release or build change the row's own installer. A package whose
// address is not usable is passed over, down to the row's own installer, so
// an update is never blocked.
TSuiteChoice ChooseSuitePackage(bool fMajorChanged, bool fOnlyLowParts, const QString& strUrlSuiteFull,
                                const QString& strUrlSuiteUpgrade);

// A row of the module list as the comparison reads it.
struct TCompareRowIn {
    QString strCaption; // module name
    QString strLocalVersion; // sub-item 1
    QString strSuiteFlag; // sub-item 6, "sì" or "no"
};

// What the comparison writes into a row.
struct TCompareRowOut {
    QString strServerVersion; // sub-item 3
    QString strServerDate; // sub-item 4
    QString strSign; // sub-item 2
    int intImage = kImgUnknown;
    // The versions could not be compared: the window reports strErrDescr
    // with kComparePhrase; the row shows as unknown.
    bool fError = false;
    QString strErrDescr;
};

struct TCompareSettings {
    QString strUrlSuiteFull;
    QString strUrlSuiteUpgrade;
    QString strSoftwareName;
};

struct TModuleComparison {
    QList<TCompareRowOut> rows; // one per row, in list order
    bool fAtLeastOneToUpdate = false;
    // Every row was compared: none is unknown on either side or failed.
    bool fAllCompared = true;
    qsizetype intSuiteModule = -1; // the row whose package is installed, -1 for none
    bool fNeedSuiteFull = false;
    bool fNeedSuiteUpgrade = false;
    bool fNeedMainModuleUpdate = false;
    QString strNames; // captions of the rows to update, joined by JoinModuleNames
    TUserMessages messages;
    QString strLabFullSuiteDownload;
    QString strLabModsToUpg;
};

// The comparison over an already read definition file.
TModuleComparison CompareModuleVersions(const TVersionDefinitions& defs, const QList<TCompareRowIn>& rows,
                                        const TCompareSettings& settings);

struct TModuleCheck {
    // No definition file: the window returns False and keeps its rows,
    // labels, button, timer and fAtLeastOneToUpdate; it still clears the
    // decision fields and the messages, as `comparison` holds them.
    bool fDefFileFound = false;
    qint64 i64DefFileSize = 0; // for the status bar
    // The file could not be read: reported once with kDefSearchPhrase, and
    // every row compares as if the file were empty.
    bool fReadError = false;
    QString strReadErrDescr;
    TModuleComparison comparison;
};

// Reads the definition file once and compares every row with it.
TModuleCheck CompareModuleVersions(const QString& strDefFile, const QList<TCompareRowIn>& rows,
                                   const TCompareSettings& settings);

// The modules-to-update line over a list of names ("nessuno" when it is blank).
QString ModsToUpgLabel(const QString& strNames);
// Module names in a line: ", " between them, but for after a blank start.
QString JoinModuleNames(const QStringList& slNames);
// The modules-to-update line over module names.
QString ModsToUpgLabel(const QStringList& slNames);

// The module file at strPath holds a version that a comparison with the
// server's shows up to date, as the check reads it.
bool InstalledUpToDate(const QString& strPath, const QString& strServerVersion, bool fIsSuite,
                       const TModuleProbe& probe = TModuleProbe::System());

// A row as the comparison after an update left it.
struct TRowImage {
    QString strCaption;
    int intImage = kImgUnknown;
};

// The modules of slToUpdate (the rows that were to be updated before the
// installers ran) that the rows do not show up to date now: a module without
// a row, or with a row that is unknown or still older. Each name once, in the
// order of slToUpdate.
QStringList ModulesNotUpdated(const QStringList& slToUpdate, const QList<TRowImage>& rows);

} // namespace vu
