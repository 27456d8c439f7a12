// The updater's forms of shared operations, and its own size, version and
// window helpers.
#include "untGlobal.h"

#include "untAppVersion.h"

#include "platform/Error.h"
#include "platform/Paths.h"

#include <QAbstractItemView>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <limits>

namespace vu {

// Formats a byte count in the largest unit up to TB, or always in KB when fShowKBOnly is set.
QString TGlobal::GetBestSizeUnit(double reaBytes, bool fShowKBOnly)
{
    try {
        // Units start at KB; plain bytes are formatted on their own further down.
        static const QString kUnits[] = {QStringLiteral(" KB"), QStringLiteral(" MB"), QStringLiteral(" GB"),
                                         QStringLiteral(" TB")};
        double dblValue = reaBytes;
        // The limit is strictly above 1024, so exactly 1024 bytes is still shown as bytes.
        if (dblValue > 1024 || fShowKBOnly) {
            dblValue /= 1024;
            int intUnit = 0;
            if (!fShowKBOnly) {
                // Divides at most three more times, so anything past TB stays in TB with a large
                // number: 1536 gives 1.5 KB, and 3×1024³ gives 3 GB.
                while (dblValue > 1024 && intUnit < 3) {
                    dblValue /= 1024;
                    ++intUnit;
                }
            }
            // Two decimals are kept, in the format that Formats() gives.
            return Formats().FormatNumber(dblValue, 2) + kUnits[intUnit];
        }
        // Whole bytes; halves go to the even neighbour.
        const double dblWhole = std::nearbyint(dblValue);
        // A rounded value outside the qint32 range, or NaN, which fails both tests, throws here
        // and takes the catch below.
        if (!(dblWhole >= std::numeric_limits<qint32>::min() && dblWhole <= std::numeric_limits<qint32>::max()))
            throw platform::Error(QStringLiteral("Invalid floating point operation"));
        return FmtIntNumber(qint32(dblWhole)) + QStringLiteral(" byte");
    } catch (const std::exception&) {
        // On any std::exception the raw number comes back with up to 15 significant digits and no
        // unit.
        return QString::number(reaBytes, 'g', 15);
    }
}

// Reads the version resource of the running program file and adds the build number in parentheses.
QString TGlobal::GetAppVersion()
{
    TVersionInfo ver(Folders().ProgramFile());
    return ver.MajorNumber() + u'.' + ver.MinorNumber() + ver.ReleaseNumber() + QStringLiteral(" (build ") +
           ver.BuildNumber() + u')';
}

// Removes at most one leading and one trailing double quote; a lone `"` becomes empty, and inner
// quotes stay.
QString TGlobal::FormatNoQuotes(QString strText)
{
    return Guarded(
        [] { return QStringLiteral("durante l'eliminazione delle virgolette iniziali e finali dalla stringa"); },
        [&] { return strText; },
        [&] {
            QString strResult = strText;
            if (strResult.startsWith(u'"'))
                strResult.remove(0, 1);
            // The test reads the untouched text, so a string made of one quote, already emptied
            // above, is checked against the original.
            if (strText.endsWith(u'"'))
                strResult.chop(1);
            return strResult;
        });
}

// Lets the user drag the window that holds hHandle as if by its caption.
void TGlobal::MoveFrmByCap(QWidget* hHandle)
{
    Guarded([] { return QStringLiteral("durante lo spostamento della finestra"); }, [] {},
            [&] {
                // Any grab held by a widget is released first, so the window manager can take the
                // pointer; this happens even when hHandle is null.
                if (QWidget* pGrabber = QWidget::mouseGrabber())
                    pGrabber->releaseMouse();
                if (!hHandle)
                    return;
                // The window manager moves the window with the pointer, as a drag of its caption would.
                if (QWindow* pWindow = hHandle->window()->windowHandle())
                    pWindow->startSystemMove();
            });
}

// Maps bytFactor from 0 to 255 onto opacity from 0 to 1: 255 is opaque, and 128 is about half.
void TGlobal::MakeTransparent(QWidget* frmForm, quint8 bytFactor)
{
    Guarded([] { return QStringLiteral("durante la gestione della trasparenza della finestra"); }, [] {},
            [&] {
                if (frmForm)
                    frmForm->setWindowOpacity(bytFactor / 255.0);
            });
}

// --- shared operations in the updater's form ---

qint32 TGlobal::StrPosInStr(QString strToFind, QString strFullStr, qint32 intStart)
{
    // From intStart itself, with case.
    return Guarded([&] { return Texts().strSearchingSubstr + txt::Quoted(strFullStr); }, [] { return 0; },
                   [&] {
                       // intStart is 1-based and must lie within the text. Example: "b" in "abcb"
                       // from 3 searches from index 2, finds 3, and returns 4; a miss gives -1 +
                       // 1, which is 0.
                       if (strToFind.isEmpty() || strFullStr.isEmpty() || intStart < 1 || intStart > strFullStr.size())
                           return 0;
                       return qint32(strFullStr.indexOf(strToFind, intStart - 1, Qt::CaseSensitive) + 1);
                   });
}

void TGlobal::SplitPathTokens(QString strFullPath, TDynArrStr& dynTokens, bool fNoDriveAsToken)
{
    // fNoDriveAsToken changes nothing in the shared split; it only decides the rewrite of the
    // first token below.
    TGlobalBase::SplitPathTokens(strFullPath, dynTokens);
    // The root folder stands for the drive: the shared form gives it as an
    // empty first token, and only when asked it comes as the root itself.
    if (!fNoDriveAsToken && strFullPath.startsWith(platform::kPathSep) && !dynTokens.isEmpty() &&
        dynTokens.first().isEmpty())
        dynTokens.first() = QString(platform::kPathSep);
}

// The quotes are stripped first, so a quoted path from a command line still gives its size.
qint64 TGlobal::GetFileSize(QString strFileName)
{
    return TGlobalBase::GetFileSize(FormatNoQuotes(strFileName));
}

QString TGlobal::GetLongFileName(QString ShortName)
{
    // The long name comes back without final separators.
    return RemoveFinalBackSlashes(TGlobalBase::GetLongFileName(ShortName));
}

// Success also needs the folder to be empty afterwards; when the shared delete fails, the
// emptiness check is not run.
bool TGlobal::DelTree(QString strStartFld)
{
    return TGlobalBase::DelTree(strStartFld) && IsEmptyFld(strStartFld);
}

// When the shared path comes out blank or made of spaces, the node's own first-column text is
// used.
QString TGlobal::GetFullPathTreeViewNode(QTreeWidgetItem* tnNode, bool fIncludeRoot, QString strSep)
{
    const QString strPath = TGlobalBase::GetFullPathTreeViewNode(tnNode, fIncludeRoot, strSep);
    if (tnNode && txt::Trim(strPath).isEmpty())
        return tnNode->text(0);
    return strPath;
}

// Returns the first item, in the iterator's order over the whole tree, whose text or full path
// matches strText with ASCII case ignored; null for none.
QTreeWidgetItem* TGlobal::GetNodeFromText(QTreeWidget* tvTree, QString strText, bool fFullPath)
{
    return Guarded([&] { return Texts().strNodeCalled + txt::Quoted(strText); },
                   [] { return static_cast<QTreeWidgetItem*>(nullptr); },
                   [&]() -> QTreeWidgetItem* {
                       // A null tree throws here, so the fallback turns it into a null result.
                       if (!tvTree)
                           throw platform::Error(QStringLiteral("The tree view does not exist."));
                       const QString strUp = txt::AsciiUpper(strText);
                       const QString strSep(platform::kPathSep);
                       for (QTreeWidgetItemIterator it(tvTree); *it; ++it) {
                           const QString strNode =
                               fFullPath ? GetFullPathTreeViewNode(*it, false, strSep) : (*it)->text(0);
                           if (txt::AsciiUpper(strNode) == strUp)
                               return *it;
                       }
                       return nullptr;
                   });
}

// Gives the same phrase, whatever the font name.
QString TGlobal::SettingFontPhrase(const QString& fntFontName) const
{
    Q_UNUSED(fntFontName);
    return Texts().strSettingFont;
}

// lvList and its selection model must exist; neither is checked here.
void TGlobal::SelectListHit(QTreeView* lvList, const QModelIndex& hit)
{
    // The hit replaces the selection; the view's own scrolling to a new
    // current row is held back, since a row already partly in view stays where it is.
    const bool fAutoScroll = lvList->hasAutoScroll();
    // The current index is set while auto-scroll is off, and then the setting is put back as it
    // was.
    lvList->setAutoScroll(false);
    lvList->selectionModel()->setCurrentIndex(hit, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lvList->setAutoScroll(fAutoScroll);
    const QRect rect = lvList->visualRect(hit);
    // Any overlap with the viewport, however small, counts as in view.
    if (rect.isValid() && rect.intersects(lvList->viewport()->rect()))
        return;
    // Otherwise the view scrolls by the least amount that brings the row into view.
    lvList->scrollTo(hit, QAbstractItemView::EnsureVisible);
}

} // namespace vu
