#include "HourvaneStartup.h"

#include "MainIcons.h"
#include "StyleManager.h"
#include "frmAuthor.h"
#include "frmBug.h"
#include "frmMain.h"
#include "frmOptions.h"
#include "untConfig.h"
#include "untGlobal.h"

#include "platform/InstanceLock.h"

#include <QApplication>

#include <memory>

AlreadyRunningBox AlreadyRunningMessage(const QString& strProgramFile)
{
    const QString strName = objGlobal->ExtractFileNameOnly(strProgramFile, false);
    return {strName + QStringLiteral(" has already started.\r\nYou cannot start a second instance of it."),
            strName + QStringLiteral(" is running")};
}

int RunHourvane(QApplication& app, TServices services)
{
    // The windows outlive the global object: they are destroyed when this
    // function returns, after the global object has been freed.
    std::unique_ptr<TFormMain> frmMain;
    std::unique_ptr<TFormAuthor> frmAuthor;
    std::unique_ptr<TFormOptions> frmOptions;
    std::unique_ptr<TFormBug> frmBug;

    // Every window and box, with or without a parent, shows the program's icon.
    QApplication::setWindowIcon(mainicons::AppIcon());
    objGlobal = nullptr;
    objGlobal = new TGlobal(std::move(services));
    try {
        const QString strProgram = objGlobal->Folders().ProgramFile();
        platform::InstanceLock lock;
        const auto outcome = lock.Acquire(objGlobal->ReplaceBackSlashes(strProgram, QStringLiteral("/")));
        if (outcome == platform::InstanceLock::Outcome::AlreadyRunning) {
            // The running copy's main window may be kept on top: the box must be seen above it.
            objGlobal->fWindowsOnTop = true;
            const AlreadyRunningBox box = AlreadyRunningMessage(strProgram);
            objGlobal->EnMsgBox(box.strText, box.strTitle, mb::Information);
        } else {
            TStyleManager::TrySetStyle(TStyleManager::kDarkStyle);
            QApplication::setApplicationName(QStringLiteral("Hourvane"));
            // The program lives in the notification area: hiding its window does not end it.
            app.setQuitOnLastWindowClosed(false);
            objGlobal->objAppConfig->InitVarsAfterConstruction();
            // A lock that cannot be made for another reason does not stop the program.
            if (outcome == platform::InstanceLock::Outcome::Failed)
                objGlobal->LogToFile(QStringLiteral("[!] Single-instance lock not available, started anyway: ") +
                                     lock.FailureReason() + QStringLiteral(" [!]"));

            frmMain = std::make_unique<TFormMain>();
            // The dialogs belong to the main window, so they stack above it
            // also while it is kept on top; declared after it, they are freed first.
            frmAuthor = std::make_unique<TFormAuthor>(frmMain.get());
            frmOptions = std::make_unique<TFormOptions>(frmMain.get());
            frmBug = std::make_unique<TFormBug>(frmMain.get());
            frmMain->SetDialogs(frmAuthor.get(), frmOptions.get(), frmBug.get());
            // Without a notification area the window is the only way to reach the program.
            if (!objGlobal->TrayAvailable())
                frmMain->show();
            app.exec();
            lock.Release();
        }
    } catch (const std::exception& e) {
        Q_UNUSED(e);
    }
    delete objGlobal;
    objGlobal = nullptr;
    return 0;
}
