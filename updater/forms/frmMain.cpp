/*
 * Drives the updater's main window. It reads the command file into the module rows and downloads
 * the server's version-definition file. It then compares that file with the local versions and
 * shows the outcome in the rows, the two summary lines, the status bar and the server's own
 * messages. A busy counter (BeginBusy/EndBusy) holds the buttons disabled across nested runs,
 * while IsBusy, fUpdating and CanAbandonUpdate decide whether Esci stays usable. Downloads block
 * inside the platform downloader, and DownloadProgress pumps events so timers and repaints go on
 * meanwhile. A start-up with the silent-check switch compares without showing the window and
 * writes a True/False verdict file in the download folder.
 */
#include "frmMain.h"

#include "UpdaterIcons.h"
#include "untCommandFile.h"
#include "untGlobal.h"
#include "untModuleList.h"
#include "untModuleVersions.h"
#include "untVersionCompare.h"
#include "untSpecialPaths.h"
#include "untTextLines.h"
#include "untVistaFuncs.h"

#include "platform/Paths.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace vu {
namespace {

// Header captions by model column, 0 to kColumns-1; column 3 gets an empty caption.
const QString kColumnCaptions[TModuleListModel::kColumns] = {
    QStringLiteral("Modulo"),          QStringLiteral("Percorso locale"), QStringLiteral("Versione locale"),
    QString(),                         QStringLiteral("Versione remota"), QStringLiteral("Data remota"),
    QStringLiteral("Url"),             QStringLiteral("Suite?")};

const QString kCheck = QStringLiteral("Rileva");
const QString kUpdate = QStringLiteral("Aggiorna");
const QString kExit = QStringLiteral("Esci");
const QString kInfo = QStringLiteral("Info su...");
const QString kAuthorTit = QStringLiteral("distribuito da:");
const QString kServerTit = QStringLiteral("server:");
const QString kSuiteUnknown = QStringLiteral("Aggiornamento moduli sconosciuto (cliccare sul pulsante \"Rileva\")");
const QString kModsUnknown = QStringLiteral("Moduli da aggiornare: (cliccare sul pulsante \"Rileva\")");
const QString kCaptionPrefix = QStringLiteral("Aggiornamenti on-line per ");
const QString kExplanation = QStringLiteral(
    "Cliccare su \"Rileva\" per visualizzare le versioni locali e quelle presenti sul server. Se presente un "
    "eventuale aggiornamento, il pulsante \"Aggiorna\" sarà abilitato. L'installazione dei vari moduli sarà "
    "automaticamente eseguita a fine download.");
const QString kNoInternet = QStringLiteral("Non si è connessi a Internet, impossibile comunicare con il server.");
const QString kDefFileFailed = QStringLiteral("Impossibile scaricare il file di definizione versioni dal server (");
const QString kDefFileFailedWhy = QStringLiteral(
    "Non è attiva una connessione, il firewall ha bloccato l'accesso, oppure il server non è disponibile.");
const QString kDownloadFailedTitle = QStringLiteral("Download fallito");
const QString kCannotExit = QStringLiteral("Impossibile uscire. Aggiornamento in corso.");
const QString kInforms = QStringLiteral(" informa");
const QString kAboutTitle = QStringLiteral("Informazioni su...");
const QString kComponentOf = QStringLiteral("Componente di ");
const QString kPerSecond = QStringLiteral("/s");
const QString kDownloaded = QStringLiteral(" scaricati");
const QString kTotal = QStringLiteral(" totali");

const QString kCreatingPhrase = QStringLiteral("durante la creazione della finestra principale");
const QString kUserMessagePhrase = QStringLiteral("durante la visualizzazione del messaggio utente");
const QString kCmdParamsPhrase = QStringLiteral("durante la valutazione dei parametri a riga di comando");
const QString kProgressPhrase = QStringLiteral("durante la notifica di avanzamento download");
const QString kDownloadPhrase = QStringLiteral("durante il download del file ");

const QString kDownloading = QStringLiteral("Download in corso . . .");
const QString kDownloadDone = QStringLiteral("Download completato con successo.");
const QString kDownloadFailed = QStringLiteral("Download fallito!!!");
const QString kNoTargetFolder1 = QStringLiteral("La cartella destinazione ");
const QString kNoTargetFolder2 = QStringLiteral(" non esiste. Impossibile scaricare il file.");
const QString kCannotCreateFolder = QStringLiteral("Impossibile creare la cartella ");
// Written as the whole content of the silent verdict file. kTrue means updates were found; kFalse
// means every module was compared and none needs one.
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

// The share of a download in per mille; nothing while the size is unknown.
int PerMille(qint64 i64Progress, qint64 i64Max)
{
    // Zero while the size is unknown or nothing has arrived, and progress past the size is capped
    // at 1000. Example: 3 MB of 12 MB gives 3 * 1000 / 12 = 250.
    if (i64Max <= 0 || i64Progress <= 0)
        return 0;
    if (i64Progress >= i64Max)
        return 1000;
    // The 128-bit product keeps progress * 1000 from overflowing qint64 before the division.
    return int((__int128(i64Progress) * 1000) / i64Max);
}

} // namespace

