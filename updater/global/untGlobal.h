// VantaUpdater's global object: the shared base with the updater's Italian
// texts, its own error handler and boxes, the objects of the product family
// it belongs to and the family's tables.
#pragma once

#include "untGlobalBase.h"

#include <QString>

#include <array>
#include <memory>

class QColor;
class QLineEdit;
class QWidget;

namespace vu {

class TGlobal : public TGlobalBase {
public:
    // The suite's identity texts.
    class TMyApp {
    public:
        explicit TMyApp(TGlobal& owner);
        TMyApp(const TMyApp&) = delete;
        TMyApp& operator=(const TMyApp&) = delete;
        // The texts made from the product version of the program file.
        void InitVarsAfterConstruction();

        QString strSuiteName = QStringLiteral("Pellatra Suite");
        QString strSuiteNameVer;
        QString strSuiteNameTrdmark;
        QString strStudioName;
        QString strCopyright;
        QString strCopyrightAuthor;
        QString strCopyrightReserved;
        QString strSuiteAuthorCopyr;

    private:
        TGlobal& m_owner;
    };

    // The product family's studio configuration. The updater reads none of it
    // but the settings folder, which it creates.
    class TConfig {
    public:
        explicit TConfig(TGlobal& owner);
        TConfig(const TConfig&) = delete;
        TConfig& operator=(const TConfig&) = delete;
        // The paths; creates the settings folder when it is missing.
        void InitVarsAfterConstruction();
        bool Load() { return false; }
        bool Save() { return false; }

        // --- paths, set by InitVarsAfterConstruction ---
        QString strConfigFolder;
        QString strConfigFile;
        QString strPLPath;
        QString strDefExtractor;
        QString strDefZEMPA;
        QString strDownldrFullPathIt;
        QString strDownldrFullPathEn;
        QString strToolsPath;
        QString strIconsLibFolder;
        QString strHTMLTemplFolder;
        QString strHTMLPgPrevsTmpFld;
        QString strFileNotepad;
        QString strFileRegEdit;
        QString strDefAppDataFld;
        QString strDefWorkFld;
        QString strDefSrcPrjFld;
        QString strDefMsiExec;
        QString strDefMsiExecParams;
        QString strDefMsmConv;
        QString strDefMsmConvParams;

        // --- defaults ---
        QString strDefAppToInstall = QStringLiteral("Applicazione");
        QString strDefCompany = QStringLiteral("Autore");
        QString strMonFontName = QStringLiteral("Lucida Console");
        QString strDefReadmeBef;
        QString strDefReadmeAft;
        QString strDefLogo;
        // Colours as Windows colour values, 0x00BBGGRR.
        quint32 colDefBack = 0xFF0000;
        quint32 colDefBackTitles = 0xFFFFFF;
        quint32 intMonFontSize = 8;
        quint32 colMonFontColor = 0xC0C0C0;
        quint32 colMonBack = 0;
        qint32 intTasksPanelHeight = 0;
        qint32 intChkPanelHeight = 0;
        qint32 intHintPanelWidth = 250;

        bool fDefHideDetails = true;
        bool fDefStandAlone = true;
        bool fDefRollBack = true;
        bool fDefMoveForms = true;
        bool fDefDelTmpWorkFld = true;
        bool fDefDelTmpZipFile = true;
        bool fDefAddLibrary = true;
        bool fQuickStart = true;
        bool fMoveableCWForms = true;
        bool fFlatMenu = true;
        bool fSaveSettings = true;
        bool fShowTip = true;
        bool fTranspToolbars = true;
        bool fGradientTitleBars = true;
        bool fAutoChkPack = true;
        bool fShowGridLines = true;
        bool fShowNewProjWin = true;
        bool fAutoHistory = true;
        bool fAutoCheckUpdates = true;
        bool fColorizedLstItems = true;
        bool fMonFontBold = true;
        bool fTasksPanelVisible = true;
        bool fChkPanelVisible = true;
        bool fUseQuickDepSearch = true;
        bool fUseDepSearchPaths = true;
        bool fSearchInProjFldFrst = true;
        bool fConvDepSearchPaths = true;
        bool fDefAutoSaveMain = true;
        bool fDefAutoSaveAft = true;
        bool fDefMakeBackupCopy = true;
        bool fDefDiskAutorun = true;
        bool fDefCreateExePack = true;
        bool fDefExeNameNoBlanks = true;
        bool fConfStartCreatePack = true;
        bool fConfShowWarnsCreatePack = true;
        bool fConfMsgScriptEditor = true;
        bool fConfDelWorkFld = true;

