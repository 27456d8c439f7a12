// VantaUpdater's main window: the product, the distributor and the server,
// the module list with local and server versions, the four commands, the
// progress of a download and the server's messages to the user.
#pragma once

#include <QCoreApplication>
#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "untSiblingSetup.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QCloseEvent;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QTreeView;

namespace vu {

class TModuleListModel;

// What one download needs: the address, the file it goes to and who hears of its progress.
struct TDownLoadURL {
    QString URL;
    QString FileName;
    std::function<void(qint64 i64Progress, qint64 i64Max)> OnDownloadProgress;
};

// Why the last download failed, as the boxes tell it.
struct TDownloadFailure {
    QString strReason;       // in the downloader's words; empty when it has none
    bool fConnection = true; // on the way to the server, not in its answer
};

// The six keys of the server's messages.
inline const QString kUsrMsgOnNoUpdateAvailable = QStringLiteral("UsrMsg_on_NoUpdateAvailable");
inline const QString kUsrMsgOnUpdateAvailable = QStringLiteral("UsrMsg_on_UpdateAvailable");
inline const QString kUsrMsgBeforeDownloading = QStringLiteral("UsrMsg_before_Downloading");
inline const QString kUsrMsgAfterUpdating = QStringLiteral("UsrMsg_after_Updating");
inline const QString kUsrMsgOnClosingUpdateAvailable = QStringLiteral("UsrMsg_on_closing_UpdateAvailable");
inline const QString kUsrMsgOnClosingNoUpdateAvailable = QStringLiteral("UsrMsg_on_closing_NoUpdateAvailable");

// The switch that makes a start a silent check.
inline const QString kSilentCheckSwitch = QStringLiteral("/silentchk");

// The most a definition file's download may take, whatever the server does:
// the file is small, and a silent check runs unseen.
inline constexpr std::chrono::milliseconds kDefFileDeadline = std::chrono::minutes(2);

class TFormMain : public QWidget {
    Q_OBJECT
public:
    // slArguments: the program and its arguments, as the process got them.
    explicit TFormMain(QStringList slArguments = QCoreApplication::arguments(), QWidget* pParent = nullptr);
    ~TFormMain() override;

    // --- the command file and the command line ---
    // Reads the command file into the rows and labels; false when it was refused.
    bool LoadCommandFile();
    // True when the program is to end after a silent check.
    bool EvaluateCmdParams();
    // "/silentchk" anywhere in the command line, when there is an argument at all.
    static bool HasSilentCheckSwitch(const QStringList& slArguments);

    // --- commands ---
    void btnChkVerClick(QObject* Sender = nullptr);
    void btnDownloadClick();
    void btnInfoClick();
    void btnCancelClick();
    // True when the window may close now.
    bool FormCloseQuery();

    // --- the view ---
    void ShowUserMessage(const QString& strKey);
    void SetButtonsState(bool fFirst, bool fSecond);
    void ResetUpdateView();
    void AddHistMainListNote(QTreeView* lvFool, const QString& strFool);
    void TimerTimer();
    void TimerBlinkTimer();
    // A download's progress: bytes so far and in total (0 or less when unknown).
    void DownloadProgress(qint64 i64Progress, qint64 i64Max);

    // A check or an update runs: the buttons are disabled, but for "Esci"
    // during a check and during an update's downloads before any of its
    // installers started; an update refuses closing from its first
    // installer on. Levels nest; only the last one to end sets the buttons again.
    void BeginBusy();
    void EndBusy(bool fFirst, bool fSecond);
    bool IsBusy() const { return m_intBusy > 0; }

    // --- the check and the downloads ---
    virtual bool IsInternetConnected();
    // Downloads one address into the folder, as download folder + the
    // address's text after its last "/"; false when nothing was downloaded,
    // also when the file is larger than i64MaxBytes or not done by the deadline.
    bool DownloadFile(const QString& strUrl, const QString& strFolder, std::optional<qint64> i64MaxBytes = {},
                      std::optional<std::chrono::milliseconds> deadline = {});
    // Downloads a file into the download folder with the progress on screen.
    virtual bool DownloadWithStatus(const QString& strUrl, std::optional<qint64> i64MaxBytes = {},
                                    std::optional<std::chrono::milliseconds> deadline = {});
    // Compares the rows with the downloaded version-definition file; true when something is to be updated.
    virtual bool CompareModuleVersions();
    // The update sequence that the update button starts.
    virtual void DownloadAndInstall();
    // Runs a module's installer elevated with "/silent" and waits for its end;
    // *pfRefused and *pstrAskerFailed as RunAsAdministrator gives them.
    bool InstallModuleAndWait(const QString& strInstaller, bool* pfRefused = nullptr,
                              QString* pstrAskerFailed = nullptr);
    // Ends every running process of that program.
    void KillProcessByName(const QString& strName);
    // Ends the product family's setup program, which must not run beside an update.
    void CloseSiblingSetup();

