#include "untVistaFuncs.h"

#include "untGlobalBase.h"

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
    return m_intOsMajorVersion > 5;
}

quint32 TVistaFuncs::MessageBoxStyleFor(qint32 Buttons, qint32 Icon)
{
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