        bool fLockCaption = false;
        bool fDefReadOnlyInstall = false;
        bool fDefSilentInstall = false;
        bool fDefMinInstall = false;
        bool fDefUpdateInstall = false;
        bool fDefReboot = false;
        bool fDefNoDorvelCredits = false;
        bool fDefAllUsers = false;
        bool fDefUserLocked = false;
        bool fDefTraspForms = false;
        bool fDefTraspBack = false;
        bool fDefShowBack = false;
        bool fDefShowBackTitles = false;
        bool fDefShowLogo = false;
        bool fDefShowTitleImg = false;
        bool fDefShowWelcImg = false;
        bool fDefUseCustCredits = false;
        bool fCanEditScript = false;
        bool fConfirmExit = false;
        bool fShowVersion = false;
        bool fShowDateTime = false;
        bool fEscExit = false;
        bool fTranspCWForms = false;
        bool fGradientMenu = false;
        bool fMaximizedWin = false;
        bool fMonFontItalic = false;
        bool fDefAutoSaveBef = false;
        bool fDefCreateCD = false;
        bool fDefCreateWebPage = false;
        bool fDefExeNamePropCase = false;
        bool fDefExeUseCustIcon = false;
        bool fConfMsgEndCreatePack = false;
        bool fConfRunUpdater = false;
        bool fConfCreateExe = false;
        bool fAskForExeFile = false;

        // --- set by nothing in the updater ---
        QString strWorkFld;
        QString strDefDestFld;
        QString strDefTitleImg;
        QString strDefWelcImg;
        QString strDefLogoPos;
        QString strDefTitleImgPos;
        QString strDefCredLogo;
        QString strDefCredMain;
        QString strDefCredCopyright;
        QString strDefCredWebDescr;
        QString strDefCredWeb;
        QString strDefCredEMailDescr;
        QString strDefCredEMailAddr;
        QString strDefCredEMailSubj;
        QString strDefCredEMailBody;
        QString strDefCredNotes;
        TDynArrStr vetDepSearchPaths;
        TDynArrStr vetDefLangs;
        quint32 colBarFontColor = 0;
        QString strDefCDFolder;
        QString strDefCDIcon;
        QString strDefWebPageFolder;
        QString strDefWebPageTitle;
        QString strDefWebPageUrlDescr;
        QString strDefWebPageStyle;
        QString strDefExeIcon;
        QString strDefExePackFld;

    private:
        TGlobal& m_owner;
    };

    // One installer project of the product family.
    class TProject {
    public:
        explicit TProject(TGlobal& owner);
        TProject(const TProject&) = delete;
        TProject& operator=(const TProject&) = delete;
        void InitVarsAfterConstruction();
        bool Load(QString strProjFile);
        bool Save(QString strProjFile);
        void Close() { strFile.clear(); }
        // Whether the project's suite version is the program file's (the release is not compared).
        bool CheckVersion(qint32& intMaj, qint32& intMin, qint32& intBuild);

        QString strFile;
        QString strLogoPos = QStringLiteral("|%TOP_DX%|");
        QString strAppTitleImgPos = QStringLiteral("|%TOP_DX%|");
        QString strUpdaterFileDataKey;
        quint32 colBack = 0xFFFFFF;
        quint32 colBackTitles = 0;
        qint32 intSizeAppTitle = 24;
        qint32 intSizeCompany = 12;