    TModuleListModel* Modules() const { return m_pModules; }

    // --- controls (the names the program gives them) ---
    QWidget* pnlTitle = nullptr;
    QFrame* Bevel2 = nullptr;
    QLabel* imgUpdate = nullptr;
    QLabel* labCaption = nullptr;
    QLabel *labAuthorTit = nullptr, *labAuthor = nullptr;
    QLabel *labServerTit = nullptr, *labServer = nullptr;
    QLabel* labTitle = nullptr;
    QPushButton *btnChkVer = nullptr, *btnDownload = nullptr, *btnInfo = nullptr, *btnExit = nullptr;
    QWidget* pnlMain = nullptr;
    QTreeView* lvModules = nullptr;
    QLabel *imgFullSuiteDownload = nullptr, *labFullSuiteDownload = nullptr;
    QLabel *imgModsToUpg = nullptr, *labModsToUpg = nullptr;
    QWidget* pnlProgress = nullptr;
    QProgressBar* pbDownload = nullptr;
    QLabel* labPerc = nullptr;
    QStatusBar* sbStatus = nullptr;
    QList<QLabel*> sbStatusPanels; // the four panels of sbStatus
    QTimer* Timer = nullptr;
    QTimer* TimerBlink = nullptr;
    QList<QIcon> ilIcons;

    // --- fields ---
    std::unique_ptr<TDownLoadURL> objDownload;
    qint64 i64LastProgress = 0;
    qint64 i64CurrSize = 0;
    qint64 i64TotSize = 0;
    bool fUpdating = false;
    bool fForceExit = false;
    bool fSilentChk = false;
    bool fSilent = false;
    bool fNeedSuiteFull = false;
    bool fNeedSuiteUpgrade = false;
    bool fNeedMainModuleUpdate = false;
    bool fAtLeastOneToUpdate = false;
    // The verdict of the last silent check; nothing reads it.
    bool fAutoCompare = false;
    // The last comparison compared every row, none unknown: a verdict of
    // "nothing to update" may rest on it.
    bool fAllCompared = false;
    // The deadline of the definition file's download; tests shorten it.
    std::chrono::milliseconds defFileDeadline = kDefFileDeadline;
    // The verdict file of a silent check, in the download folder.
    static inline const QString kSilentCheckLog = QStringLiteral("SilentCheck.log");
    QString strCommandFile;
    QString strSoftwareName;
    QString strServer;
    QString strDefFileUrl;
    QString strDownloadFolder;
    QString strUsrMsgOnNoUpdateAvailable;
    QString strUsrMsgOnUpdateAvailable;
    QString strUsrMsgBeforeDownloading;
    QString strUsrMsgAfterUpdating;
    QString strUsrMsgOnClosingUpdateAvailable;
    QString strUsrMsgOnClosingNoUpdateAvailable;
    QPersistentModelIndex liSuiteModule; // the row of the product's package, not owned
    QString strUrlSuiteFull;
    QString strUrlSuiteUpgrade;
    // Where the processes that an update ends come from; tests replace it.
    TProcessControl objProcessControl;

    // The distributor's name, after "distribuito da:" and above the server's messages.
    QString DistributorName() const { return strSoftwareName; }

signals:
    // The window has closed: the program ends, once an update sequence has returned.
    void FormClosed();
    // DownloadAndInstall has returned.
    void UpdateSequenceEnded();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    // The silent check and its verdict file; true when the program is to end.
    virtual bool RunSilentCheck();

private:
    // How far a check came; Abandoned: the window closed during it.
    enum class TCheckEnd { NoConnection, DownloadFailed, Compared, Abandoned };

