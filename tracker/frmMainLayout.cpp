// The main window's controls and their texts.
#include "frmMain.h"

void TFormMain::CreateControls()
{
}

void TFormMain::SetCaptions()
{
}