TFormMain::TFormMain(QStringList slArguments, QWidget* pParent)
    : QWidget(pParent), m_slArguments(std::move(slArguments))
{
    setObjectName(QStringLiteral("frmMain"));
    CreateControls();
    FormCreate();
    objGlobal->CenterForm(this);
}

TFormMain::~TFormMain()
{
    // Runs after the global object has gone: nothing here may use it.
    objDownload.reset();
}

void TFormMain::FormCreate()
{
    try {
        // The desktop's font name for the window and every control.
        QFont font = this->font();
        // The font from the desktop settings is kept in the global object and applied to this
        // window.
        objGlobal->fntSysFont = objGlobal->objVistaFuncs->SetDesktopIconFonts(font);
        objGlobal->SetFont(this, objGlobal->fntSysFont);
        // Relative paths count from the program's folder.
        setWindowTitle(objGlobal->AppTitle());
        QDir::setCurrent(objGlobal->objSysPaths->PathThisApp());
        // Made once here and reset in the destructor; DownloadFile stores each target and progress
        // callback in it.
        objDownload = std::make_unique<TDownLoadURL>();
        labPerc->setText(QStringLiteral("0%"));
        for (int i = 0; i < TModuleListModel::kColumns; ++i)
            m_pModules->setHeaderData(i, Qt::Horizontal, kColumnCaptions[i]);
        for (QLabel* pPanel : std::as_const(sbStatusPanels))
            pPanel->clear();
        btnExit->setText(kExit);
        btnInfo->setText(kInfo);
        labAuthorTit->setText(kAuthorTit);
        labServerTit->setText(kServerTit);
        fSilentChk = false;
        fSilent = false;
        // Leaves both command buttons disabled; LoadCommandFile enables Rileva only once a command
        // file has been accepted.
        ResetUpdateView();
    } catch (const std::exception& e) {
        objGlobal->ReportError(kCreatingPhrase, ExceptionText(e));
    }
}

void TFormMain::ResetUpdateView()
{
    btnChkVer->setText(kCheck);
    btnChkVer->setEnabled(false);
    btnDownload->setText(kUpdate);
    btnDownload->setEnabled(false);
    labFullSuiteDownload->setText(kSuiteUnknown);
    labModsToUpg->setText(kModsUnknown);
    strDefFileUrl.clear();
    strDownloadFolder.clear();
    fNeedSuiteFull = false;
    fNeedSuiteUpgrade = false;
    fNeedMainModuleUpdate = false;
    liSuiteModule = QPersistentModelIndex();
    strUrlSuiteFull.clear();
    strUrlSuiteUpgrade.clear();
}

void TFormMain::SetButtonsState(bool fFirst, bool fSecond)
{
    // While a check or an update runs the buttons stay disabled, but for
    // "Esci" during a check, which it ends; the end of the run sets them.
    const bool fHeld = IsBusy();
    // Example: during a check (busy, not updating), the call (true, true) still leaves Rileva and
    // Aggiorna off and Esci on. During an update, Esci follows CanAbandonUpdate.
    btnChkVer->setEnabled(fFirst && !fHeld);
    btnExit->setEnabled(fHeld ? !fUpdating || CanAbandonUpdate() : fFirst);
    btnDownload->setEnabled(fSecond && !fHeld);
}

void TFormMain::SetExitState()
{
    // Acts only while busy, keeping Esci in step as a download starts and ends. Outside a run,
    // SetButtonsState alone sets Esci.
    if (IsBusy())
        btnExit->setEnabled(!fUpdating || CanAbandonUpdate());
}

void TFormMain::BeginBusy()
{
    // Counts nested runs: only the first disables the buttons, and only the last, in EndBusy,
    // restores them. An inner run that ends first therefore does not re-enable them.
    if (m_intBusy++ == 0)
        SetButtonsState(false, false);
}

