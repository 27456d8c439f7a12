// The product family's objects of the updater's global object: the suite's
// identity, the studio configuration, the project record, and the suite tables.
#include "untGlobal.h"

#include "untAppVersion.h"
#include "untSpecialPaths.h"

#include "platform/Error.h"
#include "platform/Paths.h"

#include <QFileInfo>

namespace vu {

namespace {

// The folder below the temporary folder where the family's tools work.
const QString kWorkFolderName = QStringLiteral("PLXWork");

// Parses strText as a base-10 qint32, so "105" gives 105; anything toInt rejects, such as "1a" or
// an out-of-range number, throws a platform::Error quoting the text instead of yielding 0.
qint32 IntegerOf(const QString& strText)
{
    bool fOk = false;
    const qint32 intValue = strText.toInt(&fOk, 10);
    if (!fOk)
        throw platform::Error(QStringLiteral("'%1' is not a valid integer value").arg(strText));
    return intValue;
}

} // namespace

void TGlobal::InitGlobalVars()
{
    // Only the suite tables are set up here; the TMyApp, TConfig and TProject objects are
    // initialised through their own InitVarsAfterConstruction.
    InitSuiteTables();
}

void TGlobal::InitSuiteTables()
{
    // The six tables are filled with the family's placeholders and codes by their own change.
}

// --- TMyApp ---

TGlobal::TMyApp::TMyApp(TGlobal& owner)
    : m_owner(owner)
{
}

// Needs strSuiteName already set and m_owner.objAppVer present. With a suite name "S" and version
// "2.1", strSuiteNameVer becomes "S 2.1".
void TGlobal::TMyApp::InitVarsAfterConstruction()
{
    // The product version is read anew for every text.
    const auto version = [this] { return m_owner.objAppVer->ProductVersion(); };
    strSuiteNameVer = strSuiteName + u' ' + version();
    strSuiteNameTrdmark = strSuiteName + QStringLiteral("® ") + version();
    strStudioName = QStringLiteral("Pellatra Studio ") + version();
    strCopyrightAuthor = QStringLiteral("Pellatra Studio");
    // strCopyright is built from strCopyrightAuthor, and strSuiteAuthorCopyr below joins
    // strCopyright and strCopyrightReserved, so these assignments must keep this order.
    strCopyright = QStringLiteral("Copyright © ") + strCopyrightAuthor;
    strCopyrightReserved = QStringLiteral("Tutti i diritti riservati.");
    strSuiteAuthorCopyr = strSuiteName + u' ' + version() + QStringLiteral(" - ") + strCopyright +
                          QStringLiteral(". ") + strCopyrightReserved;
}

// --- TConfig ---

TGlobal::TConfig::TConfig(TGlobal& owner)
    : m_owner(owner)
{
}

void TGlobal::TConfig::InitVarsAfterConstruction()
{
    TGlobal& g = m_owner;
    g.Guarded(
        [] {
            return QStringLiteral(
                "durante l'inizializzazioni delle variabili di configurazione dopo la creazione dell'oggetto");
        },
        [] {},
        [&] {
            // Everything below runs as the third callable handed to Guarded, after a context text
            // (in Italian, naming configuration setup after construction) and a do-nothing second
            // callable.
            const QChar sep = platform::kPathSep;
            const TSpecialPaths& paths = *g.objSysPaths;
            // The family's settings folder: made at every start when missing, left alone otherwise.
            strConfigFolder = paths.PathApplicationData() + sep + g.objPLX->strStudioName;
            if (!QFileInfo(strConfigFolder).isDir())
                g.MakeTreeFolder(strConfigFolder);
            strConfigFile = strConfigFolder + sep + QStringLiteral("config.dat");

            // The family's tools live beside the program folder, in its parent;
            // a program folder right below the root is its own base.
            const QString strAppFolder = paths.PathThisApp();
            TDynArrStr dynTokens;
            g.SplitPathTokens(strAppFolder, dynTokens, true);
            // Empty tokens are dropped, so only real path parts are counted when picking the base.
            dynTokens.removeAll(QString()); // the root alone, which stands for the drive
            // With fewer than two tokens left the program folder itself is the base; with tokens
            // {T1, T2, T3}, T2 with its trailing backslashes removed becomes the base.
            const QString strBase =
                dynTokens.size() >= 2 ? g.RemoveFinalBackSlashes(dynTokens[dynTokens.size() - 2]) : strAppFolder;

            strPLPath = strBase + sep + QStringLiteral("Installer");
            strDefExtractor = strBase + sep + QStringLiteral("Extractor") + sep + QStringLiteral("Extractor_ITA.bin");
            strDefZEMPA = strBase + sep + QStringLiteral("ZEMPA") + sep + QStringLiteral("ZEMPA_ITA.bin");
            strDownldrFullPathIt = strBase + sep + QStringLiteral("Downloader") + sep +
                                   QStringLiteral("VantaDownloader_ITA") + platform::kExeSuffix;
            strDownldrFullPathEn = strBase + sep + QStringLiteral("Downloader") + sep +
                                   QStringLiteral("VantaDownloader_ENG") + platform::kExeSuffix;
            strToolsPath = strAppFolder + sep + QStringLiteral("Strumenti");
            strIconsLibFolder = strAppFolder + sep + QStringLiteral("Media") + sep + QStringLiteral("Icons");
            strHTMLTemplFolder = strAppFolder + sep + QStringLiteral("Media") + sep + QStringLiteral("HTML Templates");
            strHTMLPgPrevsTmpFld = paths.PathTemp() + sep + QStringLiteral("PLXHtmlPreviews");
            strFileNotepad = paths.PathWindows() + sep + platform::kDefaultTextEditorName;
            strFileRegEdit = paths.PathWindows() + sep + QStringLiteral("regedit") + platform::kExeSuffix;
            strDefAppDataFld = strAppFolder;
            // The temporary folder goes through GetLongFileName before the work folder name is
            // appended.
            strDefWorkFld = g.GetLongFileName(paths.PathTemp()) + sep + kWorkFolderName;
            strDefSrcPrjFld = paths.PathDocuments();
            strDefMsiExec = paths.PathSystem() + sep + QStringLiteral("msiexec") + platform::kExeSuffix;
            // The quotes around %i keep whatever path replaces it a single argument even when it
            // holds spaces.
            strDefMsiExecParams = QStringLiteral("/i \"%i\"");
            strDefMsmConv = strAppFolder + sep + QStringLiteral("Add-Ins") + sep + QStringLiteral("Msm2Msi") + sep +
                            QStringLiteral("msm2msi") + platform::kExeSuffix;
            strDefMsmConvParams = QStringLiteral("\"%i\"");
        });
}

// --- TProject ---

TGlobal::TProject::TProject(TGlobal& owner)
    : m_owner(owner)
{
}

void TGlobal::TProject::InitVarsAfterConstruction()
{
    TGlobal& g = m_owner;
    g.Guarded(
        [] {
            return QStringLiteral(
                "durante l'inizializzazioni delle variabili di progetto dopo la creazione dell'oggetto");
        },
        [] {},
        [&] {
            strAddLibraryPath = g.objSysPaths->PathSystem() + platform::kPathSep + QStringLiteral("MSVBVM60.DLL");
            // The source project folder copies TConfig's default, so the configuration must be
            // initialised before the project.
            strSrcProjFld = g.objAppConfig->strDefSrcPrjFld;
        });
}

bool TGlobal::TProject::Load(QString strProjFile)
{
    Q_UNUSED(strProjFile);
    return false;
}

bool TGlobal::TProject::Save(QString strProjFile)
{
    Q_UNUSED(strProjFile);
    return false;
}

bool TGlobal::TProject::CheckVersion(qint32& intMaj, qint32& intMin, qint32& intBuild)
{
    // An empty version string returns false at once and leaves the three output numbers untouched.
    if (strPLXVersion.isEmpty())
        return false;
    TGlobal& g = m_owner;
    return g.Guarded([] { return QStringLiteral("durante il controllo della versione del progetto corrente"); },
                     [] { return false; },
                     [&] {
                         // Fields 1, 2 and 3 of the dotted version are parsed, so "3.2.105" writes
                         // 3, 2 and 105 to the outputs. A field that is not a number throws from
                         // IntegerOf, possibly after earlier outputs were already written.
                         intMaj = IntegerOf(g.SplitLine(strPLXVersion, 1, u'.', true));
                         intMin = IntegerOf(g.SplitLine(strPLXVersion, 2, u'.', true));
                         intBuild = IntegerOf(g.SplitLine(strPLXVersion, 3, u'.', true));
                         TVersionInfo& ver = *g.objAppVer;
                         // The result is true only when all three numbers equal the running
                         // program's major, minor and build numbers. The outputs keep the
                         // project's numbers even when they differ.
                         return intMaj == IntegerOf(ver.MajorNumber()) && intMin == IntegerOf(ver.MinorNumber()) &&
                                intBuild == IntegerOf(ver.BuildNumber());
                     });
}

} // namespace vu
