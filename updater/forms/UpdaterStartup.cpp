#include "UpdaterStartup.h"

#include "UpdaterIcons.h"
#include "frmMain.h"
#include "frmPreview.h"
#include "untGlobal.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>

namespace vu {

TItalianQtTexts::TItalianQtTexts()
{
    if (m_translator.load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_fInstalled = QCoreApplication::installTranslator(&m_translator);
}

TItalianQtTexts::~TItalianQtTexts()
{
    if (m_fInstalled)
        QCoreApplication::removeTranslator(&m_translator);
}

std::unique_ptr<QWidget> CreatePreviewWindow(TFormMain& frmMain)
{
    Q_UNUSED(frmMain);
    // Its own top-level window, hidden until a caller shows a picture in it.
    return std::make_unique<TFormPreview>();
}

int RunVantaUpdater(QApplication& app, TServices services, const QStringList& slArguments,
                    const TMainWindowFactory& fnCreateMain)
{
    const TItalianQtTexts qtTexts;
    // A box closed before the loop runs, or the main window hidden, must not
    // end a loop that has not started yet: the program ends itself.
    app.setQuitOnLastWindowClosed(false);
    // Every window and box, with or without a parent, shows the product's picture.
    QApplication::setWindowIcon(QIcon(icons::ProductPicture()));

    // Set when the window closes during an update sequence; it outlives the window.
    bool fExitAfterUpdate = false;
    // The windows outlive the global object: they are destroyed when this
    // function returns, after the global object has been freed.
    std::unique_ptr<TFormMain> frmMain;
    std::unique_ptr<QWidget> frmPreview;

    objGlobal = nullptr;
    objGlobal = new TGlobal(std::move(services));
    // Started by Hourvane while its main window is kept on top: our window and
    // boxes, those of a silent check too, stay on top so that they are seen.
    objGlobal->fWindowsOnTop = qEnvironmentVariable(kStarterOnTopVariable) == QLatin1String("1");
    try {
        objGlobal->objPLX->InitVarsAfterConstruction();
        objGlobal->objAppConfig->InitVarsAfterConstruction();
        objGlobal->objCurrProject->InitVarsAfterConstruction();
        QApplication::setApplicationName(kUpdaterTitle);

        frmMain = fnCreateMain ? fnCreateMain(slArguments) : std::make_unique<TFormMain>(slArguments);
        // Quitting would end every nested event loop at once, and with them the
        // downloads and installers of an update sequence that goes on after
        // the window closed: the sequence's waits end, and the program only
        // when the sequence has returned.
        TFormMain* pMain = frmMain.get();
        QObject::connect(pMain, &TFormMain::FormClosed, pMain, [pMain, &fExitAfterUpdate] {
            if (pMain->fUpdating) {
                fExitAfterUpdate = true;
                objGlobal->EndingApplication();
            } else {
                QCoreApplication::exit(0);
            }
        });
        QObject::connect(pMain, &TFormMain::UpdateSequenceEnded, pMain, [&fExitAfterUpdate] {
            if (fExitAfterUpdate)
                QCoreApplication::exit(0);
        });
        frmPreview = CreatePreviewWindow(*frmMain);
        TGlobalBase::KeepOnTopIfAsked(frmMain.get());
        TGlobalBase::KeepOnTopIfAsked(frmPreview.get());

        const bool fLoaded = frmMain->LoadCommandFile();
        if (fLoaded && !frmMain->fSilentChk) {
            frmMain->show();
            app.exec();
        } else {
            frmMain->hide();
        }
    } catch (const std::exception& e) {
        objGlobal->ReportError(QStringLiteral("durante l'avvio di ") + kUpdaterTitle, ExceptionText(e));
    }
    delete objGlobal;
    objGlobal = nullptr;
    return 0;
}

} // namespace vu