void TFormMain::EndBusy(bool fFirst, bool fSecond)
{
    // An EndBusy at zero is ignored rather than going negative. The buttons take the states passed
    // by the outermost run.
    if (m_intBusy > 0 && --m_intBusy == 0) {
        SetButtonsState(fFirst, fSecond);
        TakeDownloadFocus();
    }
}

void TFormMain::TakeDownloadFocus()
{
    // Focus waits until a run has enabled Aggiorna. The flag is cleared once used, so later runs
    // do not take the focus again.
    if (m_fFocusDownload && btnDownload->isEnabled()) {
        m_fFocusDownload = false;
        btnDownload->setFocus();
    }
}

// --- the command file and the command line ---

bool TFormMain::LoadCommandFile()
{
    strSoftwareName.clear();
    strServer.clear();
    strDefFileUrl.clear();
    // Rileva stays off while the file is read. It comes back only for an accepted file and only
    // when no run holds the buttons.
    btnChkVer->setEnabled(false);
    bool fResult = false;
    try {
        fResult = ReadCommandFile();
    } catch (const std::exception& e) {
        fResult = false;
        objGlobal->ReportError(kLoadPhrase, ExceptionText(e));
    }
    // Marks that a reading has happened, so a later missing command file is reported instead of
    // passing silently.
    m_fReadBefore = true;
    btnChkVer->setEnabled(fResult && !IsBusy());
    return fResult;
}

bool TFormMain::ReadCommandFile()
{
    const QString strTitle = objGlobal->AppTitle();
    strCommandFile = CommandFilePath(objGlobal->objSysPaths->PathThisApp());
    const TCommandFileResult result = TCommandFile(strTitle).Load(strCommandFile);
    // The outcome decides what stays. NotFound keeps the earlier rows, while a bad digest, a bad
    // token and errors clear them. Only Accepted refills the list.
    switch (result.outcome) {
    case TCommandFileOutcome::NotFound:
        // A start-up check without a command file (nothing has set updates
        // up) stays silent; an old verdict would speak of another set-up.
        // A later reading, after an update, says it as from the menu.
        if (HasSilentCheckSwitch(m_slArguments) && !m_fReadBefore) {
            RemoveSilentVerdict(objGlobal->objSysPaths->PathApplicationData() + platform::kPathSep + strTitle);
            return false;
        }
        // The rows of an earlier reading stay.
        objGlobal->EnMsgBox(result.strMessage, windowTitle(), quint32(result.intStyle));
        return false;
    case TCommandFileOutcome::BadDigest:
    case TCommandFileOutcome::BadToken:
        m_pModules->Clear();
        objGlobal->EnMsgBox(result.strMessage, windowTitle(), quint32(result.intStyle));
        return false;
    case TCommandFileOutcome::Error:
        m_pModules->Clear();
        objGlobal->ReportError(result.strErrPhrase, result.strErrDescr);
        return false;
    case TCommandFileOutcome::Accepted: break;
    }

    m_pModules->Clear();
    strSoftwareName = result.strSoftwareName;
    strServer = result.strServer;
    strDefFileUrl = result.strDefFileUrl;
    // Suite addresses are taken only when the file gives them; otherwise the values cleared by
    // ResetUpdateView or left by an earlier reading remain.
    if (result.strUrlSuiteFull)
        strUrlSuiteFull = *result.strUrlSuiteFull;
    if (result.strUrlSuiteUpgrade)
        strUrlSuiteUpgrade = *result.strUrlSuiteUpgrade;
    for (const TModuleRow& row : result.rows) {
        // Each row starts with the unknown image until a comparison sets it. A row the list
        // refuses comes back invalid and gets no image.
        const QModelIndex idxRow = objGlobal->InsListItem(lvModules, row.Caption(), row.SubItems(), 0, -1, false);
        if (idxRow.isValid())
            m_pModules->SetImageIndex(idxRow.row(), icons::kUnknown);
    }
    if (!result.strMissingText.isEmpty())
        objGlobal->EnMsgBox(result.strMissingText, result.strMissingTitle, quint32(result.intMissingStyle));
    // A folder named after the application title under the application data path. It receives the
    // definition file and the silent verdict.
    strDownloadFolder = objGlobal->objSysPaths->PathApplicationData() + platform::kPathSep + strTitle;
    // Runs after the folder and rows are set, because a silent check downloads into that folder
    // and compares those rows.
    EvaluateCmdParams();
    labCaption->setText(kCaptionPrefix + strSoftwareName);
    labTitle->setText(kExplanation);
    labAuthor->setText(DistributorName());
    labServer->setText(strServer);
    return true;
}

