// Starting other programs: the updater and the text editor.
#include "untGlobal.h"

#include "untConfig.h"
#include "untSpecialPaths.h"

#include "platform/Paths.h"
#include "platform/UserInfo.h"

void TGlobal::RunUpdater(bool fSilent)
{
    // Guarded gets a text naming the action, a fallback that does nothing, and the body below.
    Guarded([] { return QStringLiteral("starting on-line update process"); }, [] {},
            [&] {
                const QChar sep = platform::kPathSep;
                // The path is the app folder, then Updater, then the updater's file name with the
                // platform's executable suffix, all joined by the platform separator.
                const QString strPath = RemoveFinalBackSlashes(objSysPaths->PathThisApp()) + sep +
                                        QStringLiteral("Updater") + sep + QStringLiteral("VantaUpdater_ENG") +
                                        platform::kExeSuffix;
                // Both modes pass /nochkmods; only a silent run adds /silentchk.
                const QString strArgs = fSilent ? QStringLiteral("/silentchk /nochkmods") : QStringLiteral("/nochkmods");
                if (FileExists(strPath, true)) {
                    LogToFile(QStringLiteral("On-line updates check executed"));
                    // The updater's windows must be seen above our main window
                    // kept on top; its command line stays as it is.
                    platform::EnvironmentAdditions env;
                    // Without a loaded configuration the updater starts with no added variable.
                    if (objAppConfig && objAppConfig->fAlwaysOnTop)
                        env.append({QString::fromLatin1(kStarterOnTopVariable), QStringLiteral("1")});
                    ExecuteProcessWith(strPath, strArgs, 1, env);
                } else {
                    EnMsgBox(QStringLiteral("On-line update module ") + strPath + QStringLiteral(" not found."),
                             AppTitle(), mb::Error);
                }
            });
}

bool TGlobal::ExecuteProcessWaiting(QString FileName, QString Params)
{
    return Guarded([&] { return QStringLiteral("executing external application") + FileName; }, [] { return false; },
                   [&] {
                       // A missing program gives false without any attempt to start it.
                       if (!FileExists(FileName, true))
                           return false;
                       const QString strArgs = txt::Trim(Params);
                       // Parameters are trimmed; with none left the file name goes alone and
                       // unquoted, otherwise its quoted form, one space and the parameters.
                       const QString strCommandLine =
                           strArgs.isEmpty() ? FileName : txt::Quoted(FileName) + u' ' + strArgs;
                       // Only whether the process started is returned, not how it ended.
                       return Launcher().StartAndWait(strCommandLine).fStarted;
                   });
}

void TGlobal::ViewTxtFileWith(QString fnTxtEditorApp, QString fnTxtFile)
{
    // The guard's description captures this copy by reference, so after a fallback it names the
    // editor actually run.
    QString strEditor = fnTxtEditorApp;
    Guarded([&] { return QStringLiteral("running text editor ") + strEditor; }, [] {},
            [&] {
                // The default editor in the GetWindowsPath folder is run without an existence
                // check.
                if (!FileExists(strEditor, true))
                    strEditor = RemoveFinalBackSlashes(GetWindowsPath()) + platform::kPathSep +
                                platform::kDefaultTextEditorName;
                ExecuteProcess(strEditor, fnTxtFile, 1);
            });
}

QString TGlobal::GetCurrUserName()
{
    // The name must fit the 100 characters the system allows for it.
    const auto name = platform::CurrentUserName();
    // An absent, empty or over-long name all give the same placeholder.
    if (!name || name->isEmpty() || name->size() > 100)
        return QStringLiteral("[not found]");
    return *name;
}
