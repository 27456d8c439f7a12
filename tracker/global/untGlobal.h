// Hourvane's global object: the shared base plus the message log, the
// settings and the user's folders.
#pragma once

#include "untGlobalBase.h"

#include <memory>

class TConfig;

class TGlobal : public TGlobalBase {
public:
    // Builds the owned objects in order; a failing step is reported and ends the building.
    explicit TGlobal(TServices services);
    ~TGlobal() override;

    std::unique_ptr<TConfig> objAppConfig;

    void MsgErrHandler(QString strCaller, QString strErrDescr, quint32 crdStyle, QString strMsgBefore,
                       QString strMsgAfter, QString strMainMsg) override;
    void LogNote(const QString& strLine) override { LogToFile(strLine); }

    // --- message log and version ---
    void LogToFile(QString strTextToLog, QString fnFile = QString());
    QString GetAppVersion(bool fShort);

    // --- folders ---
    QString GetWindowsPath();
    QString GetSystemPath();
    QString GetSpecialFolder(qint32 intFolderID);
    QString GetUserDocsPath();
    QString GetDesktopPath();
    QString GetProgramsPath();
    QString GetCommFilesPath();

    // --- starting other programs ---
    void RunUpdater(bool fSilent);
    bool ExecuteProcessWaiting(QString FileName, QString Params);
    void ViewTxtFileWith(QString fnTxtEditorApp, QString fnTxtFile);
    QString GetCurrUserName();

private:
    // The version texts of the program file, read on first use.
    bool m_fVersionRead = false;
    QString m_strShortVersion;
    QString m_strLongVersion;
};

// The one global object of Hourvane.
extern TGlobal* objGlobal;
