// Hourvane's settings and where its per-user files live.
#pragma once

#include <QString>
#include <QStringList>

#include <array>

class TConfig {
public:
    TConfig();

    // Computes the folder and file paths once the application title is set.
    void InitVarsAfterConstruction();

    QString ConfigFile() const { return strConfigFile; }
    QString ConfigFolder() const { return strConfigFolder; }
    QString LogFile() const { return strLogFile; }
    QString DefThemeName() const { return strDefThemeName; }

    bool fShowVersion = true;
    bool fAlwaysOnTop = true;
    bool fAutoCheckUpdates = true;
    bool fMakeBackupCopy = true;
    bool fCheckDBIntegrity = true;
    bool fUseThemes = true;
    bool fConfirmExit = true;
    QString strPathNotepad;

private:
    QString strConfigFile;
    QString strConfigFolder;
    QString strLogFile;
    QString strDefThemeName;
    QStringList vetConfigSections;
    std::array<QString, 8> vetConfigParameters;
};
