// The part of the global object that both programs share: its services, the
// message boxes and the text, number, date and path helpers.
#pragma once

#include "FileDialogs.h"
#include "MsgPresenter.h"
#include "untFrameworkTexts.h"

#include "platform/Clock.h"
#include "platform/LocaleFormats.h"
#include "platform/ProgramIcons.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/SystemFolders.h"

#include <QDate>
#include <QIcon>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QTime>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemView;
class QFont;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TCopyWalk;
class TSpecialPaths;
class TVersionInfo;
class TVistaFuncs;

using TDynArrStr = QList<QString>;
using TDynArrInt = QList<qint32>;

// One application-log line prepared for the statistics.
struct TRecAppData {
    QByteArray RawData; // the whole line in UTF-8, borrowed from the lines in memory while they stay
    QString ExeFile;  // field 1, trimmed
    QString FullPath; // field 2, the separator and field 1
    QString DateText; // field 4
    QDate Date;       // the day of field 4
    qint32 Seconds = 0;
    bool Checked = false; // takes no (further) part in the statistics
};
using TDynArrStrAppData = std::vector<TRecAppData>;

enum TQVMB_Icon { QVMB_ICON_INFO, QVMB_ICON_WARNING, QVMB_ICON_QUESTION, QVMB_ICON_ERROR };
enum TQVMB_Btns { QVMB_BTN_OK, QVMB_BTN_YESNO, QVMB_BTN_YESNOCANCEL };
enum TQVMB_Res { QVMB_RES_OK, QVMB_RES_CANCEL, QVMB_RES_RETRY, QVMB_RES_YES, QVMB_RES_NO, QVMB_RES_CLOSE };

// Message-box styles and answers in the Windows numbers the program uses.
namespace mb {
inline constexpr quint32 Error = 16;
inline constexpr quint32 YesNoQuestion = 36;
inline constexpr quint32 Warning = 48;
inline constexpr quint32 YesNoWarning = 52;
inline constexpr quint32 Information = 64;
inline constexpr quint32 IdOk = 1;
inline constexpr quint32 IdYes = 6;
inline constexpr quint32 IdNo = 7;
} // namespace mb

// Hourvane sets it to "1" in the environment of the updater it starts while
// its main window is kept on top.
inline constexpr char kStarterOnTopVariable[] = "HOURVANE_ON_TOP";

// The services the global object owns; tests replace them with doubles.
struct TServices {
    std::unique_ptr<IMsgPresenter> presenter;
    std::unique_ptr<platform::IClock> clock;
    std::unique_ptr<platform::ISystemFolders> folders;
    std::unique_ptr<platform::IRegistry> registry;
    std::optional<platform::LocaleFormats> formats;
    std::unique_ptr<IFileDialogs> fileDialogs;
    std::unique_ptr<platform::IUrlOpener> urlOpener;
    std::unique_ptr<platform::IProcessLauncher> launcher;
    std::unique_ptr<platform::IForegroundProbe> foregroundProbe; // may be empty: no window is ever in front
    std::unique_ptr<platform::ISessionEventSource> sessionEvents; // may be empty: no session events
    std::unique_ptr<platform::IProgramIcons> programIcons;        // may be empty: no program has an icon of its own, no picture file is read
    // The updater's; each may be empty.
    std::unique_ptr<platform::IDownloader> downloader;
    std::unique_ptr<platform::IConnectivity> connectivity;
    std::unique_ptr<platform::IElevator> elevator;
    // Lets the toolkit process pending events during long loops.
    std::function<void()> fnPump;
    // Whether the desktop has a notification area now; one may come or go.
    std::function<bool()> fnTrayAvailable;

    // The real services both programs have.
    static TServices RealShared();
    // Hourvane's real services: the shared ones, the window-in-front probe and the session events.
    static TServices Real();
};

class TGlobalBase {
public:
    TGlobalBase(TServices services, const TFrameworkTexts& texts);
    virtual ~TGlobalBase();
    TGlobalBase(const TGlobalBase&) = delete;
    TGlobalBase& operator=(const TGlobalBase&) = delete;

