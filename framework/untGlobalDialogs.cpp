// File dialogs, folder browser, mail and web links and the process list.
#include "untGlobalBase.h"
#include "FileDialogs.h"
#include "untSpecialPaths.h"

#include "platform/Paths.h"
#include "platform/Processes.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QUrl>
#include <QWidget>

namespace {

// The file-name buffer of the Windows dialogs holds this many characters with its NUL.
constexpr qsizetype kFileNameBuffer = 522;

const QString kCrLf = QStringLiteral("\r\n");
const QString kMailLineBreak = QStringLiteral("%0d%0a");

// Everything up to and including the last folder separator; empty without one.
QString FolderPart(const QString& strPath)
{
    qsizetype cut = strPath.size();
    while (cut > 0 && !platform::IsPathBoundary(strPath[cut - 1]))
        --cut;
    return strPath.left(cut);
}

QString InitialFolder(TGlobalBase& g, const QString& strInitPath)
{
    if (g.FileExists(strInitPath, true)) {
        const QString strFolder = FolderPart(strInitPath);
        if (!strFolder.isEmpty() && QFileInfo(strFolder).isDir())
            return strFolder;
        return g.objSysPaths->PathPrograms();
    }
    if (!strInitPath.isEmpty() && QFileInfo(strInitPath).isDir())
        return strInitPath;
    return QString();
}

// A mail body as FormatTextToEMail makes it, with every other character
// percent-encoded so that "&", "#", "?" or "%" cannot cut the address.
QString EncodeMailBody(QString strBody)
{
    strBody.replace(u'"', u'\'');
    QStringList slPieces = strBody.split(kCrLf);
    for (QString& strPiece : slPieces)
        strPiece = QString::fromLatin1(QUrl::toPercentEncoding(strPiece));
    return slPieces.join(kMailLineBreak);
}

} // namespace

namespace dialogs {

// The filter list as the Windows dialogs read it.
QString FilterList(const QString& strFilter)
{
    return TGlobalBase::ReplaceChar(strFilter, u'|', QChar(0)) + QChar(0) + QChar(0);
}

// The description and pattern pairs of a filter list; its first empty entry
// ends it, and a description without a pattern is dropped.
QStringList FilterPairs(const QString& strList)
{
    QStringList slPairs;
    const QStringList slEntries = strList.split(QChar(0));
    for (qsizetype i = 0; i + 1 < slEntries.size(); i += 2) {
        if (slEntries[i].isEmpty() || slEntries[i + 1].isEmpty())
            break;
        slPairs << slEntries[i] << slEntries[i + 1];
    }
    return slPairs;
}

} // namespace dialogs

QString TGlobalBase::ReplaceChar(QString strText, QChar chrOld, QChar chrNew)
{
    return strText.replace(chrOld, chrNew);
}

bool TGlobalBase::OpenSaveFileDialog(QWidget* ParentHandle, QString DefExt, QString Filter, QString InitialDir,
                                     QString Title, QString& FileName, bool IsOpenDialog)
{
    return Guarded([&] { return m_texts.strFileDialog; }, [] { return false; },
                   [&] {
                       IFileDialogs::FileRequest request;
                       request.pParent = ParentHandle;
                       request.fOpen = IsOpenDialog;
                       request.strTitle = Title;
                       request.strInitialDir = InitialDir;
                       request.strDefExt = DefExt;
                       request.strFileName = FileName.left(kFileNameBuffer - 1);
                       request.slFilters = dialogs::FilterPairs(dialogs::FilterList(Filter));
                       std::optional<QString> chosen;
                       {
                           ModalScope modal(*this);
                           chosen = FileDialogs().ChooseFile(request);
                       }
                       if (!chosen)
                           return false;
                       FileName = *chosen;
                       return true;
                   });
}

namespace {

// The open or save dialog as both callers show it; the chosen path, or empty.
QString ChooseFileName(TGlobalBase& g, bool fOpen, const QString& strTitle, const QString& strFilter,
                       const QString& strDefExt, const QString& strInitPath, const QString& strFileName)
{
    QString strName = strFileName;
    if (!g.OpenSaveFileDialog(TGlobalBase::DialogOwner(), strDefExt, strFilter, InitialFolder(g, strInitPath),
                              strTitle, strName, fOpen))
        return QString();
    return strName;
}

} // namespace

