/*
 * Builds the real service sets and keeps the current global object in a file-static pointer that
 * each new object pushes and its destructor pops, so that GlobalBase() reaches the innermost one.
 * The message-box routines each run inside Guarded and a ModalScope, so a failing box is reported
 * and gives a neutral answer. QVMsgBox maps its enums to numeric codes and calls the task-dialog
 * EnMsgBox, which fills a heading from the icon code and hands everything to objVistaFuncs.
 */
#include "untGlobalBase.h"

#include "untAppVersion.h"
#include "untSpecialPaths.h"
#include "untVistaFuncs.h"

#include "platform/Error.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSystemTrayIcon>

namespace {
// The most recently constructed object that is still current; each object keeps the one before it
// in m_pPreviousInstance.
TGlobalBase* s_pInstance = nullptr;
} // namespace

// fnPump and fnTrayAvailable are left empty here; the constructor supplies them.
TServices TServices::RealShared()
{
    TServices s;
    s.presenter = CreateWidgetPresenter();
    s.clock = platform::CreateSystemClock();
    s.folders = platform::CreateSystemFolders();
    s.registry = platform::CreateRegistry();
    s.formats = platform::LocaleFormats::FromSystem();
    s.fileDialogs = CreateWidgetFileDialogs();
    s.urlOpener = platform::CreateUrlOpener();
    s.launcher = platform::CreateProcessLauncher();
    return s;
}

TServices TServices::Real()
{
    TServices s = RealShared();
    s.foregroundProbe = platform::CreateForegroundProbe();
    s.sessionEvents = platform::CreateSessionEventSource();
    // The icon reader is told the small and large sizes, 16 and 32 pixels.
    s.programIcons = platform::CreateProgramIcons(TGlobalBase::ListIconSizes());
    return s;
}

namespace {

// Processes pending events, at most every 50 ms, so that long loops stay
// responsive without spending their time in the event loop.
std::function<void()> ThrottledPump()
{
    // Each returned function has its own timer, which starts invalid, so the first call pumps at
    // once; calls at 0, 20 and 60 ms pump at 0 and 60 only.
    return [timer = QElapsedTimer()]() mutable {
        if (timer.isValid() && timer.elapsed() < 50)
            return;
        timer.start();
        QCoreApplication::processEvents();
    };
}

} // namespace

