// The update sequence of the main window: the question, the downloads, the
// elevated installers or the package, then the new reading of the command
// file, the new comparison and the verdict.
#include "frmMain.h"

#include "UpdaterIcons.h"
#include "untCommandFile.h"
#include "untGlobal.h"
#include "untModuleList.h"
#include "untModuleVersions.h"
#include "untTextLines.h"

#include "platform/Paths.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace vu {
namespace {

const QString kAsk1 = QStringLiteral("L'aggiornamento di ");
const QString kAsk2 = QStringLiteral(" richiede l'elevazione a privilegi amministrativi.");
const QString kAskContinue = QStringLiteral("Continuare?");
const QString kAskHeading = QStringLiteral("Avvio procedura di aggiornamento");
const QString kCannotDownload = QStringLiteral("Impossibile effettuare il download del seguente url: ");
const QString kCannotInstall = QStringLiteral("Impossibile installare il pacchetto.");
const QString kInstalling = QStringLiteral("Installazione di ");
const QString kNotStarted = QStringLiteral("Impossibile avviare l'installazione di ");
const QString kRefused = QStringLiteral("Autorizzazione negata, o impossibile da richiedere, per: ");
const QString kOwnNotStarted1 = QStringLiteral("Il programma di installazione di ");
const QString kOwnNotStarted2 = QStringLiteral(" non è stato avviato: ");
const QString kAskerFailed =
    QStringLiteral("Impossibile eseguire il programma che richiede l'autorizzazione di amministratore: ");
const QString kFailedHeading = QStringLiteral("Aggiornamento non riuscito!");
const QString kFailedText = QStringLiteral(
    "Non è stato possibile completare l'aggiornamento di alcuni moduli, riprovare più tardi o contattare ");
const QString kDoneHeading = QStringLiteral("Aggiornamento completato con successo");
const QString kDoneText = QStringLiteral("Tutti i moduli obsoleti sono stati aggiornati con successo.");
const QString kSequencePhrase = QStringLiteral("durante la sequenza di download e installazione aggiornamenti");

// The updater's own module: its installer replaces the running program.
const QString kOwnModule = QStringLiteral("VantaUpdater");
const QString kSilentParam = QStringLiteral("/silent");
// A package takes no argument.
const QString kNoParams = QStringLiteral(" ");

// Task-dialog codes.
constexpr int kIconInformation = 0;
constexpr int kIconError = 98;
constexpr int kIconShieldQuestion = 104;
constexpr int kButtonsOk = 1;
constexpr int kButtonsYesNo = 6;
constexpr int kAnswerNo = 7;

constexpr int kUrlSubItem = 5;

} // namespace

void TFormMain::DownloadAndInstall()
{
    // The update button is enabled again at the end unless everything got updated.
    fUpdating = true;
    BeginBusy();
    bool fEnableDownload = true;
    bool fReadFailed = false;
    m_slElevationRefused.clear();
    m_strOwnNotStarted.clear();
    m_strAskerFailed.clear();
    m_fInstallerStarted = false;
    m_fUpdateAbandoned = false;
    try {
        if (AskToUpdate()) {
            // The verdict is over these, whatever the comparison makes of them afterwards.
            const QStringList slToUpdate = ModulesToUpdate();
            // The setup program must not run beside an update.
            TimerBlink->stop();
            CloseSiblingSetup();
            // The product's package when one is due, else each module's installer.
            const TInstallEnd end = liSuiteModule.isValid() ? InstallPackage() : InstallModules();
            // Unless a program that replaces the updater runs now, or the
            // user ended the update, the verdict.
            if (end != TInstallEnd::Closed && !m_fUpdateAbandoned) {
                ShowUserMessage(kUsrMsgAfterUpdating);
                btnDownload->setEnabled(false);
                // A reading that fails forgets the name.
                const QString strDistributor = DistributorName();
                if (LoadCommandFile()) {
                    fEnableDownload = CheckAfterUpdate(slToUpdate, end == TInstallEnd::Started);
                } else {
                    // Nothing tells what the installers did: the user still hears how it ended.
                    // No row is marked any more: "Aggiorna" would install nothing.
                    fReadFailed = true;
                    fEnableDownload = false;
                    ShowUpdateFailed(strDistributor);
                }
            }
        }
    } catch (const std::exception& e) {
        objGlobal->ReportError(kSequencePhrase, ExceptionText(e));
    }
    // Also after an error or the answer No; never without a row to install.
    fUpdating = false;
    EndBusy(true, fEnableDownload && !ModulesToUpdate().isEmpty());
    // A command file that was refused leaves nothing to check.
    if (fReadFailed)
        btnChkVer->setEnabled(false);
    emit UpdateSequenceEnded();
}

