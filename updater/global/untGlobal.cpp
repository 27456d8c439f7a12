/*
 * Builds the updater's global object and routes its error reports and message boxes. The
 * constructor creates the owned objects in a fixed order and keeps only the first exception's
 * text. It then builds any member still missing before reporting, so the report and later code
 * find all six objects. MsgErrHandler composes a titled error text and shows it through QVMsgBox.
 * While that dialog is up, m_pReport points at its report, and a report begun at depth 1 goes to
 * ShowPlainErrorBox instead. OperationBox turns Windows-style style codes into QVMsgBox icons and
 * buttons and turns the answer back into a numeric code.
 */
#include "untGlobal.h"

#include "untAppVersion.h"
#include "untSpecialPaths.h"
#include "untVistaFuncs.h"

#include <QApplication>

#include <optional>

namespace vu {

// Starts null; nothing in this file assigns it.
TGlobal* objGlobal = nullptr;

namespace {
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

// Starts from the shared real services and replaces only the downloader, connectivity and elevator
// with the platform's.
TServices TGlobal::RealServices()
{
    TServices s = TServices::RealShared();
    s.downloader = platform::CreateDownloader();
    s.connectivity = platform::CreateConnectivity();
    // pkexec runs the starter built beside the updater.
    platform::ElevatorSetup elevation;
    // The starter's path follows the running executable: a program in /opt/app/bin gives
    // /opt/app/bin/vanta_runas.
    elevation.strStarter = QCoreApplication::applicationDirPath() + QStringLiteral("/vanta_runas");
    s.elevator = platform::CreateElevator(std::move(elevation));
    return s;
}

TGlobal::TGlobal(TServices services)
    : TGlobalBase(std::move(services), UpdaterTexts())
{
    // Only the first exception is kept: once a step throws, the later steps in the try block are
    // skipped and are left to the fallbacks below.
    std::optional<QString> error;
    try {
        objSysPaths = std::make_unique<TSpecialPaths>();
        objVistaFuncs = std::make_unique<TVistaFuncs>();
        objAppVer = std::make_unique<TVersionInfo>(Folders().ProgramFile());
        objPLX = std::make_unique<TMyApp>(*this);
        objAppConfig = std::make_unique<TConfig>(*this);
        objCurrProject = std::make_unique<TProject>(*this);
        // Runs only when every object above was built; if it throws, all members already exist and
        // only the report follows.
        InitGlobalVars();
    } catch (const std::exception& e) {
        error = ExceptionText(e);
    }
    // The start-up goes on after a failure: what the failing step left out is
    // built empty, so later steps find every member. The report needs them too.
    if (!objSysPaths)
        objSysPaths = std::make_unique<TSpecialPaths>();
    if (!objVistaFuncs)
        objVistaFuncs = std::make_unique<TVistaFuncs>();
    // The fallback version object gets an empty path, not the program file.
    if (!objAppVer)
        objAppVer = std::make_unique<TVersionInfo>(QString());
    if (!objPLX)
        objPLX = std::make_unique<TMyApp>(*this);
    if (!objAppConfig)
        objAppConfig = std::make_unique<TConfig>(*this);
    if (!objCurrProject)
        objCurrProject = std::make_unique<TProject>(*this);
    if (error)
        ReportError(QStringLiteral("durante l'inizializzazione di ") + AppTitle(), *error);
}

// The members are released in this explicit order: the project, the configuration, the version
// object and the two helpers first, with objPLX last.
TGlobal::~TGlobal()
{
    objCurrProject.reset();
    objAppConfig.reset();
    objAppVer.reset();
    objSysPaths.reset();
    objVistaFuncs.reset();
    objPLX.reset();
}

void TGlobal::MsgErrHandler(QString strCaller, QString strErrDescr, quint32 crdStyle, QString strMsgBefore,
                            QString strMsgAfter, QString strMainMsg)
{
    // A failure of the plain box is not reported further.
    if (ReportDepth() >= 2)
        return;
    // A report that starts while the error dialog is being shown is the
    // dialog's own failure: it ends in the plain box, never in another dialog.
    if (ReportDepth() == 1 && m_pReport) {
        ShowPlainErrorBox(*m_pReport, strErrDescr);
        return;
    }
    // The scope lasts to the end of the call, so a report started from inside the dialog meets the
    // depth checks above.
    ReportScope scope(*this);
    TReport report{AppTitle(), strMsgBefore, strMsgAfter, strMainMsg, crdStyle};
    // The outer pointer is restored at the end of the call, so an outer report sees its own data
    // again once this one ends.
    const TReport* pOuter = std::exchange(m_pReport, &report);
    try {
        // Only the title depends on crdStyle: 16, 48 and 64 add a suffix, and any other value
        // keeps the plain application title.
        if (crdStyle == 16)
            report.strTitle += QStringLiteral(" - Errore critico");
        else if (crdStyle == 48)
            report.strTitle += QStringLiteral(" - Errore");
        else if (crdStyle == 64)
            report.strTitle += QStringLiteral(" - Avviso");
        // The padding replaces the fields copied into report, so the plain box reuses the padded
        // texts; an empty part adds no blank lines.
        if (!strMsgBefore.isEmpty())
            report.strMsgBefore = strMsgBefore + kCrLf + kCrLf;
        if (!strMsgAfter.isEmpty())
            report.strMsgAfter = kCrLf + kCrLf + strMsgAfter;
        // For example, "  file missing " becomes "file missing.", and an empty description becomes
        // ".".
        strErrDescr = txt::Trim(strErrDescr);
        if (!strErrDescr.endsWith(u'.'))
            strErrDescr += u'.';
        // With before "A", main "Errore", caller "Load" and description "x.", the text is "A", two
        // CRLFs, "Errore Load:", a CRLF, then "x.".
        const QString strText = report.strMsgBefore + strMainMsg + u' ' + strCaller + u':' + kCrLf + strErrDescr +
                                report.strMsgAfter;
        // The dialog always shows the error icon and a single OK button, whatever crdStyle is.
        QVMsgBox(AppWindow(), strText, report.strTitle, QString(), QVMB_ICON_ERROR, QVMB_BTN_OK);
    } catch (const std::exception& e) {
        // A throw while composing or showing the dialog shows the exception text in the plain box,
        // in place of the original description.
        ShowPlainErrorBox(report, ExceptionText(e));
    }
    m_pReport = pOuter;
}

// Any exception from EnMsgBox is swallowed here, so the error handler never throws on to its
// caller.
void TGlobal::ShowPlainErrorBox(const TReport& report, const QString& strError)
{
    ReportScope nested(*this);
    try {
        EnMsgBox(report.strMsgBefore + report.strMainMsg + u' ' +
                     QStringLiteral("durante la gestione globale degli errori") + u':' + kCrLf + strError + kCrLf +
                     kCrLf + report.strMsgAfter,
                 report.strTitle, report.crdStyle);
    } catch (const std::exception&) {
    }
}

quint32 TGlobal::EnMsgBox(QString strMsg, QString strTitle, quint32 crdStyle)
{
    // On failure, Guarded reports the showing-message-box text and the call returns 0.
    return Guarded([&] { return Texts().strShowingMsgBox; }, [] { return 0u; },
                   [&] {
                       // Unlike the tracker's, a title of blanks is no title either.
                       if (txt::Trim(strTitle).isEmpty())
                           strTitle = AppTitle();
                       ModalScope modal(*this);
                       return Presenter().MessageBox(strMsg, strTitle, crdStyle);
                   });
}

TQVMB_Res TGlobal::QVMsgBox(QWidget* hndHandle, QString strMsg, QString strTitle, QString strDescr,
                            TQVMB_Icon qviIcons, TQVMB_Btns qviBtns)
{
    // Converts the enum choices into the numeric codes of the lower EnMsgBox overload. An unlisted
    // icon gives 81 and unlisted buttons give 1; if the box fails, the result is OK.
    return Guarded([&] { return Texts().strShowingMsgBox; }, [] { return QVMB_RES_OK; },
                   [&] {
                       const qint32 intIcon = qviIcons == QVMB_ICON_WARNING    ? 84
                                              : qviIcons == QVMB_ICON_QUESTION ? 99
                                              : qviIcons == QVMB_ICON_ERROR    ? 98
                                                                               : 81;
                       const qint32 intBtns = qviBtns == QVMB_BTN_YESNO         ? 6
                                              : qviBtns == QVMB_BTN_YESNOCANCEL ? 14
                                                                                : 1;
                       // A message of 1024 characters or more is cut to 1023, so 1500 becomes
                       // 1023, while shorter ones stay unchanged.
                       if (strMsg.size() >= 1024)
                           strMsg.truncate(1023);
                       // Any code not listed here, including 1, is read as OK.
                       switch (EnMsgBox(hndHandle, strMsg, strTitle, strDescr, intIcon, intBtns)) {
                       case 2: return QVMB_RES_CANCEL;
                       case 4: return QVMB_RES_RETRY;
                       case 6: return QVMB_RES_YES;
                       case 7: return QVMB_RES_NO;
                       case 8: return QVMB_RES_CLOSE;
                       default: return QVMB_RES_OK;
                       }
                   });
}

QWidget* TGlobal::AppWindow() const
{
    // Null when no window of the application is active.
    return QApplication::activeWindow();
}

quint32 TGlobal::OperationBox(QString strMsg, QString strTitle, QString strHeading, quint32 crdStyle)
{
    // The shared operations ask in Windows styles; the updater asks through its task dialog.
    TQVMB_Icon icon = QVMB_ICON_INFO;
    // The high nibble picks the icon: for example, 0x34 gives the warning icon, and an unlisted
    // nibble such as 0x40 keeps the info icon.
    switch (crdStyle & 0xF0) {
    case 0x10: icon = QVMB_ICON_ERROR; break;
    case 0x20: icon = QVMB_ICON_QUESTION; break;
    case 0x30: icon = QVMB_ICON_WARNING; break;
    default: break;
    }
    // The low nibble picks the buttons: 0x34 gives 4, that is Yes/No; 3 gives Yes/No/Cancel, and
    // anything else gives OK.
    const quint32 crdButtons = crdStyle & 0xF;
    const TQVMB_Btns btns = crdButtons == 4 ? QVMB_BTN_YESNO : crdButtons == 3 ? QVMB_BTN_YESNOCANCEL : QVMB_BTN_OK;
    // Cancel, retry and close come back as 2, 4 and 8; yes, no and OK come back as the mb
    // constants.
    switch (QVMsgBox(AppWindow(), strMsg, strTitle, strHeading, icon, btns)) {
    case QVMB_RES_CANCEL: return 2;
    case QVMB_RES_RETRY: return 4;
    case QVMB_RES_YES: return mb::IdYes;
    case QVMB_RES_NO: return mb::IdNo;
    case QVMB_RES_CLOSE: return 8;
    default: return mb::IdOk;
    }
}

} // namespace vu