bool TFormMain::HasSilentCheckSwitch(const QStringList& slArguments)
{
    // The program's path counts as part of the command line.
    return slArguments.size() > 1 && std::any_of(slArguments.cbegin(), slArguments.cend(), [](const QString& str) {
               return str.contains(kSilentCheckSwitch, Qt::CaseSensitive);
           });
}

bool TFormMain::EvaluateCmdParams()
{
    return objGlobal->Guarded([] { return kCmdParamsPhrase; }, [] { return false; },
                              [&] {
                                  if (!HasSilentCheckSwitch(m_slArguments)) {
                                      fSilent = false;
                                      return false;
                                  }
                                  // Silent for this evaluation only: a later check from
                                  // the window reports a missing connection again.
                                  fSilent = true;
                                  // The scope guard resets fSilent on every exit from
                                  // RunSilentCheck, an exception included.
                                  const auto endSilent = qScopeGuard([this] { fSilent = false; });
                                  return RunSilentCheck();
                              });
}

bool TFormMain::RunSilentCheck()
{
    const TCheckEnd end = CheckForUpdates();
    // "Nothing to update" needs every row compared; an update found needs one.
    if (end != TCheckEnd::Compared || (!fAtLeastOneToUpdate && !fAllCompared)) {
        // No verdict without a comparison: an older one would tell of another
        // check. Nothing was found to show, so the program still ends.
        RemoveSilentVerdict(strDownloadFolder);
        fSilentChk = true;
        return true;
    }
    // Updates found: writes True, keeps the window for the user and sets fAutoCompare. None found:
    // writes False and sets fForceExit and fSilentChk, so RunVantaUpdater hides the window instead
    // of running the loop.
    const bool fUpdates = fAtLeastOneToUpdate;
    // A verdict that cannot be written returns false with fSilentChk unset, so the start-up shows
    // the window.
    if (!WriteSilentVerdict(fUpdates))
        return false;
    fForceExit = !fUpdates;
    fSilentChk = !fUpdates;
    fAutoCompare = fUpdates;
    return !fUpdates;
}

void TFormMain::RemoveSilentVerdict(const QString& strFolder)
{
    const QString strLog = objGlobal->RemoveFinalBackSlashes(strFolder) + platform::kPathSep + kSilentCheckLog;
    if (QFileInfo(strLog).isFile())
        objGlobal->VantaDeleteFile(strLog);
}

bool TFormMain::WriteSilentVerdict(bool fUpdates)
{
    if (!QFileInfo(strDownloadFolder).isDir())
        objGlobal->MakeTreeFolder(strDownloadFolder);
    if (!QFileInfo(strDownloadFolder).isDir()) {
        objGlobal->EnMsgBox(kCannotCreateFolder + strDownloadFolder, QString(), mb::Information);
        return false;
    }
    const QString strLog = objGlobal->RemoveFinalBackSlashes(strDownloadFolder) + platform::kPathSep + kSilentCheckLog;
    // The older file goes first, so a failed save leaves no stale verdict behind.
    if (QFileInfo::exists(strLog))
        objGlobal->VantaDeleteFile(strLog);
    return objGlobal->SaveTxtFile(strLog, fUpdates ? kTrue : kFalse, false, false);
}

// --- commands ---

void TFormMain::btnChkVerClick(QObject* Sender)
{
    Q_UNUSED(Sender);
    CheckForUpdates();
}

TFormMain::TCheckEnd TFormMain::CheckForUpdates()
{
    // No second command inside a running check; closing the window ends it.
    BeginBusy();
    // Reset before the download so that FormCloseQuery can flag a close arriving while the check
    // waits.
    m_fCheckAbandoned = false;
    // On every return the busy count drops, and Aggiorna is offered only if fAtLeastOneToUpdate
    // holds at that moment. On the abandoned path that is still the earlier check's value.
    const auto endBusy = qScopeGuard([this] { EndBusy(true, fAtLeastOneToUpdate); });
    TCheckEnd end = TCheckEnd::Compared;
    if (!IsInternetConnected())
        end = TCheckEnd::NoConnection;
    else if (!DownloadWithStatus(strDefFileUrl, kMaxVersionDefBytes, defFileDeadline))
        end = TCheckEnd::DownloadFailed;
    // The window closed meanwhile and took the download with it: nothing more to say.
    if (m_fCheckAbandoned)
        return TCheckEnd::Abandoned;
    const QString strTitle = objGlobal->AppTitle();
    if (end == TCheckEnd::NoConnection) {
        // A failed check wipes the earlier comparison, so the rows, summaries and Aggiorna show no
        // outdated result.
        ForgetCheck();
        // Only the missing-connection box is suppressed in a silent check.
        if (!fSilent)
            objGlobal->EnMsgBox(kNoInternet, strTitle, mb::Warning);
        return end;
    }
    if (end == TCheckEnd::DownloadFailed) {
        ForgetCheck();
        // Shown in a silent check too. A server that answered is available:
        // what it answered is the reason.
        QString strText = kDefFileFailed + strDefFileUrl + QStringLiteral(").");
        if (m_downloadFailure.fConnection)
            strText += kCrLf + kCrLf + kDefFileFailedWhy;
        objGlobal->EnMsgBox(strText + DownloadFailureReason(), strTitle + QStringLiteral(" - ") + kDownloadFailedTitle,
                            mb::Warning);
        return end;
    }
    // The server's update or no-update message follows the comparison. A partial comparison with
    // nothing to update shows neither.
    if (CompareModuleVersions())
        ShowUserMessage(kUsrMsgOnUpdateAvailable);
    // Like the silent verdict "False": only when every module was compared.
    else if (fAllCompared)
        ShowUserMessage(kUsrMsgOnNoUpdateAvailable);
    return TCheckEnd::Compared;
}