bool TFormMain::AskToUpdate()
{
    // The server's message stands first.
    QString strQuestion = kAsk1 + strSoftwareName + kAsk2 + kCrLf + kCrLf + kAskContinue;
    if (!Trim(strUsrMsgBeforeDownloading).isEmpty())
        strQuestion = strUsrMsgBeforeDownloading + kCrLf + kCrLf + strQuestion;
    return objGlobal->EnMsgBox(this, strQuestion, objGlobal->AppTitle(), kAskHeading, kIconShieldQuestion,
                               kButtonsYesNo) != kAnswerNo;
}

TFormMain::TInstallEnd TFormMain::InstallPackage()
{
    const int intRow = liSuiteModule.row();
    const QString strUrl = fNeedSuiteFull ? strUrlSuiteFull : strUrlSuiteUpgrade;
    const QString strTarget = DownloadTarget(strUrl);
    m_pModules->SetImageIndex(intRow, icons::kDownloading);
    // The other rows marked for update are left alone.
    if (!DownloadWithStatus(strUrl)) {
        if (!m_fUpdateAbandoned)
            ShowInstallDownloadFailed(m_pModules->Caption(intRow), strUrl);
        return TInstallEnd::NoneStarted;
    }
    // A package that does not start leaves the updater open for the verdict.
    m_pModules->SetImageIndex(intRow, icons::kStarted);
    if (!StartInstaller(intRow, strTarget, kNoParams, false))
        return TInstallEnd::NoneStarted;
    CloseForReplacement();
    return TInstallEnd::Closed;
}

TFormMain::TInstallEnd TFormMain::InstallModules()
{
    // The updater's own installer replaces the running program, and pkexec
    // refuses to start anything for a caller that has ended: it comes once
    // every other installer has ended.
    QList<int> ownRows;
    QList<int> otherRows;
    QList<int> notStarted;
    for (int i = 0; i < m_pModules->rowCount(); ++i) {
        if (m_pModules->ImageIndex(i) != icons::kToUpdate)
            continue;
        if (m_pModules->Caption(i) == kOwnModule) {
            ownRows << i;
            continue;
        }
        otherRows << i;
        const std::optional<QString> strTarget = DownloadInstaller(i);
        if (m_fUpdateAbandoned)
            return TInstallEnd::NoneStarted;
        if (!strTarget || !StartInstaller(i, *strTarget, kSilentParam, true))
            notStarted << i;
    }
    // Whether one of them ran; the updater's own may still close the window.
    TInstallEnd end = notStarted.size() < otherRows.size() ? TInstallEnd::Started : TInstallEnd::NoneStarted;
    // Not awaited; the window closes once it runs.
    for (const int i : std::as_const(ownRows)) {
        const std::optional<QString> strTarget = DownloadInstaller(i);
        if (m_fUpdateAbandoned)
            return end;
        if (!strTarget)
            continue;
        if (!StartInstaller(i, *strTarget, kSilentParam, false)) {
            // The one verdict, after the new comparison, names it, unless
            // the program that asks for the rights never ran: it was not tried.
            if (m_strAskerFailed.isEmpty())
                m_strOwnNotStarted = *strTarget;
            continue;
        }
        if (end == TInstallEnd::Closed)
            continue;
        // Handed over (pkexec needs its caller alive till then): the window may
        // close now, and no verdict will follow, so a module left behind is told here.
        const QStringList slLeftBehind = ModulesLeftBehind(otherRows, notStarted);
        if (!slLeftBehind.isEmpty())
            ShowUpdateFailed(DistributorName(), slLeftBehind);
        CloseForReplacement();
        end = TInstallEnd::Closed;
    }
    return end;
}

