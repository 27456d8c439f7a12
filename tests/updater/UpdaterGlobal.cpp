/*
 * Installs a test-built vu::TGlobal as vu::objGlobal for the life of a ScopedGlobal and puts the
 * previous pointer back on destruction. Its services get a recording presenter and a fixed clock
 * that the test reads through references, fixed date, time and separator formats, forwarders to
 * the test's file dialogs, URL opener and launcher, and the folders, registry, downloader,
 * connectivity and elevator the Options bring. PrivateFolders and ProgramFileAt build Options
 * whose folders all lie under the home folder. QuietGlobalTest fails at teardown if a box or task
 * was recorded while fNoBoxes is set.
 */
#include "UpdaterGlobal.h"

#include <QCoreApplication>
#include <QDir>

namespace vu_testing {

using testing_support::FixedClock;
using testing_support::RecordingPresenter;

platform::LocaleFormats ItalianFormats()
{
    return platform::LocaleFormats::Fixed(QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm:ss"),
                                          QStringLiteral("."), QStringLiteral(","));
}

ScopedGlobal::ScopedGlobal()
    : ScopedGlobal(Options{})
{
}

ScopedGlobal::ScopedGlobal(Options options)
    : ScopedGlobal(std::move(options), std::make_unique<RecordingPresenter>(), std::make_unique<FixedClock>())
{
}

// presenter and clock bind to the heap objects before their owning pointers move into the
// services, so the references stay valid as long as the new global owns them.
ScopedGlobal::ScopedGlobal(Options options, std::unique_ptr<RecordingPresenter> pPresenter,
                           std::unique_ptr<FixedClock> pClock)
    : presenter(*pPresenter), clock(*pClock)
{
    // The test main puts the name back after each test.
    QCoreApplication::setApplicationName(kAppTitle);
    TServices services;
    services.presenter = std::move(pPresenter);
    services.clock = std::move(pClock);
    // Folders and registry fall back to the platform's own only when the Options leave them null.
    services.folders = options.folders ? std::move(options.folders) : platform::CreateSystemFolders();
    services.registry = options.registry ? std::move(options.registry) : platform::CreateRegistry();
    services.formats = ItalianFormats();
    services.fileDialogs = std::make_unique<testing_support::ForwardingFileDialogs>(fileDialogs);
    services.urlOpener = std::make_unique<testing_support::ForwardingUrlOpener>(urlOpener);
    services.launcher = std::make_unique<testing_support::ForwardingLauncher>(launcher);
    services.downloader = std::move(options.downloader);
    services.connectivity = std::move(options.connectivity);
    services.elevator = std::move(options.elevator);
    // Long loops pump through a counter, not the real event loop.
    services.fnPump = [this] {
        ++intPumped;
        if (fnOnPump)
            fnOnPump();
    };
    // The previous global is saved before the new one takes its place and restored after the new
    // one is deleted, so nested ScopedGlobals unwind in order.
    m_pPrevious = vu::objGlobal;
    m_pGlobal = new vu::TGlobal(std::move(services));
    vu::objGlobal = m_pGlobal;
    if (options.fInitVars) {
        m_pGlobal->objPLX->InitVarsAfterConstruction();
        m_pGlobal->objAppConfig->InitVarsAfterConstruction();
        m_pGlobal->objCurrProject->InitVarsAfterConstruction();
    }
}

ScopedGlobal::~ScopedGlobal()
{
    delete m_pGlobal;
    vu::objGlobal = m_pPrevious;
}

std::unique_ptr<testing_support::FakeFolders> PrivateFolders(const QString& strProgram)
{
    const QString strHome = QDir::homePath();
    auto folders = std::make_unique<testing_support::FakeFolders>();
    folders->strProgramFile = strProgram;
    folders->shell[platform::csidl::AppData] = strHome + QStringLiteral("/.config");
    folders->shell[platform::csidl::Personal] = strHome + QStringLiteral("/Documents");
    folders->strTemp = strHome + QStringLiteral("/tmp");
    folders->strWindows = strHome + QStringLiteral("/win");
    folders->strSystem = strHome + QStringLiteral("/win/system");
    folders->strHome = strHome;
    return folders;
}

ScopedGlobal::Options ProgramFileAt(const QString& strProgram, bool fInitVars)
{
    ScopedGlobal::Options options;
    options.folders = PrivateFolders(strProgram);
    options.fInitVars = fInitVars;
    return options;
}

void QuietGlobalTest::TearDown()
{
    if (fNoBoxes) {
        // value(0) yields an empty entry when the list is empty, so the message shows the first
        // box's text only on failure.
        EXPECT_TRUE(g.presenter.boxes.isEmpty()) << g.presenter.boxes.value(0).strText.toStdString();
        EXPECT_TRUE(g.presenter.tasks.isEmpty()) << g.presenter.tasks.value(0).strContent.toStdString();
    }
}

} // namespace vu_testing