        bool fHideDetails = true;
        bool fStandAlonePackage = true;
        bool fRollBack = true;
        bool fMoveableForms = true;
        bool fTranspBackground = true;
        bool fShowBackTitles = true;
        bool fExtraDestFldVisible = true;
        bool fCreateExePack = true;
        bool fDiskAutorun = true;

        bool fSaved = false;
        bool fReadOnlyInstall = false;
        bool fSilentInstall = false;
        bool fMinInstall = false;
        bool fUpdateInstall = false;
        bool fReboot = false;
        bool fNoDorvelCredits = false;
        bool fAllUsers = false;
        bool fUsrLocked = false;
        bool fTransparentForms = false;
        bool fShowBackground = false;
        bool fShowLogo = false;
        bool fShowAppTitleImg = false;
        bool fShowWelcomeImg = false;
        bool fExtraDestFldReadOnly = false;
        bool fMinReqSOLocked = false;
        bool fMinReqCPULocked = false;
        bool fMinReqRAMLocked = false;
        bool fMinReqDestDskLocked = false;
        bool fMinReqWinDskLocked = false;
        bool fMinReqResLocked = false;
        bool fMinReqColorsLocked = false;
        bool fMinReqUserLocked = false;
        bool fExeUseCustomIcon = false;
        bool fCreateCD = false;
        bool fCreateWebPage = false;
        bool fUpdaterActivated = false;

        // --- set by InitVarsAfterConstruction ---
        QString strAddLibraryPath;
        QString strSrcProjFld;

        // --- set by nothing in the updater ---
        QString strPLXVersion; // major.minor.build of the suite
        QString strScript;
        QString strExtractor;
        QString strZEMPA;
        QString strAppToInstall;
        QString strAppVersion;
        QString strCompanyName;
        QString strLogoFile;
        QString strAppTitleImgFile;
        QString strWelcomeImgFile;
        QString strDestFld;
        QString strExtraDestFldDescr;
        QString strExtraDestFld;
        QString strExeFileName;
        QString strExeFilePath;
        QString strExeIcon;
        QString strCDFolder;
        QString strCDIcon;
        QString strWebPageFolder;
        QString strWebPageTitle;
        QString strWebPageUrlDescr;
        QString strWebPageStyle;
        QString strUpdaterPath;
        QString strUpdaterCmdFile;
        QString strUpdaterDefFileVer;
        QString strUpdaterSuiteFull;
        QString strUpdaterSuiteUpg;
        QString strUpdaterMsgNoUpdate;
        QString strUpdaterMsgUpdAvail;
        QString strUpdaterMsgUpdBef;
        QString strUpdaterMsgAfter;
        QString strUpdaterMsgNoUpdCls;
        QString strUpdaterMsgUpdCls;
        std::array<QString, 23> vetMinReqVideoRes;
        std::array<qint32, 49> vetMinReqCPUSpeed{};
        std::array<qint32, 13> vetMinReqRAM{};
        std::array<qint32, 7> vetMinReqColorDepth{};

    private:
        TGlobal& m_owner;
    };

    // Entries of the suite tables.
    struct recPattern {
        QString Pattern;
        QString Descr;
        QString ShortDescr;
        QString LocalPath;
    };
    struct recWinLang {
        QString Name;
        QString ID;
    };
    struct recUserLang {
        QString Descr;
        QString ID;
        QString PLFile;
    };
    struct recCopyMod {
        QString Descr;
        QString ID;
    };

    // Builds the owned objects and fills the suite tables; a failing step is
    // reported, and what it left unbuilt is built empty, so that no member is
    // ever missing. Build it after the application object: its dialogs need one.
    explicit TGlobal(TServices services);
    ~TGlobal() override;

    // The real services of the updater: no window-in-front probe and no session events.
    static TServices RealServices();

    std::unique_ptr<TConfig> objAppConfig;
    std::unique_ptr<TProject> objCurrProject;
    std::unique_ptr<TMyApp> objPLX;