bool TFormMain::StartInstaller(int intRow, const QString& strFile, const QString& strParams, bool fWait)
{
    bool fRefused = false;
    QString strAskerFailed;
    // From here on the window stays until the sequence ends.
    m_fInstallerStarted = true;
    SetExitState();
    const bool fStarted = fWait ? InstallModuleAndWait(strFile, &fRefused, &strAskerFailed)
                                : objGlobal->RunAsAdministrator(this, strFile, strParams, false, &fRefused,
                                                                &strAskerFailed);
    if (!strAskerFailed.isEmpty())
        m_strAskerFailed = strAskerFailed;
    const QString strName = m_pModules->Caption(intRow);
    if (fRefused && !m_slElevationRefused.contains(strName))
        m_slElevationRefused << strName;
    if (!fStarted)
        sbStatusPanels[0]->setText(kNotStarted + strName);
    return fStarted;
}

QStringList TFormMain::ModulesLeftBehind(const QList<int>& rows, const QList<int>& notStarted) const
{
    QStringList slNames;
    for (const int i : rows) {
        // Read again as the check reads it: the row still shows the version before the installer.
        if (notStarted.contains(i) || !InstalledUpToDate(m_pModules->SubItem(i, 0), m_pModules->SubItem(i, 3),
                                                         YesNoToBool(m_pModules->SubItem(i, 6))))
            slNames << m_pModules->Caption(i);
    }
    slNames.removeDuplicates();
    return slNames;
}

QStringList TFormMain::ModulesToUpdate() const
{
    QStringList slNames;
    for (int i = 0; i < m_pModules->rowCount(); ++i) {
        if (m_pModules->ImageIndex(i) == icons::kToUpdate)
            slNames << m_pModules->Caption(i);
    }
    return slNames;
}

std::optional<QString> TFormMain::DownloadInstaller(int intRow)
{
    const QString strName = m_pModules->Caption(intRow);
    const QString strUrl = m_pModules->SubItem(intRow, kUrlSubItem);
    const QString strTarget = DownloadTarget(strUrl);
    m_pModules->SetImageIndex(intRow, icons::kDownloading);
    // A blank address is a failed download too, so nothing is started for it.
    if (!DownloadWithStatus(strUrl)) {
        if (!m_fUpdateAbandoned)
            ShowInstallDownloadFailed(strName, strUrl);
        return std::nullopt;
    }
    m_pModules->SetImageIndex(intRow, icons::kStarted);
    sbStatusPanels[0]->setText(kInstalling + strName);
    objGlobal->ProcessMessages();
    return strTarget;
}

QString TFormMain::DownloadTarget(const QString& strUrl) const
{
    // As DownloadFile names the file.
    return objGlobal->RemoveFinalBackSlashes(strDownloadFolder) + platform::kPathSep +
           ExtractUrlFileName(ApplyAddressRule(Trim(strUrl)));
}

void TFormMain::ShowInstallDownloadFailed(const QString& strHeading, const QString& strUrl)
{
    objGlobal->EnMsgBox(this, kCannotDownload + strUrl + kCrLf + kCrLf + kCannotInstall + DownloadFailureReason(),
                        objGlobal->AppTitle(), strHeading, kIconError, kButtonsOk);
}

void TFormMain::CloseForReplacement()
{
    fForceExit = true;
    close();
}