    // --- services ---
    IMsgPresenter& Presenter() { return *m_services.presenter; }
    platform::IClock& Clock() { return *m_services.clock; }
    platform::ISystemFolders& Folders() { return *m_services.folders; }
    platform::IRegistry& Registry() { return *m_services.registry; }
    const platform::LocaleFormats& Formats() const { return *m_services.formats; }
    void SetFormats(const platform::LocaleFormats& formats) { m_services.formats = formats; }
    IFileDialogs& FileDialogs() { return *m_services.fileDialogs; }
    platform::IUrlOpener& UrlOpener() { return *m_services.urlOpener; }
    platform::IProcessLauncher& Launcher() { return *m_services.launcher; }
    platform::IForegroundProbe* ForegroundProbe() { return m_services.foregroundProbe.get(); }
    platform::ISessionEventSource* SessionEvents() { return m_services.sessionEvents.get(); }
    platform::IDownloader* Downloader() { return m_services.downloader.get(); }
    platform::IConnectivity* Connectivity() { return m_services.connectivity.get(); }
    platform::IElevator* Elevator() { return m_services.elevator.get(); }
    // Processes pending window events, at most about every 50 ms.
    void ProcessMessages();
    // Whether the notification area can show the program's icon now.
    bool TrayAvailable() const { return m_services.fnTrayAvailable(); }
    const TFrameworkTexts& Texts() const { return m_texts; }
    // The application title: all per-user folders are named after it.
    QString AppTitle() const;

    // --- owned objects ---
    std::unique_ptr<TSpecialPaths> objSysPaths;
    std::unique_ptr<TVistaFuncs> objVistaFuncs;
    std::unique_ptr<TVersionInfo> objAppVer;
    QString fntSysFont;

    // --- error report and boxes ---
    virtual void MsgErrHandler(QString strCaller, QString strErrDescr, quint32 crdStyle, QString strMsgBefore,
                               QString strMsgAfter, QString strMainMsg) = 0;
    // The house form of a report: style 16 and the main message.
    void ReportError(const QString& strCaller, const QString& strErrDescr);
    virtual quint32 EnMsgBox(QString strMsg, QString strTitle, quint32 crdStyle);
    qint32 EnMsgBox(QWidget* hndHandle, QString strMsg, QString strTitle, QString strDescr, qint32 intIcons,
                    qint32 intButtons);
    TQVMB_Res QVMsgBox(QString strMsg, QString strTitle, QString strDescr, TQVMB_Icon qviIcons, TQVMB_Btns qviBtns);
    bool AskConfirmYesNo(QString strMsg, QString strTitle);
    void DebugMsg(QString strMsg);
    virtual void InitGlobalVars();

    // --- text, number and date helpers ---
    QString SplitLine(QString strFullLine, qint32 intHalf, QChar chrSeparator, bool fTrimResult);
    QString SplitLine(QString strFullLine, qint32 intHalf, TDynArrStr& dynTokens, QChar chrSeparator,
                      bool fTrimResult);
    qint32 CharPosInStr(QChar chrToFind, QString strFullStr, quint32 intStart);
    virtual qint32 StrPosInStr(QString strToFind, QString strFullStr, qint32 intStart);
    qint32 GetNumSubstrs(QString strFullStr, QString strToFind);
    QString FrstCaseUp(QString strString);
    QString ProperCase(QString strString);
    QString FormatNoReturns(QString strText);
    QString FormatNoString(QString strText, QString strNotAllowed);
    QString ReplaceString(QString strText, QString strOld, QString strNew);
    QString ReplaceBackSlashes(QString strSource, QString strNewPtrn);
    QString RemoveFinalBackSlashes(QString strPath);
    void SplitPathTokens(QString strFullPath, TDynArrStr& dynTokens);
    qint32 GetPercent(qint64 i64Max, qint64 i64Actual);
    virtual QString GetBestSizeUnit(double reaBytes, bool fShowKBOnly);
    QString FmtIntNumber(qint32 intNumber);
    QString FmtCurrencyNumber(double curNumber);
    double FmtStrCurrToCurr(QString strFmtdCurr);
    qint64 ConvMBToB(qint64 i64Bytes);
    qint32 InvertDateToInt(QString strDate);
    QString FmtStrTimeToStr(QString strTime);
    QString FmtTime(QTime timTime);
    QString StrTimeToStr(QString strTime);
    QString BoolToYesNo(bool fBoolVar, bool fUppFstCase, bool fUppAllCase);
    bool YesNoToBool(QString strAnswer);
    void AddStringToArr(TDynArrStr& dynArr, QString strToAdd);
    void AddIntToArr(TDynArrInt& dynArr, qint32 intToAdd);
    quint32 StartTiming();
    quint32 StopTiming(quint32 crdStartMSecs);

