#include "frmMain.h"

#include "untGlobal.h"

TFormMain::TFormMain(QWidget* pParent)
    : QMainWindow(pParent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(objGlobal->AppTitle());
    resize(800, 560);
}
