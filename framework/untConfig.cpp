/*
 * Holds the application's settings flags and the paths of its per-user files. The constructor only
 * fills the section and parameter name lists and the default theme name, guarded through
 * GlobalBase. InitVarsAfterConstruction must come later, once objGlobal, its objSysPaths and the
 * application title exist, because it derives the configuration folder from them, creates it when
 * missing, and builds the paths of the configuration file, the log and the text editor.
 */
#include "untConfig.h"

#include "untGlobal.h"
#include "untSpecialPaths.h"

#include "platform/Paths.h"

#include <QFileInfo>

TConfig::TConfig()
{
    // Built inside the global object's constructor: objGlobal is not set yet.
    GlobalBase().Guarded(
        [] { return QStringLiteral("durante l'inizializzazione del file di configurazione applicazione"); }, [] {},
        [&] {
            vetConfigSections = {QStringLiteral(">General"), QStringLiteral(">Exclusions"), QStringLiteral(">Paths"),
                                 QStringLiteral(">GraphicUserInterface"), QStringLiteral(">Confirmations")};
            vetConfigParameters = {QStringLiteral("ShowVersion"),    QStringLiteral("CheckUpdatesOnStartup"),
                                   QStringLiteral("MakeBackupCopy"), QStringLiteral("ConfirmExit"),
                                   QStringLiteral("AlwaysOnTop"),    QStringLiteral("UseSkinnedGUI"),
                                   QStringLiteral("PathNotepad"),    QStringLiteral("CheckDBIntegrity")};
            strDefThemeName = QStringLiteral("Windows");
        });
}

void TConfig::InitVarsAfterConstruction()
{
    // An exception here is reported, and every path not yet assigned stays empty.
    objGlobal->Guarded(
        [] {
            return QStringLiteral(
                "durante l'inizializzazioni delle variabili di configurazione dopo la creazione dell'oggetto");
        },
        [] {},
        [&] {
            const QChar sep = platform::kPathSep;
            // With application data folder D and title T, the folder is D, the separator, then T.
            strConfigFolder = objGlobal->objSysPaths->PathApplicationData() + sep + objGlobal->AppTitle();
            // Created only when missing; fOwnerOnly is left at false, so the default mode applies.
            if (!QFileInfo(strConfigFolder).isDir())
                objGlobal->MakeTreeFolder(strConfigFolder);
            strConfigFile = strConfigFolder + sep + QStringLiteral("config.dat");
            strLogFile = strConfigFolder + sep + QStringLiteral("HVN_AppMessage.log");
            // The text editor is looked for directly in the Windows folder under its default name.
            strPathNotepad = objGlobal->objSysPaths->PathWindows() + sep + platform::kDefaultTextEditorName;
        });
}
