// The updater's global object: its construction, the product family's objects,
// their defaults and folders, and the settings folder made at start.
#include "UpdaterGlobal.h"

#include "PeWriter.h"
#include "TestEnv.h"
#include "untAppVersion.h"
#include "untSpecialPaths.h"
#include "untVistaFuncs.h"
#include "verblock/VersionBlockWriter.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using testing_support::FakeFolders;
using vu_testing::ProgramFileAt;
using vu_testing::ScopedGlobal;
using TConfig = vu::TGlobal::TConfig;
using TProject = vu::TGlobal::TProject;

namespace {

// Tests the updater's global object. Each test builds it through ScopedGlobal, either with
// defaults, with a program path, or with options holding its own folders. It then reads the
// derived names, the paths, the defaults and the reports recorded by the presenter. WriteProgram
// makes program files with a chosen version block, so that the version texts behind the names and
// the settings folder below the home's .config are known. kMain is the opening text that every
// error report checked here starts with.
const QString kMain = QStringLiteral("Si è verificato il seguente errore ");

// Gives the home folder, or the home folder joined to strRel by one slash, so Home("tmp") is the
// home path followed by "/tmp". With an empty strRel no trailing slash is added.
QString Home(const QString& strRel = QString())
{
    return strRel.isEmpty() ? QDir::homePath() : QDir::homePath() + u'/' + strRel;
}

// A program file whose version block has these texts.
QString WriteProgram(const QString& strPath, const QString& strFileVersion, const QString& strProductVersion)
{
    // The block carries only the two version strings. The product version is the text that the
    // family names and the settings folder end with: product "3.1" gives a folder ending in "
    // 3.1".
    verblock::VersionBlockSpec spec;
    spec.wLanguage = 0x0410;
    spec.wCodePage = 0x04E4;
    spec.slStrings = {{QStringLiteral("FileVersion"), strFileVersion},
                      {QStringLiteral("ProductVersion"), strProductVersion}};
    // The parent folders are made first because opening the file does not create them. A failed
    // open is only reported with its path, and the path is still returned.
    QDir().mkpath(QFileInfo(strPath).path());
    QFile file(strPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << strPath.toStdString();
    // The encoded version block is wrapped into a program image, and only its bytes are written to
    // the file.
    file.write(testing_support::WritePeWithVersion(verblock::WriteVersionBlock(spec)).bytes);
    return strPath;
}

// Folders whose program file cannot be found.
class NoProgramFolders final : public platform::ISystemFolders {
public:
    // Takes ownership of the wrapped folders. Every query except ProgramFile is forwarded to them,
    // so only the lookup of the program file fails.
    explicit NoProgramFolders(std::unique_ptr<FakeFolders> folders) : m_folders(std::move(folders)) {}
    // Throws a platform::Error whose text appears, followed by a full stop, at the end of each
    // report that FailingStepLeavesNoMemberMissing expects.
    QString ProgramFile() const override { throw platform::Error(QStringLiteral("Il file non si trova")); }
    std::optional<QString> ShellFolder(int intCsidl) const override { return m_folders->ShellFolder(intCsidl); }
    QString WindowsFolder() const override { return m_folders->WindowsFolder(); }
    QString SystemFolder() const override { return m_folders->SystemFolder(); }
    QString TempFolder() const override { return m_folders->TempFolder(); }
    QString HomeFolder() const override { return m_folders->HomeFolder(); }

private:
    std::unique_ptr<FakeFolders> m_folders;
};

} // namespace

// --- construction and the settings folder ---

TEST(UpdaterGlobal, MakesTheSettingsFolderOfTheFamily)
{
    const QString strProgram =
        WriteProgram(Home(QStringLiteral("opt/Pellatra/Updater/VantaUpdater_ENG")), QStringLiteral("3.1.0.7"),
                     QStringLiteral("3.1"));
    const QString strFolder = Home(QStringLiteral(".config/Pellatra Studio 3.1"));
    // The folder must be absent beforehand, so the checks below show that construction itself
    // created it.
    ASSERT_FALSE(QFileInfo::exists(strFolder));
    {
        ScopedGlobal g(ProgramFileAt(strProgram));
        EXPECT_TRUE(QFileInfo(strFolder).isDir());
        // Only the folder is made at start. The configuration file name is set below, but the file
        // is neither written nor loaded.
        EXPECT_TRUE(QDir(strFolder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        EXPECT_EQ(g->objAppConfig->strConfigFolder, strFolder);
        EXPECT_EQ(g->objAppConfig->strConfigFile, strFolder + QStringLiteral("/config.dat"));
        EXPECT_FALSE(QFileInfo::exists(g->objAppConfig->strConfigFile));
        // A normal start gives the presenter neither tasks nor boxes.
        EXPECT_TRUE(g.presenter.tasks.isEmpty());
        EXPECT_TRUE(g.presenter.boxes.isEmpty());
    }
    // A later start leaves the folder as it is.
    QFile::setPermissions(strFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    // A file is written and the mode is changed before the second start. The checks below then
    // show that a later construction neither empties the folder nor resets its mode to anything
    // but 0750.
    QFile note(strFolder + QStringLiteral("/note.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("x");
    note.close();
    {
        ScopedGlobal g(ProgramFileAt(strProgram));
        EXPECT_EQ(testing_support::ModeOf(strFolder), "0750");
        EXPECT_EQ(QDir(strFolder).entryList(QDir::Files), QStringList{QStringLiteral("note.txt")});
    }
}

TEST(UpdaterGlobal, RealFoldersPutTheSettingsFolderBelowConfigHome)
{
    // The test program's own version block gives the product version.
    ScopedGlobal g;
    // The expected names append the build's HV_PROJECT_VERSION text directly after the trailing
    // space of the name.
    const QString strVersion = QStringLiteral(HV_PROJECT_VERSION);
    const QString strFolder = Home(QStringLiteral(".config/Pellatra Studio ")) + strVersion;
    EXPECT_EQ(g->objPLX->strStudioName, QStringLiteral("Pellatra Studio ") + strVersion);
    EXPECT_EQ(g->objAppConfig->strConfigFolder, strFolder);
    EXPECT_TRUE(QFileInfo(strFolder).isDir());
}

TEST(UpdaterGlobal, ProgramWithoutVersionGivesNamesWithoutIt)
{
    // The file has no version block, so the product version is empty. The names then keep their
    // trailing space, the settings folder is named with that trailing space, and no report is
    // added.
    const QString strProgram = Home(QStringLiteral("Updater/VantaUpdater_ENG"));
    QDir().mkpath(Home(QStringLiteral("Updater")));
    QFile file(strProgram);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a program");
    file.close();
    ScopedGlobal g(ProgramFileAt(strProgram));
    EXPECT_EQ(g->objPLX->strStudioName, QStringLiteral("Pellatra Studio "));
    EXPECT_EQ(g->objPLX->strSuiteNameTrdmark, QStringLiteral("Pellatra Suite® "));
    EXPECT_TRUE(QFileInfo(Home(QStringLiteral(".config/Pellatra Studio "))).isDir());
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
}

TEST(UpdaterGlobal, SuiteIdentityTexts)
{
    const QString strProgram = WriteProgram(Home(QStringLiteral("p/Updater/VantaUpdater_ENG")),
                                            QStringLiteral("2.0.0.1"), QStringLiteral("2.0 beta"));
    // The false argument leaves the second initialization step to the test, which calls
    // InitVarsAfterConstruction itself further down.
    ScopedGlobal g(ProgramFileAt(strProgram, false));
    // Before its second step only the suite's name is set.
    EXPECT_EQ(g->objPLX->strSuiteName, QStringLiteral("Pellatra Suite"));
    EXPECT_EQ(g->objPLX->strStudioName, QString());
    g->objPLX->InitVarsAfterConstruction();
    // The product version text is appended as it stands, non-numeric parts such as " beta"
    // included.
    EXPECT_EQ(g->objPLX->strSuiteNameVer, QStringLiteral("Pellatra Suite 2.0 beta"));
    EXPECT_EQ(g->objPLX->strSuiteNameTrdmark, QStringLiteral("Pellatra Suite® 2.0 beta"));
    EXPECT_EQ(g->objPLX->strStudioName, QStringLiteral("Pellatra Studio 2.0 beta"));
    EXPECT_FALSE(g->objPLX->strCopyright.isEmpty());
    EXPECT_TRUE(g->objPLX->strSuiteAuthorCopyr.contains(QStringLiteral("2.0 beta")));
}

TEST(UpdaterGlobal, PathsOfTheFamily)
{
    // No program file is written here. Every expected path follows from the program's location
    // alone: the base is the parent of the program's folder, two levels above the file.
    const QString strProgram = Home(QStringLiteral("opt/Pellatra/Updater/VantaUpdater_ENG"));
    ScopedGlobal g(ProgramFileAt(strProgram));
    const TConfig& c = *g->objAppConfig;
    const QString strBase = Home(QStringLiteral("opt/Pellatra"));
    const QString strApp = strBase + QStringLiteral("/Updater");
    // The expected values assume that the test folders report home/win as the system folder and
    // home/tmp as the temporary folder.
    const QString strWin = Home(QStringLiteral("win"));
    const QString strTemp = Home(QStringLiteral("tmp"));
    // Most fields hang below the base or the program folder. The two parameter texts keep %i as a
    // placeholder, and the source folders are home/Documents.
    const std::pair<QString, QString> fields[] = {
        {c.strPLPath, strBase + QStringLiteral("/Installer")},
        {c.strDefExtractor, strBase + QStringLiteral("/Extractor/Extractor_ITA.bin")},
        {c.strDefZEMPA, strBase + QStringLiteral("/ZEMPA/ZEMPA_ITA.bin")},
        {c.strDownldrFullPathIt, strBase + QStringLiteral("/Downloader/VantaDownloader_ITA")},
        {c.strDownldrFullPathEn, strBase + QStringLiteral("/Downloader/VantaDownloader_ENG")},
        {c.strToolsPath, strApp + QStringLiteral("/Strumenti")},
        {c.strIconsLibFolder, strApp + QStringLiteral("/Media/Icons")},
        {c.strHTMLTemplFolder, strApp + QStringLiteral("/Media/HTML Templates")},
        {c.strHTMLPgPrevsTmpFld, strTemp + QStringLiteral("/PLXHtmlPreviews")},
        {c.strFileNotepad, strWin + QStringLiteral("/xdg-open")},
        {c.strFileRegEdit, strWin + QStringLiteral("/regedit")},
        {c.strDefAppDataFld, strApp},
        // The temporary folder does not exist, so its long form is the name as given.
        {c.strDefWorkFld, strTemp + QStringLiteral("/PLXWork")},
        {c.strDefSrcPrjFld, Home(QStringLiteral("Documents"))},
        {c.strDefMsiExec, strWin + QStringLiteral("/system/msiexec")},
        {c.strDefMsiExecParams, QStringLiteral("/i \"%i\"")},
        {c.strDefMsmConv, strApp + QStringLiteral("/Add-Ins/Msm2Msi/msm2msi")},
        {c.strDefMsmConvParams, QStringLiteral("\"%i\"")},
        {g->objCurrProject->strAddLibraryPath, strWin + QStringLiteral("/system/MSVBVM60.DLL")},
        {g->objCurrProject->strSrcProjFld, Home(QStringLiteral("Documents"))},
    };
    // EXPECT_EQ prints both values on a mismatch, and those values identify the failing field.
    for (const auto& [strField, strExpected] : fields)
        EXPECT_EQ(strField, strExpected);
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
}

TEST(UpdaterGlobal, BaseFolderOfTheFamily)
{
    struct Case {
        QString strProgram;
        QString strPLPath;
    };
    // The base is the parent of the program's folder, and Installer is appended to it. For
    // example, /opt/Pellatra/Updater/... gives /opt/Pellatra/Installer. A doubled slash is treated
    // like a single one, not as an empty folder name.
    const Case cases[] = {
        {QStringLiteral("/opt/Pellatra/Updater/VantaUpdater_ENG"), QStringLiteral("/opt/Pellatra/Installer")},
        {QStringLiteral("/opt/Updater/VantaUpdater_ENG"), QStringLiteral("/opt/Installer")},
        // The program folder right below the root is its own base.
        {QStringLiteral("/Updater/VantaUpdater_ENG"), QStringLiteral("/Updater/Installer")},
        {QStringLiteral("/Updater//VantaUpdater_ENG"), QStringLiteral("/Updater/Installer")},
    };
    for (const Case& c : cases) {
        // A new global is built for each case because the paths are fixed when it is constructed.
        ScopedGlobal g(ProgramFileAt(c.strProgram));
        EXPECT_EQ(g->objAppConfig->strPLPath, c.strPLPath) << c.strProgram.toStdString();
    }
}

TEST(UpdaterGlobal, WorkFolderIsTheLongFormOfTheTemporaryFolder)
{
    // The folder has to exist: the long form of a path with ".." and a trailing slash can be
    // worked out only for an existing folder.
    ASSERT_TRUE(QDir().mkpath(Home(QStringLiteral("tmp"))));
    auto folders = vu_testing::PrivateFolders(Home(QStringLiteral("Updater/VantaUpdater_ENG")));
    // Given as home/tmp/../tmp/, the temporary folder must yield home/tmp/PLXWork as the work
    // folder, with the ".." and the trailing slash gone.
    folders->strTemp = Home(QStringLiteral("tmp/../tmp/"));
    ScopedGlobal::Options options;
    options.folders = std::move(folders);
    ScopedGlobal g(std::move(options));
    EXPECT_EQ(g->objAppConfig->strDefWorkFld, Home(QStringLiteral("tmp/PLXWork")));
}

TEST(UpdaterGlobal, ConfigurationDefaults)
{
    ScopedGlobal g;
    const TConfig& c = *g->objAppConfig;
    EXPECT_EQ(c.strDefAppToInstall, QStringLiteral("Applicazione"));
    EXPECT_EQ(c.strDefCompany, QStringLiteral("Autore"));
    EXPECT_EQ(c.strMonFontName, QStringLiteral("Lucida Console"));
    // Colours are compared as unsigned integers, hence the u suffix on each literal.
    EXPECT_EQ(c.colDefBack, 0xFF0000u);
    EXPECT_EQ(c.colDefBackTitles, 0xFFFFFFu);
    EXPECT_EQ(c.intMonFontSize, 8u);
    EXPECT_EQ(c.colMonFontColor, 0xC0C0C0u);
    EXPECT_EQ(c.colMonBack, 0u);
    EXPECT_EQ(c.intTasksPanelHeight, 0);
    EXPECT_EQ(c.intChkPanelHeight, 0);
    EXPECT_EQ(c.intHintPanelWidth, 250);
    EXPECT_EQ(c.colBarFontColor, 0u);
    // Each listed text field starts empty, and so do both lists below.
    for (const QString* p : {&c.strDefReadmeBef, &c.strDefReadmeAft, &c.strDefLogo, &c.strWorkFld, &c.strDefDestFld,
                             &c.strDefCredMain, &c.strDefExePackFld, &c.strDefWebPageStyle})
        EXPECT_TRUE(p->isEmpty());
    EXPECT_TRUE(c.vetDepSearchPaths.isEmpty());
    EXPECT_TRUE(c.vetDefLangs.isEmpty());

    // Pointers to bool members let one loop check many flags. The message carries the index, so a
    // failing flag is found by counting into its list from zero.
    const bool TConfig::*const trueFlags[] = {
        &TConfig::fDefHideDetails,      &TConfig::fDefStandAlone,        &TConfig::fDefRollBack,
        &TConfig::fDefMoveForms,        &TConfig::fDefDelTmpWorkFld,     &TConfig::fDefDelTmpZipFile,
        &TConfig::fDefAddLibrary,       &TConfig::fQuickStart,           &TConfig::fMoveableCWForms,
        &TConfig::fFlatMenu,            &TConfig::fSaveSettings,         &TConfig::fShowTip,
        &TConfig::fTranspToolbars,      &TConfig::fGradientTitleBars,    &TConfig::fAutoChkPack,
        &TConfig::fShowGridLines,       &TConfig::fShowNewProjWin,       &TConfig::fAutoHistory,
        &TConfig::fAutoCheckUpdates,    &TConfig::fColorizedLstItems,    &TConfig::fMonFontBold,
        &TConfig::fTasksPanelVisible,   &TConfig::fChkPanelVisible,      &TConfig::fUseQuickDepSearch,
        &TConfig::fUseDepSearchPaths,   &TConfig::fSearchInProjFldFrst,  &TConfig::fConvDepSearchPaths,
        &TConfig::fDefAutoSaveMain,     &TConfig::fDefAutoSaveAft,       &TConfig::fDefMakeBackupCopy,
        &TConfig::fDefDiskAutorun,      &TConfig::fDefCreateExePack,     &TConfig::fDefExeNameNoBlanks,
        &TConfig::fConfStartCreatePack, &TConfig::fConfShowWarnsCreatePack, &TConfig::fConfMsgScriptEditor,
        &TConfig::fConfDelWorkFld,
    };
    const bool TConfig::*const falseFlags[] = {
        &TConfig::fLockCaption,        &TConfig::fDefReadOnlyInstall, &TConfig::fDefSilentInstall,
        &TConfig::fDefMinInstall,      &TConfig::fDefUpdateInstall,   &TConfig::fDefReboot,
        &TConfig::fDefNoDorvelCredits, &TConfig::fDefAllUsers,        &TConfig::fDefUserLocked,
        &TConfig::fDefTraspForms,      &TConfig::fDefTraspBack,       &TConfig::fDefShowBack,
        &TConfig::fDefShowBackTitles,  &TConfig::fDefShowLogo,        &TConfig::fDefShowTitleImg,
        &TConfig::fDefShowWelcImg,     &TConfig::fDefUseCustCredits,  &TConfig::fCanEditScript,
        &TConfig::fConfirmExit,        &TConfig::fShowVersion,        &TConfig::fShowDateTime,
        &TConfig::fEscExit,            &TConfig::fTranspCWForms,      &TConfig::fGradientMenu,
        &TConfig::fMaximizedWin,       &TConfig::fMonFontItalic,      &TConfig::fDefAutoSaveBef,
        &TConfig::fDefCreateCD,        &TConfig::fDefCreateWebPage,   &TConfig::fDefExeNamePropCase,
        &TConfig::fDefExeUseCustIcon,  &TConfig::fConfMsgEndCreatePack, &TConfig::fConfRunUpdater,
        &TConfig::fConfCreateExe,      &TConfig::fAskForExeFile,
    };
    // Each flag is read through the member pointer with .*, applied to the constructed
    // configuration.
    for (size_t i = 0; i < std::size(trueFlags); ++i)
        EXPECT_TRUE(c.*trueFlags[i]) << "true flag " << i;
    for (size_t i = 0; i < std::size(falseFlags); ++i)
        EXPECT_FALSE(c.*falseFlags[i]) << "false flag " << i;
    // Loading and saving do nothing.
    EXPECT_FALSE(g->objAppConfig->Load());
    // Save returning false goes together with the check that follows: no settings file is written
    // as a side effect.
    EXPECT_FALSE(g->objAppConfig->Save());
    EXPECT_FALSE(QFileInfo::exists(c.strConfigFile));
}

TEST(UpdaterGlobal, ProjectDefaults)
{
    ScopedGlobal g;
    // The current project is checked with the defaults it has right after construction, without
    // any project loaded.
    TProject& p = *g->objCurrProject;
    EXPECT_EQ(p.strFile, QString());
    EXPECT_EQ(p.strLogoPos, QStringLiteral("|%TOP_DX%|"));
    EXPECT_EQ(p.strAppTitleImgPos, QStringLiteral("|%TOP_DX%|"));
    EXPECT_EQ(p.strUpdaterFileDataKey, QString());
    EXPECT_EQ(p.colBack, 0xFFFFFFu);
    EXPECT_EQ(p.colBackTitles, 0u);
    EXPECT_EQ(p.intSizeAppTitle, 24);
    EXPECT_EQ(p.intSizeCompany, 12);
    EXPECT_EQ(p.strPLXVersion, QString());
    // The lists of choices for the minimum requirements are filled at construction, and only their
    // lengths are checked here.
    EXPECT_EQ(p.vetMinReqVideoRes.size(), 23u);
    EXPECT_EQ(p.vetMinReqCPUSpeed.size(), 49u);
    EXPECT_EQ(p.vetMinReqRAM.size(), 13u);
    EXPECT_EQ(p.vetMinReqColorDepth.size(), 7u);
    const bool TProject::*const trueFlags[] = {
        &TProject::fHideDetails,    &TProject::fStandAlonePackage, &TProject::fRollBack,
        &TProject::fMoveableForms,  &TProject::fTranspBackground,  &TProject::fShowBackTitles,
        &TProject::fExtraDestFldVisible, &TProject::fCreateExePack, &TProject::fDiskAutorun,
    };
    const bool TProject::*const falseFlags[] = {
        &TProject::fSaved,               &TProject::fReadOnlyInstall,   &TProject::fSilentInstall,
        &TProject::fMinInstall,          &TProject::fUpdateInstall,     &TProject::fReboot,
        &TProject::fNoDorvelCredits,     &TProject::fAllUsers,          &TProject::fUsrLocked,
        &TProject::fTransparentForms,    &TProject::fShowBackground,    &TProject::fShowLogo,
        &TProject::fShowAppTitleImg,     &TProject::fShowWelcomeImg,    &TProject::fExtraDestFldReadOnly,
        &TProject::fMinReqSOLocked,      &TProject::fMinReqCPULocked,   &TProject::fMinReqRAMLocked,
        &TProject::fMinReqDestDskLocked, &TProject::fMinReqWinDskLocked, &TProject::fMinReqResLocked,
        &TProject::fMinReqColorsLocked,  &TProject::fMinReqUserLocked,  &TProject::fExeUseCustomIcon,
        &TProject::fCreateCD,            &TProject::fCreateWebPage,     &TProject::fUpdaterActivated,
    };
    for (size_t i = 0; i < std::size(trueFlags); ++i)
        EXPECT_TRUE(p.*trueFlags[i]) << "true flag " << i;
    for (size_t i = 0; i < std::size(falseFlags); ++i)
        EXPECT_FALSE(p.*falseFlags[i]) << "false flag " << i;

    // Load and Save return false for any name. Close clears the file name, which is set first so
    // that the clearing can be seen.
    EXPECT_FALSE(p.Load(QStringLiteral("x.plx")));
    EXPECT_FALSE(p.Save(QStringLiteral("x.plx")));
    p.strFile = QStringLiteral("x.plx");
    p.Close();
    EXPECT_EQ(p.strFile, QString());
}

TEST(UpdaterGlobal, ProjectVersionCheck)
{
    const QString strProgram = WriteProgram(Home(QStringLiteral("Updater/VantaUpdater_ENG")),
                                            QStringLiteral("1.2.3.45"), QStringLiteral("1.2"));
    struct Case {
        QString strPLXVersion;
        bool fResult;
        qint32 intMaj, intMin, intBuild; // -1: left as it was
        QString strReport;
    };
    const QString kPhrase = kMain + QStringLiteral("durante il controllo della versione del progetto corrente:\r\n");
    // Fields are trimmed, so spaces around the dots are accepted, and fields after the third are
    // ignored. An empty text returns false without parsing or reporting. Parsing stops at the
    // first bad field: "1.x.45" sets only the major value, and "1.2" reaches the third field as an
    // empty text. Each such failure adds one report.
    const Case cases[] = {
        {QStringLiteral("1.2.45"), true, 1, 2, 45, QString()},
        {QStringLiteral(" 1 . 2 . 45 "), true, 1, 2, 45, QString()},
        {QStringLiteral("1.2.46"), false, 1, 2, 46, QString()},
        {QStringLiteral("2.2.45"), false, 2, 2, 45, QString()},
        // The release is not compared: the third field is the build.
        {QStringLiteral("1.2.3"), false, 1, 2, 3, QString()},
        {QStringLiteral("1.2.45.9"), true, 1, 2, 45, QString()},
        {QString(), false, -1, -1, -1, QString()},
        {QStringLiteral("1.x.45"), false, 1, -1, -1, kPhrase + QStringLiteral("'x' is not a valid integer value.")},
        {QStringLiteral("1.2"), false, 1, 2, -1, kPhrase + QStringLiteral("'' is not a valid integer value.")},
    };
    for (const Case& c : cases) {
        // A fresh global for each case keeps reports from earlier cases from adding up.
        ScopedGlobal g(ProgramFileAt(strProgram));
        g->objCurrProject->strPLXVersion = c.strPLXVersion;
        // The outputs start at -1, so the test can see which fields CheckVersion wrote before it
        // stopped.
        qint32 intMaj = -1, intMin = -1, intBuild = -1;
        EXPECT_EQ(g->objCurrProject->CheckVersion(intMaj, intMin, intBuild), c.fResult)
            << c.strPLXVersion.toStdString();
        EXPECT_EQ(intMaj, c.intMaj);
        EXPECT_EQ(intMin, c.intMin);
        EXPECT_EQ(intBuild, c.intBuild);
        if (c.strReport.isEmpty()) {
            EXPECT_TRUE(g.presenter.tasks.isEmpty());
        } else {
            // ASSERT stops the case before indexing when the count is wrong, so tasks[0] is read
            // only when exactly one report exists.
            ASSERT_EQ(g.presenter.tasks.size(), 1);
            EXPECT_EQ(g.presenter.tasks[0].strContent, c.strReport);
        }
    }
}

// --- a failing construction step ---

TEST(UpdaterGlobal, FailingStepLeavesNoMemberMissing)
{
    ScopedGlobal::Options options;
    // Private folders with an empty program path are wrapped so that only the program file lookup
    // throws.
    options.folders = std::make_unique<NoProgramFolders>(vu_testing::PrivateFolders(QString()));
    ScopedGlobal g(std::move(options));
    // Each member pointer is set even though construction steps failed, so later code can use the
    // members without null checks.
    ASSERT_TRUE(g->objSysPaths);
    ASSERT_TRUE(g->objVistaFuncs);
    ASSERT_TRUE(g->objAppVer);
    ASSERT_TRUE(g->objPLX);
    ASSERT_TRUE(g->objAppConfig);
    ASSERT_TRUE(g->objCurrProject);
    // The start-up's later steps found every member: the settings folder is there.
    EXPECT_EQ(g->objPLX->strStudioName, QStringLiteral("Pellatra Studio "));
    EXPECT_TRUE(QFileInfo(Home(QStringLiteral(".config/Pellatra Studio "))).isDir());
    EXPECT_EQ(g->objAppConfig->strConfigFile, Home(QStringLiteral(".config/Pellatra Studio /config.dat")));
    // The configuration stopped where the program folder was needed.
    EXPECT_EQ(g->objAppConfig->strPLPath, QString());
    EXPECT_EQ(g->objCurrProject->strSrcProjFld, QString());
    // The library path is still set from the system folder, while the source folder stays empty.
    EXPECT_EQ(g->objCurrProject->strAddLibraryPath, Home(QStringLiteral("win/system/MSVBVM60.DLL")));
    QStringList reports;
    for (const auto& task : g.presenter.tasks)
        reports.append(task.strContent);
    // Two reports in this order: one from the first construction step, then one from the
    // configuration step after construction. Each report ends with the thrown text and a full
    // stop.
    const QStringList expected = {
        kMain + QStringLiteral("durante l'inizializzazione di VantaUpdater:\r\nIl file non si trova."),
        kMain + QStringLiteral("durante l'inizializzazioni delle variabili di configurazione dopo la creazione "
                               "dell'oggetto:\r\nIl file non si trova."),
    };
    EXPECT_EQ(reports, expected);
    // Both reports carry the same title for a critical error.
    for (const auto& task : g.presenter.tasks)
        EXPECT_EQ(task.strTitle, QStringLiteral("VantaUpdater - Errore critico"));
    // The version text reads the program file anew; the error reaches its caller.
    EXPECT_THROW(g->GetAppVersion(), platform::Error);
}

// --- services and the global pointer ---

TEST(UpdaterGlobal, ServicesOfTheUpdater)
{
    // RealServices gives the set of services used outside these tests. Each service checked next
    // is present, except the foreground probe and the session events.
    const TServices real = vu::TGlobal::RealServices();
    EXPECT_TRUE(real.presenter && real.clock && real.folders && real.registry && real.fileDialogs &&
                real.urlOpener && real.launcher);
    EXPECT_TRUE(real.downloader && real.connectivity && real.elevator);
    // The formats entry is an optional that holds a value, not a pointer.
    EXPECT_TRUE(real.formats.has_value());
    EXPECT_FALSE(real.foregroundProbe);
    EXPECT_FALSE(real.sessionEvents);

    // Building the scoped global publishes it as vu::objGlobal and as the object that GlobalBase()
    // returns.
    ScopedGlobal g;
    EXPECT_EQ(vu::objGlobal, &*g);
    EXPECT_EQ(&GlobalBase(), static_cast<TGlobalBase*>(&*g));
    // The services given by ScopedGlobal leave these optional ones null, and each accessor returns
    // nullptr for them.
    EXPECT_EQ(g->ForegroundProbe(), nullptr);
    EXPECT_EQ(g->SessionEvents(), nullptr);
    EXPECT_EQ(g->Downloader(), nullptr);
    EXPECT_EQ(g->Connectivity(), nullptr);
    EXPECT_EQ(g->Elevator(), nullptr);
    // The application title is the fixed name of the updater, with no version appended.
    EXPECT_EQ(g->AppTitle(), QStringLiteral("VantaUpdater"));
}