    // --- file and folder helpers ---
    bool FileExists(QString fnFileName, bool fFullPath);
    void FindFiles(QString strPath, QString strExtToFind, QStringList& objStrList, bool fRecurse, bool fShowPath,
                   bool fFindFolders);
    bool SaveTxtFile(QString strFileName, QString strText, bool fConfirm, bool fShowErr);
    QString LoadTxtFile(QString strFileName);
    // Both copies follow links to folders, each folder once; a link that cannot be
    // copied (its target gone) makes them fail.
    bool CopyAllByAPI(QString strSource, QString strDest);
    bool CopyAll(QString strSource, QString strDest, qint64& i64CopiedBytes, bool fShowFullPath, bool fLogProcess,
                 QPlainTextEdit* memLogMemo, bool fProgress, QProgressBar* pbProgress, QLabel* labPercent,
                 qint64 i64TotSize);
    // With fOwnerOnly a new target is its owner's alone; a target that exists keeps its mode.
    bool VantaCopyFile(QString strFileToCopy, QString strDestFolder, bool fOverWrite, QString strDestFileName,
                       bool fOwnerOnly = false);
    bool IsEmptyFld(QString strFolder);
    QString GetTempFld();
    virtual QString GetLongFileName(QString ShortName);
    // With fOwnerOnly every folder it makes is its owner's alone; folders that exist keep their mode.
    bool MakeTreeFolder(QString strFullPath, bool fOwnerOnly = false);
    virtual qint64 GetFileSize(QString strFileName);
    qint64 GetFolderSize(QString strRootPath);
    QString GetLastAccessFile(QString strFileName);
    qint64 GetFreeDiscSpace(QString strDisc);
    qint64 GetTotDiscSpace(QString strDisc);
    virtual bool DelTree(QString strStartFld);
    QString GetStrFileDateTime(QString strFileName);
    qint32 GetFileTimeStamp(QString strFileName);
    bool VantaDeleteFile(QString strFileName);
    QString ExtractFileNameOnly(QString strFileName, bool fFrstCaseUp);
    QString GetUniqueFileName(QString strBaseFileName, QString strBasePath);
    bool IsLegalFileName(QString strName);
    bool IsLegalFilePath(QString strName);
    bool CleanFromNulChars(QString strText, QString& strCleanResult);
    // Creates the one folder strFullPath below an existing parent, after asking with fConfirm.
    void MakeFolder(QString strFullPath, bool fConfirm);

    // --- starting other programs ---
    virtual void ExecuteProcess(QString FileName, QString Params, qint32 Show);

    // --- file dialogs, folder browser, mail and web links, process list ---
    bool OpenSaveFileDialog(QWidget* ParentHandle, QString DefExt, QString Filter, QString InitialDir, QString Title,
                            QString& FileName, bool IsOpenDialog);
    QString OpenFileDialog(QString strTitle, QString strFilter, QString strDefExt, QString strInitPath,
                           QString strFileName);
    QString SaveFileDialog(QString strTitle, QString strFilter, QString strDefExt, QString strInitPath,
                           QString strFileName);
    static QString ReplaceChar(QString strText, QChar chrOld, QChar chrNew);
    QString FormatTextToEMail(QString strText);
    QString FormatEMailToText(QString strText);
    // False when the desktop could not open the message (no mail program), or on an error.
    bool SendEMail(QString strTo, QString strSubject, QString strBody);
    void NavigateUrl(QString strUrl);
    bool BrowseForFolders(QString strTitle, QString& strSelPath);
    // Centres the folder browser when it starts (message 1); always 0.
    static int BrowseDlgCallback(QWidget* pWindow, int intMessage);
    bool GetRunningProcess(QString strExeName, bool fKillProcess);

