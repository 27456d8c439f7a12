// The folders of the system and of the user, computed anew at every read.
#pragma once

#include <QString>

class TSpecialPaths {
public:
    TSpecialPaths() = default;

    QString PathThisApp() const;
    QString PathCommon() const;
    QString PathPrograms() const;
    QString PathSystem() const;
    QString PathWindows() const;
    QString PathCookies() const;
    QString PathDesktop() const;
    QString PathAllUsersDekstop() const;
    QString PathDocuments() const;
    QString PathFavorites() const;
    QString PathAllUsersFavorites() const;
    QString PathStartup() const;
    QString PathAllUsersStartup() const;
    QString PathSendTo() const;
    QString PathStartMenu() const;
    QString PathAllUsersStartMenu() const;
    QString PathFonts() const;
    QString PathApplicationData() const;
    QString PathProgramsMenu() const;
    QString PathAllUsersProgsMenu() const;
    QString PathPrinters() const;
    QString PathWebCache() const;
    QString PathTemplates() const;
    QString PathTemp() const;

private:
    QString GetShellFolder(int intCsidl) const;
    // A shell folder without its final separators.
    QString ShellFolderNoFinalSep(int intCsidl) const;
};
