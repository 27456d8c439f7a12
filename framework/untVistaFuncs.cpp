/*
 * Adjusts widget fonts and panels according to the desktop generation, taken from the OS major
 * version. It shows task dialogs through the global object's presenter. IsWindowsVista gates the
 * font changes, unless CheckOSVerForFonts is false, and chooses between the presenter's dialog and
 * a message box. Composition is reported off, so SetupGlass only gives the panel the form's window
 * colour, and the tree-view call does nothing.
 */
#include "untVistaFuncs.h"

#include "untGlobalBase.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QRect>
#include <QWidget>

namespace {
// The task dialog takes texts of up to 1,024 characters.
constexpr qsizetype kTaskDialogTextMax = 1024;
} // namespace

TVistaFuncs::TVistaFuncs(int intOsMajorVersion)
    : m_intOsMajorVersion(intOsMajorVersion)
{
}

bool TVistaFuncs::IsWindowsVista() const
{
    // Major version 6 and above counts as the newer generation; 5 and below do not.
    return m_intOsMajorVersion > 5;
}

void TVistaFuncs::SetNewerFont(QFont& AFont, const QString& strName, int intPoints)
{
    // The font is left unchanged when the generation check applies and fails, when the font
    // already has this family in any letter case, or when the family is not installed. Calling
    // twice therefore does not raise the size twice.
    if ((!IsWindowsVista() && CheckOSVerForFonts) || AFont.family().compare(strName, Qt::CaseInsensitive) == 0 ||
        !QFontDatabase::hasFamily(strName))
        return;
    // The size is raised before renaming: a 9 pt font with intPoints 1 becomes 10 pt Segoe UI.
    AFont.setPointSizeF(AFont.pointSizeF() + intPoints);
    AFont.setFamily(strName);
}

void TVistaFuncs::SetVistaFonts(QWidget* AForm)
{
    if (!AForm)
        return;
    QFont font = AForm->font();
    SetNewerFont(font, QStringLiteral("Segoe UI"), 1);
    AForm->setFont(font);
}

void TVistaFuncs::SetVistaContentFonts(QFont& AFont)
{
    SetNewerFont(AFont, QStringLiteral("Calibri"), 2);
}

QString TVistaFuncs::SetDesktopIconFonts(QFont& AFont)
{
    const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // An empty family from the system font counts as no answer, and the application font is used
    // instead.
    if (desktop.family().isEmpty())
        SetDefaultGuiFont(AFont);
    else
        AFont = desktop;
    return AFont.family();
}

void TVistaFuncs::SetDefaultGuiFont(QFont& AFont)
{
    AFont = QGuiApplication::font();
}

bool TVistaFuncs::IsCompositionEnabled() const
{
    // Linux desktops have no glass frame to extend.
    return false;
}

void TVistaFuncs::ExtendGlassFrame(QWidget* pWindow, const QRect& margins)
{
    Q_UNUSED(pWindow);
    Q_UNUSED(margins);
}

void TVistaFuncs::SetupGlass(QWidget* objForm, QWidget* pnlPanel)
{
    if (!objForm || !pnlPanel)
        return;
    QPalette palette = pnlPanel->palette();
    if (IsCompositionEnabled()) {
        palette.setColor(QPalette::Window, Qt::black);
        ExtendGlassFrame(objForm, QRect(0, 0, 0, pnlPanel->height()));
    } else {
        // Without composition the panel takes the form's own window colour and fills its
        // background with it.
        palette.setColor(QPalette::Window, objForm->palette().color(QPalette::Window));
    }
    pnlPanel->setAutoFillBackground(true);
    pnlPanel->setPalette(palette);
}

void TVistaFuncs::SetVistaTreeView(QWidget* AHandle)
{
    // The Explorer look of tree views has no counterpart here; Qt's views look native already.
    Q_UNUSED(AHandle);
}

quint32 TVistaFuncs::MessageBoxStyleFor(qint32 Buttons, qint32 Icon)
{
    // Worked example: Buttons 6 with Icon 84 gives 4 + 48 = 52. Values not listed give 0 for the
    // buttons and 64 for the icon.
    const quint32 crdButtons = Buttons == 6 ? 4 : Buttons == 9 ? 1 : Buttons == 14 ? 3 : Buttons == 24 ? 5 : 0;
    quint32 crdIcon = 64;
    if (Icon == 84 || Icon == 107)
        crdIcon = 48;
    else if (Icon == 98 || Icon == 105)
        crdIcon = 16;
    else if (Icon == 99 || Icon == 104)
        crdIcon = 32;
    return crdButtons + crdIcon;
}

qint32 TVistaFuncs::TaskDialog(QWidget* AHandle, QString ATitle, QString ADescription, QString AContent,
                               qint32 Icon, qint32 Buttons)
{
    if (!IsWindowsVista())
        return qint32(GlobalBase().EnMsgBox(AContent, ATitle, MessageBoxStyleFor(Buttons, Icon)));
    // Over-long title and heading are handed over empty; the content is shown whole.
    if (ATitle.size() > kTaskDialogTextMax)
        ATitle.clear();
    if (ADescription.size() > kTaskDialogTextMax)
        ADescription.clear();
    const int intPressed = GlobalBase().Presenter().TaskDialog(AHandle, ATitle, ADescription, AContent, Icon, Buttons);
    // Codes 2, 4, 6 and 7 pass through unchanged and 8 becomes 3. Any other code, including an
    // unknown one, becomes 1.
    switch (intPressed) {
    case 2:
    case 4:
    case 6:
    case 7:
        return intPressed;
    case 8:
        return 3;
    default:
        return 1;
    }
}
