/*
 * Writes the program and module files the updater window reads, each a PE image carrying version
 * strings, into the home folder's app/Updater path beside the command file, and supplies a window
 * subclass whose network, compare, install and silent-check steps are scripted. Each overridden
 * step appends a tag to slCalls and then returns what its function member gives, so a test sets
 * those members, drives the window and reads back the order of calls. MainWindowTest builds one
 * window at construction, and MakeWindow replaces it with one made from other arguments.
 */
#include "MainWindowFixture.h"

#include "PeWriter.h"
#include "verblock/VersionBlockWriter.h"

#include "untCommandFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vu_testing {

namespace {

QByteArray PeWithVersions(const QString& strFileVersion, const QString& strProductVersion)
{
    verblock::VersionBlockSpec spec;
    spec.wLanguage = 0x0410;
    spec.wCodePage = 0x04E4;
    spec.slStrings = {{QStringLiteral("FileVersion"), strFileVersion}};
    if (!strProductVersion.isEmpty())
        spec.slStrings.append({QStringLiteral("ProductVersion"), strProductVersion});
    return testing_support::WritePeWithVersion(verblock::WriteVersionBlock(spec)).bytes;
}

void WriteFile(const QString& strPath, const QByteArray& bytes)
{
    // The parent folders are made first so a path deep under the home folder can be written on a
    // fresh tree; the ASSERTs below leave only this helper on failure, not the calling test.
    QDir().mkpath(QFileInfo(strPath).path());
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << strPath.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

QString UpdaterFolder()
{
    return QDir::homePath() + QStringLiteral("/app/Updater");
}

QString UpdaterProgramPath()
{
    return UpdaterFolder() + QStringLiteral("/VantaUpdater_ENG");
}

QString WriteUpdaterProgram()
{
    WriteFile(UpdaterProgramPath(), PeWithVersions(QStringLiteral("1.2.3.45"), QStringLiteral("1.2")));
    return UpdaterProgramPath();
}

QString WriteModuleFile(const QString& strPath, const QString& strFileVersion)
{
    WriteFile(strPath, PeWithVersions(strFileVersion, QString()));
    return strPath;
}

void WriteCommandFileBytes(const QByteArray& bytes)
{
    WriteFile(vu::CommandFilePath(UpdaterFolder()), bytes);
}

TScriptedFormMain::TScriptedFormMain(QStringList slArguments)
    : vu::TFormMain(std::move(slArguments))
{
}

bool TScriptedFormMain::IsInternetConnected()
{
    slCalls << QStringLiteral("connected");
    return fnConnected();
}

bool TScriptedFormMain::DownloadWithStatus(const QString& strUrl)
{
    slCalls << QStringLiteral("download ") + strUrl;
    return fnDownload(strUrl);
}

bool TScriptedFormMain::CompareModuleVersions()
{
    slCalls << QStringLiteral("compare");
    return fnCompare();
}

void TScriptedFormMain::DownloadAndInstall()
{
    slCalls << QStringLiteral("install");
    fnDownloadAndInstall();
}

bool TScriptedFormMain::RunSilentCheck()
{
    slCalls << QStringLiteral("silent");
    return fnSilentCheck();
}

void TScriptedFormMain::showEvent(QShowEvent* pEvent)
{
    vu::TFormMain::showEvent(pEvent);
    fnOnShow();
}

MainWindowTest::MainWindowTest()
{
    MakeWindow({QStringLiteral("VantaUpdater_ENG")});
}

void MainWindowTest::MakeWindow(const QStringList& slArguments)
{
    // The old window is destroyed before the new one is constructed, so two windows never exist at
    // once.
    frm.reset();
    frm = std::make_unique<TScriptedFormMain>(slArguments);
}

} // namespace vu_testing
