/*
 * Builds the main window: names it, creates its controls, then sets their texts.
 */
#include "frmMain.h"

#include "untGlobal.h"

TFormMain::TFormMain(QWidget* pParent)
    : QMainWindow(pParent)
{
    setObjectName(QStringLiteral("frmMain"));
    CreateControls();
    SetCaptions();
}

TFormMain::~TFormMain() = default;