bool TFormMain::CheckAfterUpdate(const QStringList& slToUpdate, bool fInstallerStarted)
{
    // Against the definition file already in the download folder.
    m_fComparisonRan = false;
    const bool fStillOld = CompareModuleVersions();
    // An installer that removed its module, or left one whose version cannot
    // be read, updated nothing, though the row no longer counts as older.
    QStringList slNotUpdated;
    if (m_fComparisonRan) {
        QList<TRowImage> rows;
        for (int i = 0; i < m_pModules->rowCount(); ++i)
            rows.append({m_pModules->Caption(i), m_pModules->ImageIndex(i)});
        slNotUpdated = ModulesNotUpdated(slToUpdate, rows);
        if (!slNotUpdated.isEmpty())
            KeepToUpdate(slNotUpdated);
    }
    // No success without a comparison that read the definition file, nor
    // without an installer that ran.
    if (fStillOld || !m_fComparisonRan || !slNotUpdated.isEmpty() || !fInstallerStarted) {
        // The updater's own installer was to close the window: the modules it
        // leaves out of date are told with it.
        const bool fOwnNotStarted = !m_strOwnNotStarted.isEmpty() || !m_strAskerFailed.isEmpty();
        ShowUpdateFailed(DistributorName(), fOwnNotStarted ? ModulesToUpdate() : QStringList());
        // Without a comparison no row is marked: "Aggiorna" would install nothing.
        return m_fComparisonRan;
    }
    objGlobal->EnMsgBox(this, kDoneText, objGlobal->AppTitle(), kDoneHeading, kIconInformation, kButtonsOk);
    return false;
}

void TFormMain::ShowUpdateFailed(const QString& strDistributor, const QStringList& slModules)
{
    QString strText = kFailedText + strDistributor + u'.';
    if (!slModules.isEmpty())
        strText += kCrLf + kCrLf + ModsToUpgLabel(slModules);
    if (!m_slElevationRefused.isEmpty())
        strText += kCrLf + kCrLf + kRefused + m_slElevationRefused.join(QStringLiteral(", ")) + u'.';
    if (!m_strAskerFailed.isEmpty())
        strText += kCrLf + kCrLf + kAskerFailed + m_strAskerFailed + u'.';
    if (!m_strOwnNotStarted.isEmpty())
        strText += kCrLf + kCrLf + kOwnNotStarted1 + kOwnModule + kOwnNotStarted2 + m_strOwnNotStarted + u'.';
    objGlobal->EnMsgBox(this, strText, objGlobal->AppTitle(), kFailedHeading, kIconError, kButtonsOk);
}

void TFormMain::KeepToUpdate(const QStringList& slNotUpdated)
{
    // Marked as the check marks them, so the summary line never shows its
    // check mark over them and "Aggiorna" tries them again. A module whose
    // row is gone has nothing left to install; the verdict counts it as not updated.
    for (int i = 0; i < m_pModules->rowCount(); ++i) {
        if (slNotUpdated.contains(m_pModules->Caption(i)))
            m_pModules->SetImageIndex(i, icons::kToUpdate);
    }
    const QStringList slNames = ModulesToUpdate();
    if (slNames.isEmpty())
        return;
    fAtLeastOneToUpdate = true;
    // A package's line names the product, as the check wrote it.
    if (!fNeedSuiteFull && !fNeedSuiteUpgrade)
        labModsToUpg->setText(ModsToUpgLabel(slNames));
    ShowSummaryImage(imgModsToUpg, icons::kInformation);
    TimerBlink->start();
}

bool TFormMain::InstallModuleAndWait(const QString& strInstaller, bool* pfRefused, QString* pstrAskerFailed)
{
    return objGlobal->RunAsAdministrator(this, strInstaller, kSilentParam, true, pfRefused, pstrAskerFailed);
}

void TFormMain::KillProcessByName(const QString& strName)
{
    vu::KillProcessByName(*objGlobal, strName, objProcessControl);
}

void TFormMain::CloseSiblingSetup()
{
    vu::CloseSiblingSetup(*objGlobal, objProcessControl);
}

} // namespace vu