    std::array<recPattern, 37> vetPathsPatterns;
    std::array<recPattern, 24> vetSOPatterns;
    std::array<recPattern, 29> vetCmdPatterns;
    std::array<recWinLang, 20> vetWinLangs;
    std::array<recUserLang, 21> vetUserLangs;
    std::array<recCopyMod, 4> vetCopyMods;

    // --- error report and boxes ---
    // An error task dialog, and no log.
    void MsgErrHandler(QString strCaller, QString strErrDescr, quint32 crdStyle, QString strMsgBefore,
                       QString strMsgAfter, QString strMainMsg) override;
    using TGlobalBase::EnMsgBox;
    quint32 EnMsgBox(QString strMsg, QString strTitle, quint32 crdStyle) override;
    TQVMB_Res QVMsgBox(QWidget* hndHandle, QString strMsg, QString strTitle, QString strDescr, TQVMB_Icon qviIcons,
                       TQVMB_Btns qviBtns);
    // The window that owns the updater's boxes when no other is named.
    QWidget* AppWindow() const;

    // --- the updater's own texts and window helpers ---
    QString GetBestSizeUnit(double reaBytes, bool fShowKBOnly) override;
    QString GetAppVersion();
    QString FormatNoQuotes(QString strText);
    // Lets the user drag the window by whatever control was pressed.
    void MoveFrmByCap(QWidget* hHandle);
    void MakeTransparent(QWidget* frmForm, quint8 bytFactor);

    // --- shared operations that differ in the updater ---
    qint32 StrPosInStr(QString strToFind, QString strFullStr, qint32 intStart) override;
    using TGlobalBase::SplitPathTokens;
    void SplitPathTokens(QString strFullPath, TDynArrStr& dynTokens, bool fNoDriveAsToken);
    qint64 GetFileSize(QString strFileName) override;
    QString GetLongFileName(QString ShortName) override;
    bool DelTree(QString strStartFld) override;
    QString GetFullPathTreeViewNode(QTreeWidgetItem* tnNode, bool fIncludeRoot, QString strSep) override;
    QTreeWidgetItem* GetNodeFromText(QTreeWidget* tvTree, QString strText, bool fFullPath) override;

