/*
 * Sets up an updater global object for one test and takes it down again. ScopedGlobal fills a
 * TServices bundle with recording, fixed or forwarding fakes plus any services the Options supply,
 * then installs the new vu::TGlobal in place of vu::objGlobal. Its destructor puts the previous
 * object back. The Options builders pick either folders under the user's home or a Windows-like
 * folder and registry layout. RecordingElevator and QuietGlobalTest hold the shared fake behaviour
 * for elevation and for tests that must show no messages.
 */
#include "UpdaterGlobal.h"

#include <QCoreApplication>
#include <QDir>
#include <QPair>

#include "platform/Error.h"
#include "platform/Paths.h"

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

// presenter and clock are bound to the objects before the unique_ptrs are moved into services; the
// references stay valid until the destructor deletes the global that owns them.
ScopedGlobal::ScopedGlobal(Options options, std::unique_ptr<RecordingPresenter> pPresenter,
                           std::unique_ptr<FixedClock> pClock)
    : presenter(*pPresenter), clock(*pClock)
{
    // The test main puts the name back after each test.
    QCoreApplication::setApplicationName(kAppTitle);
    TServices services;
    services.presenter = std::move(pPresenter);
    services.clock = std::move(pClock);
    // Folders and registry fall back to the real system ones when the options supply none;
    // downloader, connectivity and elevator are passed on as given, possibly empty.
    services.folders = options.folders ? std::move(options.folders) : platform::CreateSystemFolders();
    services.registry = options.registry ? std::move(options.registry) : platform::CreateRegistry();
    services.formats = ItalianFormats();
    // The forwarding fakes point at this object's own fileDialogs, urlOpener and launcher, so
    // tests script those members directly.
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
    // The previous global is kept, not owned, so scopes can nest and the outer one is restored
    // intact.
    m_pPrevious = vu::objGlobal;
    m_pGlobal = new vu::TGlobal(std::move(services));
    vu::objGlobal = m_pGlobal;
    // These run only after vu::objGlobal points at the new object, so anything they reach through
    // the global sees this instance.
    if (options.fInitVars) {
        m_pGlobal->objPLX->InitVarsAfterConstruction();
        m_pGlobal->objAppConfig->InitVarsAfterConstruction();
        m_pGlobal->objCurrProject->InitVarsAfterConstruction();
    }
}

ScopedGlobal::~ScopedGlobal()
{
    // Deleting first and restoring after means the deleted object is never reachable through
    // vu::objGlobal once this scope ends.
    delete m_pGlobal;
    vu::objGlobal = m_pPrevious;
}

// Every folder lies under the real home path, with only the program file set by the caller.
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

QString WinPath(const QString& strWindowsPath)
{
    // Copies the text first, since replace works in place; each backslash becomes
    // platform::kPathSep.
    return QString(strWindowsPath).replace(u'\\', platform::kPathSep);
}

ScopedGlobal::Options WindowsStyleFolders()
{
    namespace csidl = platform::csidl;
    auto folders = std::make_unique<testing_support::FakeFolders>();
    folders->strProgramFile = WinPath(QStringLiteral("C:\\Program Files\\Pellatra\\Updater\\VantaUpdater_ENG"));
    folders->strWindows = WinPath(QStringLiteral("C:\\Windows"));
    folders->strSystem = WinPath(QStringLiteral("C:\\Windows\\System32"));
    folders->strTemp = WinPath(QStringLiteral("C:\\Users\\u\\AppData\\Local\\Temp"));
    folders->strHome = WinPath(QStringLiteral("C:\\Users\\u"));
    const QString strRoaming = QStringLiteral("C:\\Users\\u\\AppData\\Roaming");
    const QString strShell = strRoaming + QStringLiteral("\\Microsoft\\Windows");
    const QString strAll = QStringLiteral("C:\\ProgramData\\Microsoft\\Windows\\Start Menu");
    // The paths keep backslashes here and are converted by WinPath in the loop below.
    const QPair<int, QString> shell[] = {
        {csidl::AppData, strRoaming},
        {csidl::Startup, strShell + QStringLiteral("\\Start Menu\\Programs\\Startup")},
        {csidl::DesktopDirectory, QStringLiteral("C:\\Users\\u\\Desktop")},
        {csidl::Personal, QStringLiteral("C:\\Users\\u\\Documents")},
        {csidl::Templates, strShell + QStringLiteral("\\Templates")},
        {csidl::StartMenu, strShell + QStringLiteral("\\Start Menu")},
        {csidl::Programs, strShell + QStringLiteral("\\Start Menu\\Programs")},
        {csidl::Cookies, strShell + QStringLiteral("\\Cookies")},
        {csidl::Favorites, QStringLiteral("C:\\Users\\u\\Favorites")},
        {csidl::PrintHood, strShell + QStringLiteral("\\Printer Shortcuts")},
        {csidl::SendTo, strShell + QStringLiteral("\\SendTo")},
        {csidl::InternetCache, QStringLiteral("C:\\Users\\u\\AppData\\Local\\Microsoft\\Windows\\INetCache")},
        {csidl::Fonts, QStringLiteral("C:\\Windows\\Fonts")},
        {csidl::CommonStartup, strAll + QStringLiteral("\\Programs\\Startup")},
        {csidl::CommonDesktopDirectory, QStringLiteral("C:\\Users\\Public\\Desktop")},
        {csidl::CommonStartMenu, strAll},
        {csidl::CommonPrograms, strAll + QStringLiteral("\\Programs")},
    };
    for (const auto& [intCsidl, strPath] : shell)
        folders->shell[intCsidl] = WinPath(strPath);

    auto registry = std::make_unique<testing_support::FakeRegistry>();
    const QString strKey = platform::kRegKeyCurrentVersion + u'\\';
    // Registry values are stored under the full key upper-cased.
    registry->values[(strKey + QStringLiteral("ProgramFilesDir")).toUpper()] =
        WinPath(QStringLiteral("C:\\Program Files"));
    registry->values[(strKey + QStringLiteral("CommonFilesDir")).toUpper()] =
        WinPath(QStringLiteral("C:\\Program Files\\Common Files"));

    ScopedGlobal::Options options;
    options.folders = std::move(folders);
    options.registry = std::move(registry);
    options.fInitVars = false;
    return options;
}

// With fRaise set it throws before recording anything. Otherwise it records the call and, only
// when fnWhileAsking is set, wraps that callback in prompt-hook calls of true and then false. It
// returns the preset result.
platform::ElevatedStart RecordingElevator::StartElevated(const QString& strProgram, const QString& strParams,
                                                         bool fWait, const platform::ElevationPromptHook& fnPrompt)
{
    if (fRaise)
        throw platform::Error(QStringLiteral("Elevazione non disponibile"));
    starts.append({strProgram, strParams, fWait});
    if (fnWhileAsking) {
        if (fnPrompt)
            fnPrompt(true);
        fnWhileAsking();
        if (fnPrompt)
            fnPrompt(false);
    }
    return result;
}

void QuietGlobalTest::TearDown()
{
    if (fNoBoxes) {
        // The message shows the first leftover box or task, streamed only when the list is not
        // empty.
        EXPECT_TRUE(g.presenter.boxes.isEmpty()) << g.presenter.boxes.value(0).strText.toStdString();
        EXPECT_TRUE(g.presenter.tasks.isEmpty()) << g.presenter.tasks.value(0).strContent.toStdString();
    }
}

} // namespace vu_testing
