/*
 * Installs a fresh TGlobal as objGlobal for the life of a ScopedGlobal, filled with recording and
 * fixed doubles or with the caller's Options, and puts the previous global back on destruction.
 * The other functions handle files for tests: settings under HOME, the message log, and reading or
 * writing a whole file.
 */
#include "ScopedGlobal.h"

#include "untConfig.h"

#include <QDir>
#include <QFile>

namespace testing_support {

platform::LocaleFormats TestFormats()
{
    return platform::LocaleFormats::Fixed(QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm:ss"));
}

ScopedGlobal::ScopedGlobal()
    : ScopedGlobal(Options{})
{
}

ScopedGlobal::ScopedGlobal(Options options)
    : ScopedGlobal(std::move(options), std::make_unique<RecordingPresenter>(), std::make_unique<FixedClock>())
{
}

// presenter and clock bind to the objects before their unique_ptrs move into services; TGlobal
// then owns them, so the references stay valid until the destructor deletes it.
ScopedGlobal::ScopedGlobal(Options options, std::unique_ptr<RecordingPresenter> pPresenter,
                           std::unique_ptr<FixedClock> pClock)
    : presenter(*pPresenter), clock(*pClock)
{
    TServices services;
    services.presenter = std::move(pPresenter);
    services.clock = std::move(pClock);
    services.folders = options.folders ? std::move(options.folders) : platform::CreateSystemFolders();
    services.registry = options.registry ? std::move(options.registry) : platform::CreateRegistry();
    services.formats = TestFormats();
    // The forwarding doubles pass their calls to this scope's own recorders, which tests inspect
    // afterwards.
    services.fileDialogs = std::make_unique<ForwardingFileDialogs>(fileDialogs);
    services.urlOpener =
        options.urlOpener ? std::move(options.urlOpener) : std::make_unique<ForwardingUrlOpener>(urlOpener);
    services.launcher = std::make_unique<ForwardingLauncher>(launcher);
    services.foregroundProbe = std::move(options.probe);
    services.sessionEvents = std::move(options.sessions);
    services.programIcons = std::move(options.programIcons);
    // Long loops pump through a counter, not the real event loop.
    services.fnPump = [this] {
        ++intPumped;
        if (fnOnPump)
            fnOnPump();
    };
    services.fnTrayAvailable = [this] { return fTrayAvailable; };
    m_pPrevious = objGlobal;
    m_pGlobal = new TGlobal(std::move(services));
    // Set before the settings paths are computed, since that step reaches the global through
    // objGlobal.
    objGlobal = m_pGlobal;
    if (options.fInitConfigPaths)
        objGlobal->objAppConfig->InitVarsAfterConstruction();
}

ScopedGlobal::~ScopedGlobal()
{
    // Restores the global that was current at construction, so nested scopes must be destroyed
    // innermost first.
    delete m_pGlobal;
    objGlobal = m_pPrevious;
}

ScopedGlobal::Options ProgramFileAt(const QString& strProgram, bool fInitConfigPaths)
{
    auto folders = std::make_unique<FakeFolders>();
    folders->strProgramFile = strProgram;
    folders->shell[platform::csidl::AppData] = QDir::homePath() + QStringLiteral("/.config");
    ScopedGlobal::Options options;
    options.folders = std::move(folders);
    options.fInitConfigPaths = fInitConfigPaths;
    return options;
}

QStringList MessageLogEntries()
{
    QStringList entries;
    const QString strLog = QString::fromUtf8(ReadBytes(objGlobal->objAppConfig->LogFile()));
    // Entries are CRLF-terminated lines; each keeps the text after the first separator, dropping
    // the prefix.
    for (const QString& strLine : strLog.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        entries << strLine.section(QStringLiteral("        >        "), 1);
    return entries;
}

void WriteBytes(const QString& strFile, const QByteArray& bytes)
{
    QFile file(strFile);
    // A failing ASSERT returns from WriteBytes only; the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << strFile.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void QuietGlobalTest::TearDown()
{
    if (fNoBoxes) {
        EXPECT_TRUE(g.presenter.boxes.isEmpty()) << g.presenter.boxes.value(0).strText.toStdString();
    }
}

QByteArray ReadBytes(const QString& strFile)
{
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void WriteQuietSettings(const QByteArray& extra)
{
    const QString strFolder = QDir::homePath() + QStringLiteral("/.config/Hourvane");
    QDir().mkpath(strFolder);
    WriteBytes(strFolder + QStringLiteral("/config.dat"),
               ">General\r\nCheckUpdatesOnStartup = False\r\n" + extra + "<\r\n");
}

} // namespace testing_support
