// The product family's objects of the updater's global object: the suite's
// identity, the studio configuration, the project record, and the suite tables.
#include "untGlobal.h"

#include "untAppVersion.h"
#include "untSpecialPaths.h"

#include "platform/Error.h"
#include "platform/Paths.h"

#include <QFileInfo>

#include <iterator>
#include <tuple>

namespace vu {

namespace {

// The folder below the temporary folder where the family's tools work.
const QString kWorkFolderName = QStringLiteral("PLXWork");

// Base-10 parse; empty or non-numeric text throws, with the text in the message.
qint32 IntegerOf(const QString& strText)
{
    bool fOk = false;
    const qint32 intValue = strText.toInt(&fOk, 10);
    if (!fOk)
        throw platform::Error(QStringLiteral("'%1' is not a valid integer value").arg(strText));
    return intValue;
}

} // namespace

// Only the suite tables are built here.
void TGlobal::InitGlobalVars()
{
    InitSuiteTables();
}

// Fills every lookup table from the special folders, so objSysPaths must be set first.
void TGlobal::InitSuiteTables()
{
    Guarded([] { return QStringLiteral("durante l'inizializzazione dell'applicazione"); }, [] {},
            [&] {
                // Each folder is read once; several patterns share one. A folder the
                // system does not have (cookies, favourites, printers, send-to and the
                // all-users desktop here) is marked as such: left empty, a pattern
                // would turn into a path from the root.
                const QString strNone = QStringLiteral("<|!|>"); // no fixed folder
                // An empty folder becomes "<|!|>", which ConvPathToPattern does not find in an
                // ordinary path.
                const auto folder = [&](const QString& strFolder) {
                    return strFolder.isEmpty() ? strNone : strFolder;
                };
                // One TSpecialPaths reference is used for all of the reads below.
                const TSpecialPaths& paths = *objSysPaths;
                const QString strCommon = folder(paths.PathCommon());
                const QString strFonts = folder(paths.PathFonts());
                const QString strPrograms = folder(paths.PathPrograms());
                const QString strSystem = folder(paths.PathSystem());
                const QString strWindows = folder(paths.PathWindows());
                const QString strAppData = folder(paths.PathApplicationData());
                const QString strStartup = folder(paths.PathStartup());
                const QString strDesktop = folder(paths.PathDesktop());
                const QString strDocuments = folder(paths.PathDocuments());
                const QString strTemplates = folder(paths.PathTemplates());
                const QString strStartMenu = folder(paths.PathStartMenu());
                const QString strProgramsMenu = folder(paths.PathProgramsMenu());
                const QString strCookies = folder(paths.PathCookies());
                const QString strFavorites = folder(paths.PathFavorites());
                const QString strPrinters = folder(paths.PathPrinters());
                const QString strSendTo = folder(paths.PathSendTo());
                const QString strWebCache = folder(paths.PathWebCache());
                const QString strAllStartup = folder(paths.PathAllUsersStartup());
                const QString strAllDesktop = folder(paths.PathAllUsersDekstop());
                const QString strAllStartMenu = folder(paths.PathAllUsersStartMenu());
                const QString strAllProgsMenu = folder(paths.PathAllUsersProgsMenu());

                // Builds one table record: the pattern, its long and short descriptions, and the
                // real folder.
                const auto path = [](const char16_t* pszPattern, const char16_t* pszDescr,
                                     const char16_t* pszShortDescr, const QString& strLocalPath) {
                    return recPattern{QString::fromUtf16(pszPattern), QString::fromUtf16(pszDescr),
                                      QString::fromUtf16(pszShortDescr), strLocalPath};
                };
                // Order matters. ConvPathToPattern takes the first entry whose folder the path
                // holds, so the plain user entries come before the CU_ and All_ ones that share
                // their folders, and System comes before Windows; a real folder therefore turns
                // into the earliest pattern that shares it.
                vetPathsPatterns = {{
                    path(u"|$AppPath$|", u"destinazione installazione (come confermata dall'utente)",
                         u"destinazione installazione", strNone),
                    path(u"|$AppsToRunPath$|", u"contiene le applicazioni da eseguire prima/dopo l'installazione",
                         u"applicazioni da eseguire prima/dopo", strNone),
                    path(u"|$CommonPath$|",
                         u"contiene i file comuni (\"C:\\Programmi\\File Comuni\" o \"Common Files\")",
                         u"file comuni", strCommon),
                    path(u"|$FontsPath$|", u"contiene i font installati", u"font", strFonts),
                    path(u"|$ProgramsPath$|",
                         u"contiene i programmi installati (\"C:\\Programmi\" o \"C:\\Program Files\")",
                         u"Programmi", strPrograms),
                    path(u"|$SystemPath$|", u"System (\"C:\\Windows\\System\" o \"C:\\Windows\\System32\")",
                         u"System", strSystem),
                    path(u"|$WinPath$|", u"Windows (\"C:\\Windows\" o \"C:\\WinNT\")", u"Windows", strWindows),
                    path(u"|$AppDataPath$|", u"dati applicazioni (utente selezionato)", u"dati applicazioni",
                         strAppData),
                    path(u"|$AutoExecPath$|", u"gruppo Esecuzione Automatica nel menu avvio (utente selezionato)",
                         u"Esecuzione Automatica", strStartup),
                    path(u"|$DesktopPath$|", u"desktop di Windows (utente selezionato)", u"Desktop", strDesktop),
                    path(u"|$DocumentsPath$|", u"documenti (utente selezionato)", u"Documenti", strDocuments),
                    path(u"|$ModelsPath$|", u"modelli documento (utente selezionato)", u"modelli", strTemplates),
                    path(u"|$StartMenuPath$|", u"menu avvio (utente selezionato)", u"Menu Avvio", strStartMenu),
                    path(u"|$StartProgPath$|", u"gruppo Programmi nel menu avvio (utente selezionato)",
                         u"Programmi Menu Avvio", strProgramsMenu),
                    path(u"|$UserMenuFolder$|",
                         u"cartella di gruppo destinazione nel menu avvio (utente selezionato)",
                         u"destinazione Menu Avvio", strNone),
                    path(u"|$UserPatternPath_001$|",
                         u"cartella destinazione extra (percorso assoluto o letto dal registro)",
                         u"destinazione extra", strNone),
                    path(u"|$CU_AppDataPath$|", u"dati applicazioni (utente corrente)", u"", strAppData),
                    path(u"|$CU_AutoExecPath$|", u"gruppo Esecuzione Automatica nel menu avvio (utente corrente)",
                         u"", strStartup),
                    path(u"|$CU_CookiesPath$|", u"cookies (utente corrente)", u"", strCookies),
                    path(u"|$CU_DesktopPath$|", u"desktop di Windows (utente corrente)", u"", strDesktop),
                    path(u"|$CU_DocumentsPath$|", u"documenti (utente corrente)", u"", strDocuments),
                    path(u"|$CU_FavoritesPath$|", u"link ai siti preferiti (utente corrente)", u"", strFavorites),
                    path(u"|$CU_ModelsPath$|", u"modelli documento (utente corrente)", u"", strTemplates),
                    path(u"|$CU_PrintersPath$|", u"risorse di stampa (utente corrente)", u"", strPrinters),
                    path(u"|$CU_SendToPath$|", u"cartella \"invia a\" (utente corrente)", u"", strSendTo),
                    path(u"|$CU_StartMenuPath$|", u"menu avvio (utente corrente)", u"", strStartMenu),
                    path(u"|$CU_StartProgPath$|", u"gruppo Programmi nel menu avvio (utente corrente)", u"",
                         strProgramsMenu),
                    path(u"|$CU_UserMenuFolder$|",
                         u"cartella di gruppo destinazione nel menu avvio (utente corrente)", u"", strNone),
                    path(u"|$CU_WebCachePath$|", u"cache internet (utente corrente)", u"", strWebCache),
                    // The special folders have no all-users form of these three: the current user's stand in.
                    path(u"|$All_AppDataPath$|", u"dati applicazioni (tutti gli utenti)", u"", strAppData),
                    path(u"|$All_AutoExecPath$|", u"gruppo Esecuzione Automatica nel menu avvio (tutti gli utenti)",
                         u"", strAllStartup),
                    path(u"|$All_DesktopPath$|", u"desktop di Windows (tutti gli utenti)", u"", strAllDesktop),
                    path(u"|$All_DocumentsPath$|", u"documenti (tutti gli utenti)", u"", strDocuments),
                    path(u"|$All_ModelsPath$|", u"modelli documenti (tutti gli utenti)", u"", strTemplates),
                    path(u"|$All_StartMenuPath$|", u"menu avvio (tutti gli utenti)", u"", strAllStartMenu),
                    path(u"|$All_StartProgPath$|", u"gruppo Programmi nel menu avvio (tutti gli utenti)", u"",
                         strAllProgsMenu),
                    path(u"|$All_UserMenuFolder$|",
                         u"cartella di gruppo destinazione nel menu avvio (tutti gli utenti)", u"", strNone),
                }};

                // Records with only a pattern and a description; the short description and the
                // folder stay empty.
                const auto option = [](const char16_t* pszPattern, const char16_t* pszDescr) {
                    return recPattern{QString::fromUtf16(pszPattern), QString::fromUtf16(pszDescr), {}, {}};
                };
                // GetWinVerPattnerFromDescr searches these descriptions with exact case.
                vetSOPatterns = {{
                    option(u"|%OS_Any%|", u"(qualsiasi)"),
                    option(u"|%OS_Win3%|", u"Windows 3.1"),
                    option(u"|%OS_Win95%|", u"Windows 95"),
                    option(u"|%OS_Win95_OSR2%|", u"Windows 95 OSR2"),
                    option(u"|%OS_Win98%|", u"Windows 98"),
                    option(u"|%OS_Win98_SE%|", u"Windows 98 SE"),
                    option(u"|%OS_WinME%|", u"Windows ME"),
                    option(u"|%OS_WinNT3%|", u"Windows NT 3"),
                    option(u"|%OS_WinNT31%|", u"Windows NT 3.1"),
                    option(u"|%OS_WinNT35%|", u"Windows NT 3.5"),
                    option(u"|%OS_WinNT4%|", u"Windows NT 4"),
                    option(u"|%OS_Win2000%|", u"Windows 2000"),
                    option(u"|%OS_WinXP%|", u"Windows XP"),
                    option(u"|%OS_WinXP_SP2%|", u"Windows XP SP2"),
                    option(u"|%OS_WinXP_SP3%|", u"Windows XP SP3"),
                    option(u"|%OS_Win2003Server%|", u"Windows Server 2003"),
                    option(u"|%OS_WinVista%|", u"Windows Vista"),
                    option(u"|%OS_WinVista_SP1%|", u"Windows Vista SP1"),
                    option(u"|%OS_WinVista_SP2%|", u"Windows Vista SP2"),
                    option(u"|%OS_Win2008Server%|", u"Windows Server 2008"),
                    option(u"|%OS_Win2008R2Server%|", u"Windows Server 2008 R2"),
                    option(u"|%OS_WinSeven%|", u"Windows 7"),
                    option(u"|%OS_Win8%|", u"Windows 8"),
                    option(u"|%OS_Unknown%|", u"(sconosciuto)"),
                }};

                // Positions 15 and 16 stay empty.
                const char16_t* const kCmdPatterns[] = {
                    u"|%CreateRemovalLink%|", u"|%CurrentUser%|", u"|%AllUsers%|", u"|%Locked%|",
                    u"|%AutoConfirmation%|", u"|%AlwaysOverwrite%|", u"|%NeverOverwrite%|", u"|%DEFAULT_VALUE%|",
                    u"|%TOP_SX%|", u"|%TOP_DX%|", u"|%BOTTOM_SX%|", u"|%BOTTOM_DX%|", u"|%CENTER%|",
                    u"|%BLOCKING%|", u"", u"", u"|%AskConfirm%|", u"|%REG_SZ%|", u"|%REG_EXPAND_SZ%|",
                    u"|%REG_BINARY%|", u"|%REG_DWORD%|", u"|%REG_DWORD_LITTLE_ENDIAN%|", u"|%REG_DWORD_BIG_ENDIAN%|",
                    u"|%REG_LINK%|", u"|%REG_MULTI_SZ%|", u"|%REG_RESOURCE_LIST%|",
                    u"|%REG_FULL_RESOURCE_DESCRIPTOR%|", u"|%REG_RESOURCE_REQUIREMENTS_LIST%|", u"|%AlertAndStop%|",
                };
                // vetCmdPatterns has a fixed size, and the list must match it exactly or the build
                // fails.
                static_assert(std::size(kCmdPatterns) == std::tuple_size_v<decltype(vetCmdPatterns)>);
                // Each position gets a record with an empty description; the empty texts at 15 and
                // 16 become empty patterns.
                for (std::size_t i = 0; i < std::size(kCmdPatterns); ++i)
                    vetCmdPatterns[i] = option(kCmdPatterns[i], u"");

                // Takes the ID first but builds the record with the name first, to follow the
                // field order of recWinLang.
                const auto winLang = [](const char16_t* pszID, const char16_t* pszName) {
                    return recWinLang{QString::fromUtf16(pszName), QString::fromUtf16(pszID)};
                };
                // IDs are four hexadecimal digits in lower case; both lookups compare them byte
                // for byte.
                vetWinLangs = {{
                    winLang(u"0000", u"(qualsiasi)"),
                    winLang(u"0436", u"Africano (Sud Africa)"),
                    winLang(u"1401", u"Arabo (Arabia Saudita)"),
                    winLang(u"0404", u"Cinese (Taiwan)"),
                    winLang(u"0809", u"Inglese (Regno Unito)"),
                    winLang(u"0409", u"Inglese (Stati Uniti)"),
                    winLang(u"040c", u"Francese (Francia)"),
                    winLang(u"0407", u"Tedesco (Germania)"),
                    winLang(u"0408", u"Greco (Grecia)"),
                    winLang(u"040d", u"Ebreo (Israele)"),
                    winLang(u"0410", u"Italiano (Italia)"),
                    winLang(u"0411", u"Giapponese (Giappone)"),
                    winLang(u"0816", u"Portoghese (Portogallo)"),
                    winLang(u"0418", u"Rumeno (Romania)"),
                    winLang(u"0419", u"Russo (Russia)"),
                    winLang(u"0c0a", u"Spagnolo (Spagna)"),
                    winLang(u"041e", u"Tailandese (Tailandia)"),
                    winLang(u"041f", u"Turco (Turchia)"),
                    winLang(u"0422", u"Ucraino (Ucraina)"),
                    winLang(u"0820", u"Indù (India)"),
                }};

                // Same swap as winLang: the description comes before the ID in recUserLang.
                const auto userLang = [](const char16_t* pszID, const char16_t* pszDescr, const char16_t* pszFile) {
                    return recUserLang{QString::fromUtf16(pszDescr), QString::fromUtf16(pszID),
                                       QString::fromUtf16(pszFile)};
                };
                // Entry 0 must stay "(qualsiasi)" with no file. Index 0 also means no match in
                // IndexOfUserLang, and GetLangDescrFromFilename tests for this description.
                vetUserLangs = {{
                    userLang(u"ANY", u"(qualsiasi)", u""),
                    userLang(u"AF", u"Africano", u"afrikaans.lng"),
                    userLang(u"AR", u"Arabo", u"arabic.lng"),
                    userLang(u"ZH", u"Cinese", u"chinese.lng"),
                    userLang(u"DA", u"Danese", u"danish.lng"),
                    userLang(u"NL", u"Olandese", u"dutch.lng"),
                    userLang(u"EN", u"Inglese", u"english.lng"),
                    userLang(u"FR", u"Francese", u"french.lng"),
                    userLang(u"DE", u"Tedesco", u"german.lng"),
                    userLang(u"EL", u"Greco", u"greek.lng"),
                    userLang(u"HE", u"Ebreo", u"hebrew.lng"),
                    userLang(u"IT", u"Italiano", u"italian.lng"),
                    userLang(u"JA", u"Giapponese", u"japanese.lng"),
                    userLang(u"PT", u"Portoghese", u"portuguese.lng"),
                    userLang(u"RO", u"Rumeno", u"romanian.lng"),
                    userLang(u"RU", u"Russo", u"russian.lng"),
                    userLang(u"ES", u"Spagnolo", u"spanish.lng"),
                    userLang(u"TH", u"Tailandese", u"thai.lng"),
                    userLang(u"TK", u"Turco", u"turk.lng"),
                    userLang(u"UK", u"Ucraino", u"ukrainian.lng"),
                    userLang(u"UR", u"Indiano", u"urdu.lng"),
                }};

                // The ID and description swap to fit recCopyMod, as in the lambdas above.
                const auto copyMode = [](const char16_t* pszID, const char16_t* pszDescr) {
                    return recCopyMod{QString::fromUtf16(pszDescr), QString::fromUtf16(pszID)};
                };
                vetCopyMods = {{
                    copyMode(u"<COPY_MODE_NORMAL>", u"normale"),
                    copyMode(u"<COPY_MODE_AUTO>", u"conferma automatica"),
                    copyMode(u"<COPY_MODE_ALWAYS>", u"sovrascrittura forzata"),
                    copyMode(u"<COPY_MODE_NEVER>", u"non sovrascrivere mai"),
                }};
            });
}

// --- TMyApp ---

TGlobal::TMyApp::TMyApp(TGlobal& owner)
    : m_owner(owner)
{
}

// strSuiteName and objAppVer must both be set before this runs.
void TGlobal::TMyApp::InitVarsAfterConstruction()
{
    // The product version is read anew for every text.
    const auto version = [this] { return m_owner.objAppVer->ProductVersion(); };
    // Every text here that holds the version calls version() again, instead of building on an
    // earlier string.
    strSuiteNameVer = strSuiteName + u' ' + version();
    strSuiteNameTrdmark = strSuiteName + QStringLiteral("® ") + version();
    strStudioName = QStringLiteral("Pellatra Studio ") + version();
    strCopyrightAuthor = QStringLiteral("Pellatra Studio");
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

// Needs objSysPaths and an objPLX whose InitVarsAfterConstruction has already filled
// strStudioName.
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
            const QChar sep = platform::kPathSep;
            const TSpecialPaths& paths = *g.objSysPaths;
            // The family's settings folder: made at every start when missing, left alone otherwise.
            strConfigFolder = paths.PathApplicationData() + sep + g.objPLX->strStudioName;
            // Created only when it is not already a folder; the outcome of MakeTreeFolder is not
            // checked.
            if (!QFileInfo(strConfigFolder).isDir())
                g.MakeTreeFolder(strConfigFolder);
            strConfigFile = strConfigFolder + sep + QStringLiteral("config.dat");

            // The family's tools live beside the program folder, in its parent;
            // a program folder right below the root is its own base.
            const QString strAppFolder = paths.PathThisApp();
            TDynArrStr dynTokens;
            // true stops the root from being given back as a token.
            g.SplitPathTokens(strAppFolder, dynTokens, true);
            // Empty tokens are dropped, so only named folders are counted.
            dynTokens.removeAll(QString()); // the root alone, which stands for the drive
            const QString strBase =
                dynTokens.size() >= 2 ? g.RemoveFinalBackSlashes(dynTokens[dynTokens.size() - 2]) : strAppFolder;

            // Installer, extractor, ZEMPA and downloader paths sit below the base; tools, icons,
            // templates and add-ins below the program folder.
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
            // The temp folder is turned into its long form before the work folder's name is added.
            strDefWorkFld = g.GetLongFileName(paths.PathTemp()) + sep + kWorkFolderName;
            strDefSrcPrjFld = paths.PathDocuments();
            strDefMsiExec = paths.PathSystem() + sep + QStringLiteral("msiexec") + platform::kExeSuffix;
            // The msiexec and converter parameter texts are stored as they are, each holding a
            // quoted %i.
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

// Needs objAppConfig already set up, since the source folder is copied from its default.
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

// Splits the stored version into three outputs and tells whether they equal the program's major,
// minor and build numbers. Empty text returns false and leaves the outputs untouched.
bool TGlobal::TProject::CheckVersion(qint32& intMaj, qint32& intMin, qint32& intBuild)
{
    if (strPLXVersion.isEmpty())
        return false;
    TGlobal& g = m_owner;
    return g.Guarded([] { return QStringLiteral("durante il controllo della versione del progetto corrente"); },
                     [] { return false; },
                     [&] {
                         // SplitLine fields are 1-based, so "3.1.245" gives 3, 1 and 245. A field
                         // that is not a number throws, and the result is false, with any outputs
                         // already set kept.
                         intMaj = IntegerOf(g.SplitLine(strPLXVersion, 1, u'.', true));
                         intMin = IntegerOf(g.SplitLine(strPLXVersion, 2, u'.', true));
                         intBuild = IntegerOf(g.SplitLine(strPLXVersion, 3, u'.', true));
                         TVersionInfo& ver = *g.objAppVer;
                         // The program's release number plays no part; only major, minor and build
                         // are compared.
                         return intMaj == IntegerOf(ver.MajorNumber()) && intMin == IntegerOf(ver.MinorNumber()) &&
                                intBuild == IntegerOf(ver.BuildNumber());
                     });
}

} // namespace vu
