// Display helpers: the desktop generation test and the task dialog.
#pragma once

#include "platform/UserInfo.h"

#include <QString>

class QWidget;

class TVistaFuncs {
public:
    explicit TVistaFuncs(int intOsMajorVersion = platform::OsMajorVersion());

    bool CheckOSVerForFonts = true;

    bool IsWindowsVista() const;
    // A task dialog; where the desktop has none, an equivalent message box.
    qint32 TaskDialog(QWidget* AHandle, QString ATitle, QString ADescription, QString AContent, qint32 Icon,
                      qint32 Buttons);
    // The message-box style that stands for a task dialog's buttons and icon.
    static quint32 MessageBoxStyleFor(qint32 Buttons, qint32 Icon);

private:
    int m_intOsMajorVersion;
};