void TFormMain::btnDownloadClick()
{
    btnDownload->setText(kUpdate);
    // The blinking image is made visible and the label's text colour is set back to the window's
    // before the update starts.
    imgModsToUpg->show();
    QPalette pal = labModsToUpg->palette();
    pal.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    labModsToUpg->setPalette(pal);
    DownloadAndInstall();
}

void TFormMain::btnInfoClick()
{
    objGlobal->EnMsgBox(this,
                        objGlobal->AppTitle() + QStringLiteral(" v") + objGlobal->GetAppVersion() + kCrLf +
                            kComponentOf + objGlobal->objPLX->strSuiteNameTrdmark,
                        kAboutTitle, kAboutTitle, 0, 1);
}

void TFormMain::btnCancelClick()
{
    close();
}

bool TFormMain::FormCloseQuery()
{
    // An update holds the window once it has started an installer; a check,
    // and an update's download before that, end with it.
    if (!fForceExit && CanAbandonUpdate()) {
        m_fUpdateAbandoned = true;
        if (platform::IDownloader* pDownloader = objGlobal->Downloader())
            pDownloader->Cancel();
        return true;
    }
    if (!fForceExit && fUpdating) {
        objGlobal->EnMsgBox(kCannotExit, objGlobal->AppTitle(), mb::Warning);
        return false;
    }
    if (IsChecking()) {
        // The user wants out now: no message of an earlier check holds the way.
        m_fCheckAbandoned = true;
        return true;
    }
    ShowUserMessage(fAtLeastOneToUpdate ? kUsrMsgOnClosingUpdateAvailable : kUsrMsgOnClosingNoUpdateAvailable);
    return true;
}

void TFormMain::closeEvent(QCloseEvent* pEvent)
{
    if (!FormCloseQuery()) {
        pEvent->ignore();
        return;
    }
    pEvent->accept();
    // RunVantaUpdater listens to this signal. It exits the loop at once, or, while fUpdating,
    // waits for UpdateSequenceEnded.
    emit FormClosed();
}

// --- the view ---

QString TFormMain::UserMessage(const QString& strKey) const
{
    if (strKey == kUsrMsgOnNoUpdateAvailable)
        return strUsrMsgOnNoUpdateAvailable;
    if (strKey == kUsrMsgOnUpdateAvailable)
        return strUsrMsgOnUpdateAvailable;
    if (strKey == kUsrMsgBeforeDownloading)
        return strUsrMsgBeforeDownloading;
    if (strKey == kUsrMsgAfterUpdating)
        return strUsrMsgAfterUpdating;
    if (strKey == kUsrMsgOnClosingUpdateAvailable)
        return strUsrMsgOnClosingUpdateAvailable;
    if (strKey == kUsrMsgOnClosingNoUpdateAvailable)
        return strUsrMsgOnClosingNoUpdateAvailable;
    // Unknown keys give an empty text, which ShowUserMessage treats as nothing to show.
    return QString();
}

void TFormMain::ShowUserMessage(const QString& strKey)
{
    objGlobal->Guarded([] { return kUserMessagePhrase; }, [] {},
                       [&] {
                           const QString strMsg = UserMessage(strKey);
                           // A blank or whitespace-only server text shows no box, so a server that
                           // leaves a message out stays silent.
                           if (Trim(strMsg).isEmpty())
                               return;
                           // The dialog shows the server's text as plain text.
                           objGlobal->EnMsgBox(this, strMsg, objGlobal->AppTitle(), DistributorName() + kInforms, 0,
                                               1);
                       });
}

