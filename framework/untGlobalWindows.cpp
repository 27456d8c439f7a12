// Window helpers of the global object: fonts, centring, open windows, exit.
#include "untGlobalBase.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

namespace {

// Only the family changes. The widget's current font is copied, edited and set back, so its size,
// weight and other attributes stay as they were.
void SetControlFontName(QWidget* pControl, const QString& strFontName)
{
    QFont font = pControl->font();
    font.setFamily(strFontName);
    pControl->setFont(font);
}

// Walks the child widgets depth first, giving each the family. A child that is a window of its
// own, such as a dialog parented here, is skipped with its whole subtree, so it keeps its font.
// Children that are not widgets, such as layouts, are passed over.
void SetFontTree(QWidget* pParent, const QString& strFontName)
{
    SetControlFontName(pParent, strFontName);
    for (QObject* pChild : pParent->children()) {
        if (auto* pWidget = qobject_cast<QWidget*>(pChild); pWidget && !pWidget->isWindow())
            SetFontTree(pWidget, strFontName);
    }
}

} // namespace

void TGlobalBase::SetFont(QWidget* ctrParent, QString fntFontName)
{
    // Guarded gets the error phrase, a fallback that does nothing, and the work. A null parent
    // changes nothing.
    Guarded([&] { return SettingFontPhrase(fntFontName); }, [] {},
            [&] {
                if (ctrParent)
                    SetFontTree(ctrParent, fntFontName);
            });
}

QString TGlobalBase::SettingFontPhrase(const QString& fntFontName) const
{
    // The name is appended directly after the phrase; no separator is added here.
    return m_texts.strSettingFont + fntFontName;
}

void TGlobalBase::CenterForm(QWidget* frmForm)
{
    Guarded([&] { return m_texts.strCentering; }, [] {},
            [&] {
                const QScreen* pScreen = QGuiApplication::primaryScreen();
                if (!frmForm || !pScreen)
                    return;
                // The usable area, with its own offset (a panel at the left or top).
                const QRect area = pScreen->availableGeometry();
                // frameGeometry includes the window frame, so the whole outer window is centred.
                const QSize size = frmForm->frameGeometry().size();
                // The available area's offset is added back. For example, an area at x=40 with
                // width 1000 and a frame 400 wide gives 40 + (1000 - 400) / 2 = 340.
                frmForm->move(area.x() + (area.width() - size.width()) / 2,
                              area.y() + (area.height() - size.height()) / 2);
            });
}

// The owner is chosen in this order: the active modal widget, then the active window, then the
// first visible and not minimised QMainWindow in topLevelWidgets order. The result is nullptr when
// none of these exists.
QWidget* TGlobalBase::DialogOwner()
{
    if (QWidget* pModal = QApplication::activeModalWidget())
        return pModal;
    if (QWidget* pActive = QApplication::activeWindow())
        return pActive;
    // A box for a command of the tray menu or a timer finds no active window.
    // A window that is hidden or minimised is no owner: a box belonging to it
    // would be hidden with it.
    for (QWidget* pWindow : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(pWindow) && pWindow->isVisible() && !pWindow->isMinimized())
            return pWindow;
    }
    return nullptr;
}

void TGlobalBase::KeepOnTopIfAsked(QWidget* pWindow)
{
    // The flag is set only when the global object exists and its fWindowsOnTop is set; otherwise
    // the window is left as it is.
    if (pWindow && HasGlobalBase() && GlobalBase().fWindowsOnTop)
        pWindow->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

bool TGlobalBase::IsFormLoaded(QWidget* frmForm)
{
    return Guarded([&] { return m_texts.strSearchingForms; }, [] { return false; },
                   [&] {
                       if (!frmForm)
                           return false;
                       for (const QWidget* pForm : QApplication::topLevelWidgets()) {
                           // Windows are matched by objectName, not by pointer, so any top-level
                           // widget with the same name counts as loaded. On an error the fallback
                           // answers false.
                           if (pForm->objectName() == frmForm->objectName())
                               return true;
                       }
                       return false;
                   });
}

bool TGlobalBase::EndProg(bool fConfirm, bool fCloseAll)
{
    // The fallback answers true, so a failure inside still lets the program end. False comes back
    // only when confirmation was asked and answered No.
    return Guarded([&] { return m_texts.strClosingApp; }, [] { return true; },
                   [&] {
                       if (fConfirm && OperationBox(m_texts.strExitQ, m_texts.strExitFrom + AppTitle(), QString(),
                                                    mb::YesNoQuestion) == mb::IdNo)
                           return false;
                       if (fCloseAll) {
                           // close() is called on every top-level widget. A widget may refuse in
                           // its close event, and the result is still true.
                           for (QWidget* pForm : QApplication::topLevelWidgets())
                               pForm->close();
                       }
                       return true;
                   });
}