    void CreateControls();
    void FormCreate();
    // The check behind the check button and the silent check.
    TCheckEnd CheckForUpdates();
    // Writes the silent check's verdict; false when it could not be written.
    bool WriteSilentVerdict(bool fUpdates);
    // Applies the comparison of the downloaded definition file to the window.
    bool ApplyModuleComparison();
    // The package decision and the server's messages of a comparison.
    void ClearDecisions();
    // A check that did not compare: rows, summary lines and byte panels as
    // before any check, so nothing claims a result the server did not give.
    void ForgetCheck();
    // A check running now, outside an update: closing the window ends it.
    bool IsChecking() const { return IsBusy() && !fUpdating; }
    // An update downloads and none of its installers was started: closing
    // the window ends the download and the update, with nothing run.
    bool CanAbandonUpdate() const { return fUpdating && m_fDownloading && !m_fInstallerStarted; }
    // "Esci" as the running check or update allows it.
    void SetExitState();
    // Removes the verdict of an earlier silent check from that folder.
    void RemoveSilentVerdict(const QString& strFolder);
    // A summary image shows the image list's picture of that index.
    void ShowSummaryImage(QLabel* imgImage, int intImage);
    // The update button takes the focus that a check gave it once it is enabled.
    void TakeDownloadFocus();
    // The command file's rows, labels and boxes.
    bool ReadCommandFile();
    // The server's message for a key; empty for a key that is none of the six.
    QString UserMessage(const QString& strKey) const;

    // --- the update sequence ---
    // How the installers of a sequence went.
    enum class TInstallEnd { NoneStarted, Started, Closed };
    // The question before the update; true when the user goes on.
    bool AskToUpdate();
    // The product's package; Closed when it was started and the window closed.
    TInstallEnd InstallPackage();
    // The out-of-date modules in list order, the updater's own last; Closed
    // when its installer was started and the window closed.
    TInstallEnd InstallModules();
    // Downloads a row's installer; its file, or nothing when the download failed.
    std::optional<QString> DownloadInstaller(int intRow);
    // Starts a row's downloaded installer or package elevated: a module's
    // installer awaited (fWait), else not; false when it did not start, which
    // the status bar then says, and a refusal of the rights is kept for the verdict.
    bool StartInstaller(int intRow, const QString& strFile, const QString& strParams, bool fWait);
    // The modules of these rows whose installer did not start (notStarted)
    // or did not put the server's version in place, in list order.
    QStringList ModulesLeftBehind(const QList<int>& rows, const QList<int>& notStarted) const;
    // The modules of the rows marked to be updated, in list order: what "Aggiorna" installs.
    QStringList ModulesToUpdate() const;
    // The file a download of this address is stored in.
    QString DownloadTarget(const QString& strUrl) const;
    void ShowInstallDownloadFailed(const QString& strHeading, const QString& strUrl);
    // The reason of the last failed download, after an empty line; empty when none is known.
    QString DownloadFailureReason() const;
    // A program that replaces the updater runs: the window closes without asking.
    void CloseForReplacement();
    // The comparison after the installers, with its verdict over the modules
    // that were to be updated before them, never a success when no installer
    // started; true when it found something still out of date, which
    // "Aggiorna" then offers again.
    bool CheckAfterUpdate(const QStringList& slToUpdate, bool fInstallerStarted);
    // The rows of the modules an update left behind stay to be updated, as after a check.
    void KeepToUpdate(const QStringList& slNotUpdated);
    // The verdict "Aggiornamento non riuscito!", naming whom to contact and,
    // when given, the modules that were not updated; then the modules whose
    // rights were refused and the updater's own installer when it did not start.
    void ShowUpdateFailed(const QString& strDistributor, const QStringList& slModules = {});

    QStringList m_slArguments;
    TModuleListModel* m_pModules = nullptr;
    int m_intBusy = 0;
    bool m_fFocusDownload = false;
    // The last comparison read a definition file: a verdict may rest on it.
    bool m_fComparisonRan = false;
    // The window was closed during a check, which ends with the program.
    bool m_fCheckAbandoned = false;
    // A download runs (DownloadFile).
    bool m_fDownloading = false;
    // Of the running update sequence: an installer or the package was
    // started, or its rights asked for; from then on the window stays.
    bool m_fInstallerStarted = false;
    // The window was closed during an update's download: the sequence ends
    // at once, nothing more downloaded, run or told.
    bool m_fUpdateAbandoned = false;
    // The command file was read before: only the start-up's first reading is silent.
    bool m_fReadBefore = false;
    TDownloadFailure m_downloadFailure;
    // Of the running update sequence: the modules whose installer was refused
    // the rights, or could not ask for them, and the updater's own installer
    // when it did not start.
    QStringList m_slElevationRefused;
    QString m_strOwnNotStarted;
    // The program that asks for the rights and why it could not be run.
    QString m_strAskerFailed;
};

} // namespace vu