void TFormMain::AddHistMainListNote(QTreeView* lvFool, const QString& strFool)
{
    Q_UNUSED(lvFool);
    Q_UNUSED(strFool);
}

void TFormMain::TimerTimer()
{
    // The speed is the bytes received since the previous tick. i64CurrSize then becomes the
    // baseline for the next tick.
    sbStatusPanels[1]->setText(objGlobal->GetBestSizeUnit(double(i64LastProgress - i64CurrSize), false) + kPerSecond);
    sbStatusPanels[2]->setText(objGlobal->GetBestSizeUnit(double(i64LastProgress), false) + kDownloaded);
    sbStatusPanels[3]->setText(objGlobal->GetBestSizeUnit(double(i64TotSize), false) + kTotal);
    i64CurrSize = i64LastProgress;
    objGlobal->ProcessMessages();
}

void TFormMain::TimerBlinkTimer()
{
    // Toggles visibility on each tick. The suite image blinks along only when a full suite or a
    // suite upgrade is needed.
    const bool fShow = imgModsToUpg->isHidden();
    imgModsToUpg->setVisible(fShow);
    if (fNeedSuiteFull || fNeedSuiteUpgrade)
        imgFullSuiteDownload->setVisible(fShow);
}

void TFormMain::DownloadProgress(qint64 i64Progress, qint64 i64Max)
{
    objGlobal->Guarded([] { return kProgressPhrase; }, [] {},
                       [&] {
                           // Stores the sizes that TimerTimer reads on its own ticks.
                           i64TotSize = i64Max;
                           i64LastProgress = i64Progress;
                           pbDownload->setValue(PerMille(i64Progress, i64Max));
                           // The bar counts in per mille for finer steps. The label and window
                           // title show whole percent, 0 while the size is unknown.
                           const qint32 intPercent = i64Max > 0 ? objGlobal->GetPercent(i64Max, i64Progress) : 0;
                           labPerc->setText(QString::number(intPercent) + u'%');
                           setWindowTitle(labPerc->text() + QStringLiteral(" - ") + objGlobal->AppTitle());
                           // Lets the speed timer tick and the window repaint while the download blocks.
                           objGlobal->ProcessMessages();
                       });
}

// --- the check and the downloads ---

bool TFormMain::IsInternetConnected()
{
    // Events are processed first so the window can repaint before the connectivity probe.
    objGlobal->ProcessMessages();
    try {
        platform::IConnectivity* pConnectivity = objGlobal->Connectivity();
        // A missing connectivity service, or one that throws, counts as not connected.
        return pConnectivity && pConnectivity->IsConnected();
    } catch (const std::exception&) {
        return false;
    }
}

bool TFormMain::DownloadFile(const QString& strUrl, const QString& strFolder, std::optional<qint64> i64MaxBytes,
                             std::optional<std::chrono::milliseconds> deadline)
{
    // Each call starts from a clean failure record. Only the no-connection return below sets a
    // reason; the later early returns leave none.
    m_downloadFailure = {};
    if (!IsInternetConnected()) {
        m_downloadFailure.strReason = kNoInternet;
        return false;
    }
    // An address refused here is shown in the box; no reason is added to it.
    m_downloadFailure.fConnection = false;
    // Counters start at zero so the first TimerTimer tick measures only this download.
    i64LastProgress = 0;
    i64CurrSize = 0;
    i64TotSize = 0;
    sbStatusPanels[1]->clear();
    // Nothing of the previous download stays on screen while this one starts.
    pbDownload->setValue(0);
    labPerc->setText(QStringLiteral("0%"));
    // A blank address downloads nothing, which is no success.
    objDownload->URL = strUrl;
    if (Trim(strUrl).isEmpty())
        return false;
    // Without a scheme the address is taken as http; https keeps its own,
    // and any other scheme downloads nothing.
    const QString strAddress = ApplyAddressRule(Trim(strUrl));
    // Example: "host/file.zip" becomes an http address and goes on, while an address with another
    // scheme returns false.
    if (!IsHttpAddress(strAddress))
        return false;
    const QString strTargetFolder = objGlobal->RemoveFinalBackSlashes(strFolder);
    if (!QFileInfo(strTargetFolder).isDir())
        objGlobal->MakeTreeFolder(strTargetFolder);
    if (!QFileInfo(strTargetFolder).isDir()) {
        objGlobal->EnMsgBox(kNoTargetFolder1 + strTargetFolder + kNoTargetFolder2, objGlobal->AppTitle(),
                            mb::Warning);
        return false;
    }
    // A name that is no file of that folder is never deleted nor asked for.
    const QString strName = ExtractUrlFileName(strAddress);
    if (!IsDownloadFileName(strName))
        return false;
    const QString strTarget = strTargetFolder + platform::kPathSep + strName;
    // Deleted first, so a failed download does not leave the old copy behind under the same name.
    if (QFileInfo(strTarget).isFile())
        objGlobal->VantaDeleteFile(strTarget);
    platform::IDownloader* pDownloader = objGlobal->Downloader();
    if (!pDownloader)
        return false;
    objDownload->FileName = strTarget;
    objDownload->OnDownloadProgress = [this](qint64 i64Progress, qint64 i64Max) {
        DownloadProgress(i64Progress, i64Max);
    };
    // The callers report a failure. Meanwhile "Esci" may end an update's download.
    m_fDownloading = true;
    SetExitState();
    const auto endDownloading = qScopeGuard([this] {
        m_fDownloading = false;
        SetExitState();
    });
    const platform::DownloadResult result =
        pDownloader->Download(strAddress, strTarget, objDownload->OnDownloadProgress, i64MaxBytes, deadline);
    if (!result.fOk)
        m_downloadFailure = {result.strError, result.failure == platform::DownloadFailure::Connection};
    return result.fOk;
}

