// Hourvane's settings, where its per-user files live, the settings file
// config.dat, and the switch of the visual style.
#pragma once

#include "untVantaFile.h"

#include <QString>
#include <QStringList>

#include <memory>

class TConfig {
public:
    TConfig();
    ~TConfig();

    // Computes the folder and file paths once the application title is set.
    void InitVarsAfterConstruction();
    bool Load();
    bool LoadFrom(QString strFile);
    bool Save();
    // Remembers the active visual style as the one used when styling is on.
    void SetDefThemeName();
    void UseCustomTheme(bool fValue);

    QString ConfigFile() const { return strConfigFile; }
    QString ConfigFolder() const { return strConfigFolder; }
    QString LogFile() const { return strLogFile; }
    QString DefThemeName() const { return strDefThemeName; }
    QString AbsConfigFile() const;

    bool fShowVersion = true;
    bool fAlwaysOnTop = true;
    bool fAutoCheckUpdates = true;
    bool fMakeBackupCopy = true;
    bool fCheckDBIntegrity = true;
    bool fUseThemes = true;
    bool fConfirmExit = true;
    QString strPathNotepad;

private:
    bool ReadConfigFile(const QString& strFile);
    bool WriteConfigFile(const QString& strFile);
    // The whole text of the file from the current settings.
    QString ConfigText();

    QString strConfigFile;
    QString strConfigFolder;
    QString strLogFile;
    QString strDefThemeName;
    std::unique_ptr<TVantaFiles> objVantaFile;
    QStringList vetConfigSections;
    QStringList vetConfigParameters;
};