QString TGlobalBase::OpenFileDialog(QString strTitle, QString strFilter, QString strDefExt, QString strInitPath,
                                    QString strFileName)
{
    return Guarded([&] { return m_texts.strOpenDialog; }, [] { return QString(); },
                   [&] {
                       const QString strName =
                           ChooseFileName(*this, true, strTitle, strFilter, strDefExt, strInitPath, strFileName);
                       return !strName.isEmpty() && FileExists(strName, true) ? strName : QString();
                   });
}

QString TGlobalBase::SaveFileDialog(QString strTitle, QString strFilter, QString strDefExt, QString strInitPath,
                                    QString strFileName)
{
    return Guarded([&] { return m_texts.strSaveDialog; }, [] { return QString(); },
                   [&] { return ChooseFileName(*this, false, strTitle, strFilter, strDefExt, strInitPath, strFileName); });
}

QString TGlobalBase::FormatTextToEMail(QString strText)
{
    return Guarded([&] { return m_texts.strTextToEMail; }, [&] { return strText; },
                   [&] {
                       QString strResult = strText;
                       strResult.replace(u'"', u'\'');
                       return strResult.replace(kCrLf, kMailLineBreak);
                   });
}

QString TGlobalBase::FormatEMailToText(QString strText)
{
    return Guarded([&] { return m_texts.strEMailToText; }, [&] { return strText; },
                   [&] {
                       QString strResult = strText;
                       return strResult.replace(kMailLineBreak, kCrLf, Qt::CaseInsensitive);
                   });
}

bool TGlobalBase::SendEMail(QString strTo, QString strSubject, QString strBody)
{
    return Guarded([&] { return m_texts.strSendingEMail + txt::Quoted(strTo); }, [] { return false; },
            [&] {
                const QString strAddress = QStringLiteral("mailto:") + strTo + QStringLiteral("?Subject=") +
                                           QString::fromLatin1(QUrl::toPercentEncoding(strSubject)) +
                                           QStringLiteral("&body=") + EncodeMailBody(strBody);
                // No mail program is no error: the caller decides what it means.
                return UrlOpener().Open(strAddress);
            });
}

void TGlobalBase::NavigateUrl(QString strUrl)
{
    Guarded([&] { return m_texts.strOpeningBrowser + txt::Quoted(strUrl); }, [] {},
            [&] { UrlOpener().Open(strUrl); });
}

bool TGlobalBase::BrowseForFolders(QString strTitle, QString& strSelPath)
{
    return Guarded([&] { return m_texts.strBrowseFolders; }, [] { return false; },
                   [&] {
                       std::optional<QString> chosen;
                       {
                           ModalScope modal(*this);
                           chosen = FileDialogs().ChooseFolder(DialogOwner(), strTitle);
                       }
                       if (!chosen)
                           return false;
                       strSelPath = *chosen;
                       return true;
                   });
}

int TGlobalBase::BrowseDlgCallback(QWidget* pWindow, int intMessage)
{
    constexpr int kInitialized = 1;
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    if (intMessage == kInitialized && pWindow && pScreen) {
        const QSize work = pScreen->availableGeometry().size();
        const QSize window = pWindow->frameGeometry().size();
        // The work area's own offset is not added: the window lands as on the first screen.
        pWindow->move(work.width() / 2 - window.width() / 2, work.height() / 2 - window.height() / 2);
        pWindow->update();
    }
    return 0;
}

bool TGlobalBase::GetRunningProcess(QString strExeName, bool fKillProcess)
{
    const QString strWanted = txt::AsciiUpper(strExeName);
    for (const platform::ProcessInfo& process : platform::RunningProcesses()) {
        // A process whose program file cannot be read has no name to match.
        if (process.strExePath.isEmpty())
            continue;
        const QString strName = process.strExePath.mid(FolderPart(process.strExePath).size());
        if (txt::AsciiUpper(strName) != strWanted)
            continue;
        // A process that cannot be ended is passed over; it was still found.
        if (fKillProcess)
            platform::EndProcess(process.pid);
        return true;
    }
    return false;
}