    // --- file, folder and version helpers of the updater ---
    // Its forms of shared operations. With fShowPath and fUseAppPath a file is
    // listed with the search's start folder written as "|$AppPath$|".
    void FindFiles(QString strPath, QString strExtToFind, QStringList& slContent, bool fRecurse, bool fShowPath,
                   bool fUseAppPath, bool fFindFolders);
    // Also logs each file into the memo and makes missing target folders;
    // True only when every file was copied or was there already. Links to
    // folders are followed, each folder once.
    bool CopyAll(QString strSource, QString strDest, qint64& i64CopiedBytes, bool fShowFullPath, bool fLogProcess,
                 QPlainTextEdit* memLogMemo, bool fProgress, QProgressBar* pbProgress, QLabel* labPercent,
                 qint64 i64TotSize);
    // Sub-folders count as content.
    bool IsEmptyFld(QString strFolder);
    QString GetStrFileDateTime(QString strFileName, bool fOnlyDate);
    bool IsLegalFilePath(QString strName);
    QString OpenFileDialog(QString strTitle, QString strFilter, QString strDefExt, QString strInitPath,
                           QString strFileName);
    QString SaveFileDialog(QString strTitle, QString strFilter, QString strDefExt, QString strInitPath,
                           QString strFileName);
    // The registry editor is started elevated.
    void ExecuteProcess(QString FileName, QString Params, qint32 Show) override;
    // Starts a program with administrator rights, with the parameter text of a
    // Windows start (" " gives it no argument); the downloaded file is made
    // executable for its owner first. False, without a message, when it could
    // not be started or the rights were refused. With fWait it waits for the
    // program's end, letting events in, and is true once its exit code was
    // read (the code itself is not examined); a wait ends early once the
    // application is ending. hndCaller is unused here: the desktop owns the prompt.
    // *pfRefused, when given, tells whether the rights were refused or could
    // not be asked for (no agent to ask, the prompt dismissed);
    // *pstrAskerFailed the program that asks for them and why it could not be
    // run ("/usr/bin/pkexec: No such file or directory"), else empty.
    bool RunAsAdministrator(QWidget* hndCaller, QString fnFile, QString strParams, bool fWait,
                            bool* pfRefused = nullptr, QString* pstrAskerFailed = nullptr);
    // The application is ending: the running waits of RunAsAdministrator end
    // now, later ones at once (their programs are still started).
    void EndingApplication();
    // The updater's own. Whether a file is a component that needs registration.
    bool CheckReg(QString strFileName);
    // Whether a folder holds the core files of the family's installer.
    bool ExistsPL(QString strPath, bool fIncludeScript, bool fMsgWarning);
    // Those files, in the order ExistsPL looks for them: the setup program, the
    // uninstaller, two libraries and the installation script.
    static QStringList PLCoreFiles();
    QString GetRelativePath(QString strFullAbsPath, QString strBasePath);
    QString GetFileVersion(QString strFile, QString strDotExtFilter);
    QString GetFileVersionForUpdater(QString strFile);
    qint64 GetFileSizeByFind(QString fnFileName);
    QString GetLongFileNameFromParamStr();
    QString ExtractFileExtOnly(QString strFileName, bool fUpperCase);
    bool IsLegalDriveName(QString strName);
    bool IsAbsPath(QString strPath);
    // One byte for each character of strBuffer, which must be U+00FF or below.
    bool WriteBytesToFile(QString strOutFile, QString strBuffer, bool fShowMsg);
    // Changes only its own copy of the caption.
    void UpdateFrmCaption(QString capFrmCaption, QString strNewText);
    // --- end of the file, folder and version helpers ---
    // --- suite tables, patterns, languages, text, control, icon and identifier helpers of the updater ---
    // Folder patterns ("|$AppPath$|" ...) and real folders.
    // The number of the pattern that is strPath (fExactMatch), else the length of the first pattern in it; 0 for none.
    qint32 FindPathPatternEnd(QString strPath, bool fExactMatch);
    QString TryConvLocalPath(QString strLocalPath, QString strPtrn);
    QString ConvPathToPattern(QString strRealPath, bool fHomePath);
    QString ConvPatternToPath(QString strPattern);
    QString FindPatternFromDependencyType(QString strFileDep, bool fToReg);
    QString GetMostSuitablePattern(QString strOriginal, bool fContainsFile);
    bool IsLegalFilePathWithPattern(QString strName);
    // Writes LangSetting.ini for the family's installer beside the language
    // file, or with fTestPack in the work folder; never anywhere else.
    void SetPLLanguage(QString strLangFile, bool fTestPack);
    // The user's Windows language, in the narrow encoding.
    QByteArray GetWinLangID();
    QByteArray GetWinLangName();
    QByteArray GetWinLangShortName();
    QByteArray GetWinLangEngName();
    QByteArray GetWinLangNativeName();
    // Lookups in the tables. The Windows languages are single-byte texts:
    // compared and returned in Windows-1252.
    QByteArray GetWinLangNameFromHardCodedStrings(QString strLangID);
    QByteArray GetWinLangIDFromHardCodedStrings(QString strLangName);
    QString GetWinVerPattnerFromDescr(QString strWinVerDescr);
    QString GetUserLangDescrFromID(QString strID);
    QString GetUserLangIDFromDescr(QString strDescr);
    QString GetLangFilenameFromID(QString strID);
    qint32 GetLangIndexFromDescr(QString strLangDescr);
    qint32 GetLangIndexFromFilename(QString strLangFilename);
    qint32 GetLangIndexFromID(QString strID);
    QString GetLangDescrFromFilename(QString strLangFilename);