    // --- list views (a QTreeView over a model whose column 0 is the caption) ---
    QModelIndex InsListItem(QTreeView* lstLV, QString strItem, const QStringList& vetSubItems, qint32 intImgInd,
                            qint32 intInsPos, bool fSelectItem);
    QModelIndex InsListItem(QTreeView* lstLV, QString strItem, qint32 intImgInd, qint32 intInsPos, bool fSelectItem);
    bool ExistItem(QTreeView* lstLV, QString strItem);
    void RemoveItem(QTreeView* lstLV, QModelIndex lviListItem, bool fConfirm);
    void DelSelectedLVItems(QTreeView* lvList, bool fConf);
    bool FindInList(QTreeView* lvList, QString strToSearch);
    void SelectLastListItem(QTreeView* lvList);
    void SelectLastLVItemFast(QTreeView* lvList);
    void DeselectAllListItems(QTreeView* lvList);
    void ResizeLVLastCol(QTreeView* lvList, qint32 intColInd);
    void GetSystemListFileIcons(QObject* objOwner, QAbstractItemView* lvList, bool fSmallIcons);
    // --- tree views ---
    virtual QString GetFullPathTreeViewNode(QTreeWidgetItem* tnNode, bool fIncludeRoot, QString strSep);
    virtual QTreeWidgetItem* GetNodeFromText(QTreeWidget* tvTree, QString strText, bool fFullPath);
    void BoldTreeNode(QTreeWidgetItem* tnNode, bool fValue);
    // --- icons: indexes into the program's list of file icons ---
    qint32 GetAssociatedIcon(QString strFileName, quint32 Attrs, bool fSmallIcon);
    qint32 GetAppIcon(QString fnActiveFullApp);
    // The icon of an index that GetAssociatedIcon gave; a null icon for any other.
    QIcon SystemIcon(qint32 intIndex) const;
    // The sizes in pixels that lists draw icons at: small and large.
    static constexpr int kSmallIconSize = 16;
    static constexpr int kLargeIconSize = 32;
    static QList<int> ListIconSizes() { return {kSmallIconSize, kLargeIconSize}; }
    // Programs' own icons are read in the background: until one is known,
    // GetAppIcon gives the fallback. fnArrived runs, while context lives, each
    // time icons have arrived, so that lists ask GetAppIcon again.
    void WhenProgramIconsArrive(QObject* context, std::function<void()> fnArrived);
    // --- other controls ---
    void UpdateProgBar(QProgressBar* pbProgBar, qint64 i64Max, qint64 i64Actual, QLabel* labPerc);
    void UpdateDateTime(QLabel* objLabel);
    void MouseEnterLabel(QLabel* objLabel, bool fUnderlined);
    void MouseLeaveLabel(QLabel* objLabel, bool fUnderlined);
    void ImageMouseDown(QWidget* imgButton);
    void ImageMouseUp(QWidget* imgButton);
    void SetWindowOnTop(QWidget* frmWindow, bool fOnTop);
    void MakeGradient(QLabel* imgImage);

    // --- windows ---
    void SetFont(QWidget* ctrParent, QString fntFontName);
    void CenterForm(QWidget* frmForm);
    bool IsFormLoaded(QWidget* frmForm);
    bool EndProg(bool fConfirm, bool fCloseAll);
    // The window a box or dialog belongs to, so that it stacks above it even
    // when that window is kept on top: the modal dialog in progress, else the
    // active window, else the program's main window while it is on screen;
    // none when there is no such window.
    static QWidget* DialogOwner();
    // Every window and box of the program is kept on top, so that it is seen
    // above another program's window kept on top.
    bool fWindowsOnTop = false;
    // Gives a window that is not shown yet the stay-on-top hint when the
    // global object asks for it.
    static void KeepOnTopIfAsked(QWidget* pWindow);

    // Runs fnBody; an exception is reported with the phrase and gives fnFallback().
    template <typename Body, typename Fallback>
    auto Guarded(const std::function<QString()>& fnPhrase, Fallback fnFallback, Body fnBody) -> decltype(fnBody());

protected:
    // ExecuteProcess with variables for the started program's environment.
    void ExecuteProcessWith(const QString& FileName, const QString& Params, qint32 Show,
                            const platform::EnvironmentAdditions& env);
    // The box of a question or warning of a shared operation, given as a
    // Windows style; each program shows it in its own form, with strHeading
    // where that form has a heading. Returns the Windows code of the answer.
    virtual quint32 OperationBox(QString strMsg, QString strTitle, QString strHeading, quint32 crdStyle);
    // The phrase of SetFont's report.
    virtual QString SettingFontPhrase(const QString& fntFontName) const;
    // Selects the row FindInList found and brings it into view.
    virtual void SelectListHit(QTreeView* lvList, const QModelIndex& hit);
    // A line for the program's message log, where it keeps one.
    virtual void LogNote(const QString& strLine) { Q_UNUSED(strLine); }