QString TFormMain::DownloadFailureReason() const
{
    // Two line breaks separate the reason from the box text; with no reason the result is empty.
    return m_downloadFailure.strReason.isEmpty() ? QString() : kCrLf + kCrLf + m_downloadFailure.strReason;
}

bool TFormMain::DownloadWithStatus(const QString& strUrl, std::optional<qint64> i64MaxBytes,
                                   std::optional<std::chrono::milliseconds> deadline)
{
    bool fOk = false;
    try {
        // The status text, progress panel and speed timer are undone after the download, whether
        // it succeeded, failed or threw.
        sbStatusPanels[0]->setText(kDownloading);
        pnlProgress->show();
        Timer->start();
        fOk = DownloadFile(strUrl, strDownloadFolder, i64MaxBytes, deadline);
        sbStatusPanels[0]->setText(fOk ? kDownloadDone : kDownloadFailed);
    } catch (const std::exception& e) {
        fOk = false;
        objGlobal->ReportError(kDownloadPhrase + strUrl, ExceptionText(e));
    }
    Timer->stop();
    // Restores the title that DownloadProgress replaced with the percentage.
    setWindowTitle(objGlobal->AppTitle());
    pnlProgress->hide();
    return fOk;
}

bool TFormMain::CompareModuleVersions()
{
    return objGlobal->Guarded([] { return kCompareVersionsPhrase; }, [] { return false; },
                              [&] { return ApplyModuleComparison(); });
}