    // Texts. SmartPos searches narrow texts byte by byte.
    qint32 SmartPos(QByteArray strToFind, QByteArray strFullStr, qint32 intStartPos);
    qint32 SmartPos(QString strToFind, QByteArray strFullStr, qint32 intStartPos);
    QString GetStrBetween(qint32& intResultPosEnd, QString strMain, QString strBegin, QString strEnd,
                          qint32 intStartFrom);
    bool BeginsWith(QString strText, QString strSub, bool fCaseSensitive);
    QString GetRandomString(qint32 intMaxLength);
    QString UpperCaseRegistryRootKey(QString strText);
    QString RemoveCommandBeginEndTags(QString strCommand);
    QString GetServerNameFromUrl(QString strUrl);
    QString GetFileNameFromURL(QString strURL);
    // Italian VAT number (partita IVA) and fiscal code (codice fiscale).
    bool CheckPIVA(QString strToCheck);
    bool CheckCF(QString strToCheck);
    bool CheckNumVal(QString strVal, bool fInteger, bool fCurrency, bool fFloat, bool fShowMsg);

    // Controls, icons and messages.
    QString WriteTxt(QString strText, QPlainTextEdit* memMemo, bool fClear);
    bool ExistItem(QTreeView* lstLV, QString strItem, QModelIndex& liItem);
    void MouseEnterLabel(QLabel* objLabel, QColor colHilight, bool fUnderlined);
    void MouseLeaveLabel(QLabel* objLabel, QColor colStandard, bool fUnderlined);
    void FitForm(QWidget* frmForm, QWidget* pnlPanel, QLabel* imgCaption);
    // Tab order of the child widgets by position, top to bottom and left to right, at every depth.
    void FixTabOrder(QWidget* Parent);
    // Tree nodes keep the image indexes they are given in these roles.
    static constexpr int kImageIndexRole = Qt::UserRole + 1;
    static constexpr int kSelectedIndexRole = Qt::UserRole + 2;
    void CloneTreeViewNodes(QTreeWidgetItem* tnFirstSourceNode, QTreeWidget* tvDest, qint32 intIcon,
                            qint32 intSelectedIcon);
    // Images are labels that show a picture.
    void ClearIcon(QLabel* imgIcon);
    void DisplayIcon(QString strIconFile, QLabel* imgIcon, QLineEdit* labedtFileShow);
    bool GetImageSize(QString strFileName, qint32& intW, qint32& intH);
    // The colour as the Windows RGB value 0x00BBGGRR, in decimal.
    QString GetStrColCode(QColor colColor);
    void NotAvailableMsg(QString strFunctName);

protected:
    quint32 OperationBox(QString strMsg, QString strTitle, QString strHeading, quint32 crdStyle) override;
    QString SettingFontPhrase(const QString& fntFontName) const override;
    void SelectListHit(QTreeView* lvList, const QModelIndex& hit) override;
    void InitGlobalVars() override;

private:
    // What the plain box needs when the error dialog cannot be shown.
    struct TReport {
        QString strTitle;
        QString strMsgBefore;
        QString strMsgAfter;
        QString strMainMsg;
        quint32 crdStyle = 16;
    };
    void ShowPlainErrorBox(const TReport& report, const QString& strError);
    void InitSuiteTables();
    // (file, folder and version helpers) The components of a path, as GetRelativePath compares them.
    void SplitPathComponents(QString strPath, QStringList& slComponents);
    // FindFiles; with pCopyWalk, as a copy walks: links to folders are entered once.
    void FindFilesWalk(QString strPath, QString strExtToFind, QStringList& slContent, bool fRecurse, bool fShowPath,
                       bool fUseAppPath, bool fFindFolders, TCopyWalk* pCopyWalk);

    const TReport* m_pReport = nullptr; // the report whose dialog is being shown
};

// The updater's table of the shared operations' texts, in Italian.
const TFrameworkTexts& UpdaterTexts();

// The one global object of the updater.
extern TGlobal* objGlobal;

} // namespace vu
