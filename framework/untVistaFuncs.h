// Display helpers: the desktop generation test, fonts, glass and the task dialog.
#pragma once

#include "platform/UserInfo.h"

#include <QString>

class QFont;
class QRect;
class QWidget;

class TVistaFuncs {
public:
    explicit TVistaFuncs(int intOsMajorVersion = platform::OsMajorVersion());

    // When False, the two font operations act on every desktop generation.
    bool CheckOSVerForFonts = true;

    bool IsWindowsVista() const;
    void SetVistaFonts(QWidget* AForm);
    void SetVistaContentFonts(QFont& AFont);
    // Gives the font the desktop's own font (standing for the icon-title font); returns its name.
    QString SetDesktopIconFonts(QFont& AFont);
    void SetupGlass(QWidget* objForm, QWidget* pnlPanel);
    void SetVistaTreeView(QWidget* AHandle);
    // A task dialog; where the desktop has none, an equivalent message box.
    qint32 TaskDialog(QWidget* AHandle, QString ATitle, QString ADescription, QString AContent, qint32 Icon,
                      qint32 Buttons);
    // The message-box style that stands for a task dialog's buttons and icon.
    static quint32 MessageBoxStyleFor(qint32 Buttons, qint32 Icon);

private:
    void SetDefaultGuiFont(QFont& AFont);
    bool IsCompositionEnabled() const;
    void ExtendGlassFrame(QWidget* pWindow, const QRect& margins);
    // Raises the font by intPoints and names it strName, under the Vista rule.
    void SetNewerFont(QFont& AFont, const QString& strName, int intPoints);

    int m_intOsMajorVersion;
};