bool TFormMain::ApplyModuleComparison()
{
    ClearDecisions();

    // The file is read and split once for every row.
    QList<TCompareRowIn> rowsIn;
    const int intRows = m_pModules->rowCount();
    rowsIn.reserve(intRows);
    for (int i = 0; i < intRows; ++i)
        rowsIn.append({m_pModules->Caption(i), m_pModules->SubItem(i, 1), m_pModules->SubItem(i, 6)});
    const TCompareSettings settings{strUrlSuiteFull, strUrlSuiteUpgrade, strSoftwareName};
    // Both flags drop first, so a return without the definition file leaves no verdict standing.
    m_fComparisonRan = false;
    fAllCompared = false;
    const TModuleCheck check =
        vu::CompareModuleVersions(DefinitionFilePath(strDownloadFolder, strDefFileUrl), rowsIn, settings);
    if (!check.fDefFileFound)
        return false;
    // The definition file's size in the status bar.
    const QString strSize = objGlobal->GetBestSizeUnit(double(check.i64DefFileSize), false);
    sbStatusPanels[1]->setText(strSize + kPerSecond);
    sbStatusPanels[2]->setText(strSize);
    sbStatusPanels[3]->setText(strSize);
    if (check.fReadError)
        objGlobal->ReportError(kDefSearchPhrase, check.strReadErrDescr);

    // Each row's server version, date, sign and image.
    const TModuleComparison& result = check.comparison;
    // Bounded by both counts, so if the result has fewer rows, the rows past its end keep their
    // earlier contents.
    for (int i = 0; i < intRows && i < result.rows.size(); ++i) {
        const TCompareRowOut& row = result.rows[i];
        m_pModules->SetSubItem(i, 3, Trim(row.strServerVersion));
        m_pModules->SetSubItem(i, 4, Trim(row.strServerDate));
        if (row.fError)
            objGlobal->ReportError(kComparePhrase, row.strErrDescr);
        m_pModules->SetImageIndex(i, row.intImage);
        m_pModules->SetSubItem(i, 2, row.strSign);
    }
    fAtLeastOneToUpdate = result.fAtLeastOneToUpdate;
    fNeedSuiteFull = result.fNeedSuiteFull;
    fNeedSuiteUpgrade = result.fNeedSuiteUpgrade;
    fNeedMainModuleUpdate = result.fNeedMainModuleUpdate;
    if (result.intSuiteModule >= 0)
        liSuiteModule = QPersistentModelIndex(m_pModules->index(int(result.intSuiteModule), 0));

    // The server's messages, shown later.
    strUsrMsgOnNoUpdateAvailable = result.messages.strUsrMsgOnNoUpdateAvailable;
    strUsrMsgOnUpdateAvailable = result.messages.strUsrMsgOnUpdateAvailable;
    strUsrMsgBeforeDownloading = result.messages.strUsrMsgBeforeDownloading;
    strUsrMsgAfterUpdating = result.messages.strUsrMsgAfterUpdating;
    strUsrMsgOnClosingUpdateAvailable = result.messages.strUsrMsgOnClosingUpdateAvailable;
    strUsrMsgOnClosingNoUpdateAvailable = result.messages.strUsrMsgOnClosingNoUpdateAvailable;

    // The two summary lines.
    labFullSuiteDownload->setText(result.strLabFullSuiteDownload);
    ShowSummaryImage(imgFullSuiteDownload, icons::kInformation);
    labModsToUpg->setText(result.strLabModsToUpg);
    ShowSummaryImage(imgModsToUpg, fAtLeastOneToUpdate ? icons::kInformation : icons::kUpToDate);

    // A check in progress enables the button at its end.
    btnDownload->setEnabled(fAtLeastOneToUpdate && !IsBusy());
    // Focus is queued only for a visible window, so a silent check does not pull it.
    m_fFocusDownload = fAtLeastOneToUpdate && isVisible();
    TakeDownloadFocus();
    if (fAtLeastOneToUpdate)
        TimerBlink->start();
    else
        TimerBlink->stop();
    // A definition file that could not be read leaves every row unknown: no verdict rests on that.
    m_fComparisonRan = !check.fReadError;
    // Needs both a clean read and every row compared. CheckForUpdates and RunSilentCheck rely on
    // it before giving a no-update verdict.
    fAllCompared = m_fComparisonRan && result.fAllCompared;
    return fAtLeastOneToUpdate;
}

void TFormMain::ClearDecisions()
{
    fNeedSuiteFull = false;
    fNeedSuiteUpgrade = false;
    fNeedMainModuleUpdate = false;
    liSuiteModule = QPersistentModelIndex();
    strUsrMsgOnNoUpdateAvailable.clear();
    strUsrMsgOnUpdateAvailable.clear();
    strUsrMsgBeforeDownloading.clear();
    strUsrMsgAfterUpdating.clear();
    strUsrMsgOnClosingUpdateAvailable.clear();
    strUsrMsgOnClosingNoUpdateAvailable.clear();
}

void TFormMain::ForgetCheck()
{
    // Columns 2 to 4 hold the sign, server version and date that ApplyModuleComparison writes.
    // Each row also goes back to the unknown image.
    for (int i = 0; i < m_pModules->rowCount(); ++i) {
        m_pModules->SetImageIndex(i, icons::kUnknown);
        for (const int intSubItem : {2, 3, 4})
            m_pModules->SetSubItem(i, intSubItem, QString());
    }
    labFullSuiteDownload->setText(kSuiteUnknown);
    labModsToUpg->setText(kModsUnknown);
    imgFullSuiteDownload->hide();
    imgModsToUpg->hide();
    // Panel 0 keeps the last download status; only the size panels are cleared.
    for (int i = 1; i < sbStatusPanels.size(); ++i)
        sbStatusPanels[i]->clear();
    fAtLeastOneToUpdate = false;
    ClearDecisions();
    TimerBlink->stop();
    btnDownload->setEnabled(false);
    m_fComparisonRan = false;
    fAllCompared = false;
}

void TFormMain::ShowSummaryImage(QLabel* imgImage, int intImage)
{
    // QList::value gives a null icon for an index outside the list, which shows as an empty
    // pixmap.
    imgImage->setPixmap(ilIcons.value(intImage).pixmap(16, 16));
    imgImage->show();
}


} // namespace vu