    // Keeps error reports from nesting more than one level deep, and a
    // failing message log from logging its own failure.
    class ReportScope {
    public:
        explicit ReportScope(TGlobalBase& owner) : m_owner(owner) { ++m_owner.m_intReportDepth; }
        ~ReportScope() { --m_owner.m_intReportDepth; }
        ReportScope(const ReportScope&) = delete;
        ReportScope& operator=(const ReportScope&) = delete;
        int Depth() const { return m_owner.m_intReportDepth; }

    private:
        TGlobalBase& m_owner;
    };
    class WritingLogScope {
    public:
        explicit WritingLogScope(TGlobalBase& owner) : m_owner(owner), m_fBefore(owner.m_fWritingLog)
        {
            owner.m_fWritingLog = true;
        }
        ~WritingLogScope() { m_owner.m_fWritingLog = m_fBefore; }
        WritingLogScope(const WritingLogScope&) = delete;
        WritingLogScope& operator=(const WritingLogScope&) = delete;

    private:
        TGlobalBase& m_owner;
        bool m_fBefore;
    };
    // Around a modal box: reports raised by timers meanwhile are new reports.
    class ModalScope {
    public:
        explicit ModalScope(TGlobalBase& owner);
        ~ModalScope();
        ModalScope(const ModalScope&) = delete;
        ModalScope& operator=(const ModalScope&) = delete;

    private:
        TGlobalBase& m_owner;
        int m_intDepth;
        bool m_fWritingLog;
    };
    int ReportDepth() const { return m_intReportDepth; }
    bool WritingLog() const { return m_fWritingLog; }

    qint32 intSearchIndex = 0;
    QString strToSearch;
    QString strAuxOriginalPath;

private:
    // FindFiles; with pCopyWalk, as a copy walks: links to folders are entered once.
    void FindFilesWalk(QString strPath, QString strExtToFind, QStringList& objStrList, bool fRecurse,
                       bool fShowPath, bool fFindFolders, TCopyWalk* pCopyWalk);

    TGlobalBase* m_pPreviousInstance = nullptr; // tests may nest a second object
    // The index of an icon in the list, added under strKey the first time;
    // -1 when fnLoad gives no picture.
    qint32 SysIconIndex(const QString& strKey, const std::function<QIcon()>& fnLoad);
    // The index of a program's own icon, looked up once per program path; -1
    // when it has none or it is not known yet.
    qint32 ProgramIconIndex(const QString& strProgram);
    // An icon of the icon theme by name; nothing while it is being read.
    std::optional<QIcon> ThemeIcon(const QString& strName);
    // A picture file's icon, read by the icon reader; nothing while it is being read.
    std::optional<QIcon> PictureIcon(const QString& strPath);
    // The program's own generic icon, from its Media folder; -1 when it is missing.
    qint32 DeliveredIconIndex();
    void ProgramIconsArrived();

    // The program's list of file icons; index 0 stays empty, as "no icon".
    QList<QIcon> m_sysIcons{QIcon()};
    QHash<QString, qint32> m_sysIconIndex;
    QHash<QString, qint32> m_programIconIndex;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_iconListeners;
    int m_intReportDepth = 0;
    bool m_fWritingLog = false;
    TServices m_services;
    const TFrameworkTexts& m_texts;
};

// Shows the hourglass while it lives; the previous cursor comes back after it.
class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The text of a caught error.
QString ExceptionText(const std::exception& e);

// The global object as the shared framework code reaches it.
TGlobalBase& GlobalBase();
bool HasGlobalBase();

// Text helpers that need no global object.
namespace txt {
// Removes every character up to U+0020 at both ends.
QString Trim(const QString& str);
// Only a to z and A to Z change case.
QString AsciiUpper(const QString& str);
QString AsciiLower(const QString& str);
// "\"" + str + "\""
QString Quoted(const QString& str);
// Windows wildcards: "*" any run, "?" one character, ASCII case ignored; a
// final ".*" also matches a name without that dot, so "*.*" matches every name.
bool WildMatch(QStringView name, QStringView pattern);
} // namespace txt

template <typename Body, typename Fallback>
auto TGlobalBase::Guarded(const std::function<QString()>& fnPhrase, Fallback fnFallback, Body fnBody)
    -> decltype(fnBody())
{
    try {
        return fnBody();
    } catch (const std::exception& e) {
        ReportError(fnPhrase(), ExceptionText(e));
        return fnFallback();
    }
}