TWaitCursor::TWaitCursor()
{
    // Only a GUI application has a cursor to override; under a plain QCoreApplication, or with
    // none, nothing happens, and the destructor checks the same way so set and restore stay
    // paired.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

void TGlobalBase::ProcessMessages()
{
    m_services.fnPump();
}

TGlobalBase::TGlobalBase(TServices services, const TFrameworkTexts& texts)
    : m_services(std::move(services)), m_texts(texts)
{
    // Tests may leave these empty; filling them here lets Formats(), ProcessMessages() and
    // TrayAvailable() call them without checks.
    if (!m_services.formats)
        m_services.formats = platform::LocaleFormats::FromSystem();
    if (!m_services.fnPump)
        m_services.fnPump = ThrottledPump();
    if (!m_services.fnTrayAvailable)
        m_services.fnTrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    if (m_services.programIcons) {
        // Arrivals make ProgramIconsArrived run, and lines about unreadable files go to LogNote.
        m_services.programIcons->OnIconsArrived([this] { ProgramIconsArrived(); });
        m_services.programIcons->OnCannotRead([this](const QString& strLine) { LogNote(strLine); });
    }
    // Pushes this object; the destructor pops it.
    m_pPreviousInstance = s_pInstance;
    s_pInstance = this;
}

TGlobalBase::~TGlobalBase()
{
    // Hands the place back only when this object is still the current one.
    if (s_pInstance == this)
        s_pInstance = m_pPreviousInstance;
}

TGlobalBase& GlobalBase()
{
    Q_ASSERT(s_pInstance);
    return *s_pInstance;
}

bool HasGlobalBase()
{
    return s_pInstance != nullptr;
}

QString ExceptionText(const std::exception& e)
{
    // A platform::Error gives its own Message; any other exception gives its what() read as UTF-8.
    if (const auto* pErr = dynamic_cast<const platform::Error*>(&e))
        return pErr->Message();
    return QString::fromUtf8(e.what());
}

QString TGlobalBase::AppTitle() const
{
    return QCoreApplication::applicationName();
}

void TGlobalBase::ReportError(const QString& strCaller, const QString& strErrDescr)
{
    MsgErrHandler(strCaller, strErrDescr, mb::Error, QString(), QString(), m_texts.strMainMsg);
}

TGlobalBase::ModalScope::ModalScope(TGlobalBase& owner)
    : m_owner(owner), m_intDepth(owner.m_intReportDepth), m_fWritingLog(owner.m_fWritingLog)
{
    // While a box waits for the user, timers run; their errors are new reports.
    owner.m_intReportDepth = 0;
    owner.m_fWritingLog = false;
}

TGlobalBase::ModalScope::~ModalScope()
{
    m_owner.m_intReportDepth = m_intDepth;
    m_owner.m_fWritingLog = m_fWritingLog;
}

quint32 TGlobalBase::EnMsgBox(QString strMsg, QString strTitle, quint32 crdStyle)
{
    return Guarded([&] { return m_texts.strShowingMsgBox; }, [] { return 0u; },
                   [&] {
                       // An empty title is replaced by the application title; any exception gives
                       // 0.
                       if (strTitle.isEmpty())
                           strTitle = AppTitle();
                       ModalScope modal(*this);
                       return Presenter().MessageBox(strMsg, strTitle, crdStyle);
                   });
}

qint32 TGlobalBase::EnMsgBox(QWidget* hndHandle, QString strMsg, QString strTitle, QString strDescr,
                             qint32 intIcons, qint32 intButtons)
{
    return Guarded([&] { return m_texts.strShowingMsgBox; }, [] { return 0; },
                   [&] {
                       if (txt::Trim(strTitle).isEmpty())
                           strTitle = AppTitle();
                       // A blank description gets the heading for the icon code; a code with no
                       // case, such as 50, keeps it blank.
                       if (txt::Trim(strDescr).isEmpty()) {
                           switch (intIcons) {
                           case 0: strDescr = m_texts.strHeadNone; break;
                           case 81: strDescr = m_texts.strHeadInfo; break;
                           case 84: strDescr = m_texts.strHeadWarning; break;
                           case 98: strDescr = m_texts.strHeadError; break;
                           case 99: strDescr = m_texts.strHeadQuestion; break;
                           case 104: strDescr = m_texts.strHeadQuestionUac; break;
                           case 105: strDescr = m_texts.strHeadErrorUac; break;
                           case 106: strDescr = m_texts.strHeadOkUac; break;
                           case 107: strDescr = m_texts.strHeadWarningUac; break;
                           default: break;
                           }
                       }
                       // Runs after the heading was chosen, so icon 0 gets strHeadNone but is
                       // shown with icon 81.
                       if (intIcons == 0)
                           intIcons = 81;
                       if (intButtons == 0)
                           intButtons = 1;
                       ModalScope modal(*this);
                       // The answer code comes from TaskDialog; an exception gives 0.
                       return objVistaFuncs->TaskDialog(hndHandle, strTitle, strDescr, strMsg, intIcons, intButtons);
                   });
}

TQVMB_Res TGlobalBase::QVMsgBox(QString strMsg, QString strTitle, QString strDescr, TQVMB_Icon qviIcons,
                                TQVMB_Btns qviBtns)
{
    return Guarded([&] { return m_texts.strShowingMsgBox; }, [] { return QVMB_RES_OK; },
                   [&] {
                       // QVMB_ICON_INFO falls to the last branch, 81.
                       const qint32 intIcon = qviIcons == QVMB_ICON_WARNING    ? 84
                                              : qviIcons == QVMB_ICON_QUESTION ? 99
                                              : qviIcons == QVMB_ICON_ERROR    ? 98
                                                                               : 81;
                       // QVMB_BTN_OK falls to the last branch, 1.
                       const qint32 intBtns = qviBtns == QVMB_BTN_YESNO         ? 6
                                              : qviBtns == QVMB_BTN_YESNOCANCEL ? 14
                                                                                : 1;
                       // A message longer than 1023 characters keeps only its first 1023.
                       if (strMsg.size() > 1023)
                           strMsg.truncate(1023);
                       if (txt::Trim(strTitle).isEmpty())
                           strTitle = AppTitle();
                       // Codes with no case, including the 0 that a failing EnMsgBox gives, become
                       // QVMB_RES_OK.
                       switch (EnMsgBox(QApplication::activeWindow(), strMsg, strTitle, strDescr, intIcon, intBtns)) {
                       case 2: return QVMB_RES_CANCEL;
                       case 4: return QVMB_RES_RETRY;
                       case 6: return QVMB_RES_YES;
                       case 7: return QVMB_RES_NO;
                       case 8: return QVMB_RES_CLOSE;
                       default: return QVMB_RES_OK;
                       }
                   });
}

quint32 TGlobalBase::OperationBox(QString strMsg, QString strTitle, QString strHeading, quint32 crdStyle)
{
    // This version ignores the heading and shows a plain box with crdStyle.
    Q_UNUSED(strHeading);
    return EnMsgBox(strMsg, strTitle, crdStyle);
}

bool TGlobalBase::AskConfirmYesNo(QString strMsg, QString strTitle)
{
    return Guarded([&] { return m_texts.strShowingMsgBox; }, [] { return false; },
                   [&] {
                       ModalScope modal(*this);
                       // The title is passed unchanged, even when empty; only the answer mb::IdYes
                       // (6) gives true, and an exception gives false.
                       return Presenter().MessageBox(strMsg, strTitle, mb::YesNoQuestion) == mb::IdYes;
                   });
}

void TGlobalBase::DebugMsg(QString strMsg)
{
    // Does nothing; the message is dropped.
    Q_UNUSED(strMsg);
}

// Empty here, a virtual hook.
void TGlobalBase::InitGlobalVars()
{
}
