// List-view, tree-view, icon and control helpers of the global object.
#include "untGlobalBase.h"

#include "untSpecialPaths.h"

#include "platform/Error.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cmath>

using platform::kPathSep;

namespace {

// Helpers on TGlobalBase for item views: rows of a QTreeView's model are inserted, searched,
// selected and removed; QTreeWidget nodes are named by path and made bold; files, types and
// programs are mapped to indices in a shared list of icons; and a few labels, bars, images and
// windows are updated. Most public methods hand their body to Guarded, together with a lambda
// naming the operation and a lambda returning a value of the body's type. Failures inside a body
// go through Raise as platform::Error. State shared between calls includes the icon list
// m_sysIcons with its key map m_sysIconIndex, the search position intSearchIndex and strToSearch
// kept by FindInList, and the listeners waiting for program icons.
constexpr quint32 kAttrDirectory = 16;

// Every failure in this file is reported this way, so a body stops at the first failed check.
[[noreturn]] void Raise(const QString& strMessage)
{
    throw platform::Error(strMessage);
}

// Callers run this first, so the code after it may use the view and its model without further null
// checks.
QAbstractItemModel& ModelOf(QTreeView* pView)
{
    if (!pView)
        Raise(QStringLiteral("The list view does not exist."));
    if (!pView->model())
        Raise(QStringLiteral("The list view has no model."));
    return *pView->model();
}

// ModelOf runs first, so a missing view or model is reported before a missing selection model.
QItemSelectionModel& SelectionOf(QTreeView* pView)
{
    ModelOf(pView);
    if (!pView->selectionModel())
        Raise(QStringLiteral("The list view has no selection."));
    return *pView->selectionModel();
}

// Only a to z are shifted, by 32; every other character, accented ones included, is left as is.
// Matching built on this ignores case for ASCII letters only.
constexpr char16_t AsciiUp(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

// Whether hay in ASCII upper case contains upNeedle (already upper case),
// without building the upper-case copy of hay.
bool ContainsAsciiUpper(QStringView hay, QStringView upNeedle)
{
    // An empty needle is found in any text. The outer loop stops when fewer than n characters
    // remain. For example, hay "abCd" with needle "BC": at i = 1, 'b' becomes 'B' and matches;
    // then 'C' matches at k = 1, k reaches 2 == n, and the result is true.
    const qsizetype n = upNeedle.size();
    if (n == 0)
        return true;
    const char16_t first = upNeedle[0].unicode();
    for (qsizetype i = 0; i + n <= hay.size(); ++i) {
        if (AsciiUp(hay[i].unicode()) != first)
            continue;
        qsizetype k = 1;
        while (k < n && AsciiUp(hay[i + k].unicode()) == upNeedle[k].unicode())
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

QString DisplayText(const QAbstractItemModel& model, int row, int column, const QModelIndex& parent)
{
    return model.data(model.index(row, column, parent), Qt::DisplayRole).toString();
}

// Rows with any selected cell, as ascending [first, last] runs.
QList<QPair<int, int>> SelectedRowRuns(QTreeView* pView)
{
    // Only ranges lying directly under the view's root index count. Sorting orders the runs by
    // first row, then by last row. Overlapping or neighbouring runs are merged. For example,
    // [5,6], [2,3] and [4,4] sort to [2,3], [4,4], [5,6]. Then 4 <= 3 + 1 gives [2,4], and 5 <= 4
    // + 1 gives [2,6]. Several ranges on the same rows, as from several columns, also collapse
    // into one run.
    QList<QPair<int, int>> runs;
    for (const QItemSelectionRange& range : SelectionOf(pView).selection()) {
        if (range.parent() == pView->rootIndex())
            runs.append({range.top(), range.bottom()});
    }
    std::sort(runs.begin(), runs.end());
    QList<QPair<int, int>> merged;
    for (const auto& run : runs) {
        if (!merged.isEmpty() && run.first <= merged.last().second + 1)
            merged.last().second = std::max(merged.last().second, run.second);
        else
            merged.append(run);
    }
    return merged;
}

// Scrolls a row into view; a row already partly visible stays where it is
// unless fFully asks for all of it.
void ShowRow(QTreeView* pView, const QModelIndex& index, bool fFully)
{
    // A valid rect that touches the viewport means the row is at least partly on screen, so
    // nothing scrolls.
    if (!fFully) {
        const QRect rect = pView->visualRect(index);
        if (rect.isValid() && rect.intersects(pView->viewport()->rect()))
            return;
    }
    pView->scrollTo(index, QAbstractItemView::EnsureVisible);
}

bool IsFirstNode(const QTreeWidgetItem* pNode)
{
    // Only the first top-level item counts; other top-level items are treated like any inner node.
    return !pNode->parent() && pNode->treeWidget() && pNode->treeWidget()->topLevelItem(0) == pNode;
}

} // namespace

// --- list views ---

QModelIndex TGlobalBase::InsListItem(QTreeView* lstLV, QString strItem, const QStringList& vetSubItems,
                                     qint32 intImgInd, qint32 intInsPos, bool fSelectItem)
{
    // Declared outside the body so that the second lambda can hand back the row once fComplete is
    // set.
    QModelIndex idxRow;
    bool fComplete = false;
    return Guarded([&] { return m_texts.strInsertingItem + strItem; },
                   [&] { return fComplete ? idxRow : QModelIndex(); },
                   [&] {
                       QAbstractItemModel& model = ModelOf(lstLV);
                       const QModelIndex root = lstLV->rootIndex();
                       const int count = model.rowCount(root);
                       // A negative position, or one past the last row, appends. With 3 rows, 5
                       // gives row 3 and 2 gives row 2. With an empty list any position gives row
                       // 0.
                       const int row = (intInsPos < 0 || intInsPos > count - 1) ? count : intInsPos;
                       if (!model.insertRow(row, root))
                           Raise(QStringLiteral("The list does not take a new row."));
                       idxRow = model.index(row, 0, root);
                       model.setData(idxRow, strItem, Qt::DisplayRole);
                       // SystemIcon gives a null icon for an index outside the list, so -1 means a
                       // row without an icon.
                       const QIcon icon = SystemIcon(intImgInd);
                       if (!icon.isNull())
                           model.setData(idxRow, icon, Qt::DecorationRole);
                       // Sub-items beyond the columns are kept, as the list keeps them.
                       const int needed = int(vetSubItems.size()) + 1;
                       const int columns = model.columnCount(root);
                       if (needed > columns && !model.insertColumns(columns, needed - columns, root))
                           Raise(QStringLiteral("The list does not take the sub-items."));
                       for (int i = 0; i < vetSubItems.size(); ++i)
                           model.setData(model.index(row, i + 1, root), vetSubItems[i], Qt::DisplayRole);
                       // Set before the selection step, so from here on the second lambda returns
                       // the inserted row even if selecting fails.
                       fComplete = true;
                       if (fSelectItem) {
                           SelectionOf(lstLV).setCurrentIndex(
                               idxRow, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                           ShowRow(lstLV, idxRow, true);
                       }
                       return idxRow;
                   });
}

QModelIndex TGlobalBase::InsListItem(QTreeView* lstLV, QString strItem, qint32 intImgInd, qint32 intInsPos,
                                     bool fSelectItem)
{
    // Same as the full overload, with no sub-items.
    return InsListItem(lstLV, strItem, QStringList(), intImgInd, intInsPos, fSelectItem);
}

bool TGlobalBase::ExistItem(QTreeView* lstLV, QString strItem)
{
    return Guarded([&] { return m_texts.strSearchingItem + txt::Quoted(strItem); }, [] { return false; },
                   [&] {
                       const QAbstractItemModel& model = ModelOf(lstLV);
                       const QModelIndex root = lstLV->rootIndex();
                       // The comparison ignores ASCII case only and looks at column 0 of the top
                       // rows under the root. It returns at the first equal row.
                       const QString strUp = txt::AsciiUpper(strItem);
                       for (int row = 0, n = model.rowCount(root); row < n; ++row) {
                           if (txt::AsciiUpper(DisplayText(model, row, 0, root)) == strUp)
                               return true;
                       }
                       return false;
                   });
}

void TGlobalBase::RemoveItem(QTreeView* lstLV, QModelIndex lviListItem, bool fConfirm)
{
    // Kept outside the body so the message lambda can name the row once its caption is known; it
    // is empty before that.
    QString strCaption;
    Guarded([&] { return m_texts.strRemovingItem + txt::Quoted(strCaption); }, [] {},
            [&] {
                QAbstractItemModel& model = ModelOf(lstLV);
                // An index from another model, or one no longer valid, is refused before anything
                // is read.
                if (!lviListItem.isValid() || lviListItem.model() != &model)
                    Raise(QStringLiteral("The list item does not exist."));
                // The index may stand for any cell; the question names the row's caption.
                const QPersistentModelIndex item(lviListItem.siblingAtColumn(0));
                strCaption = item.data(Qt::DisplayRole).toString();
                // Only an explicit Yes removes the row; any other answer returns.
                if (fConfirm && OperationBox(m_texts.strRemoveItemQ + txt::Quoted(strCaption) + u'?',
                                             m_texts.strConfirmRemoving, QString(), mb::YesNoQuestion) != mb::IdYes)
                    return;
                if (item.isValid())
                    model.removeRow(item.row(), item.parent());
            });
}

void TGlobalBase::DelSelectedLVItems(QTreeView* lvList, bool fConf)
{
    Guarded([&] { return m_texts.strRemovingItems; }, [] {},
            [&] {
                QAbstractItemModel& model = ModelOf(lvList);
                const QList<QPair<int, int>> runs = SelectedRowRuns(lvList);
                int selected = 0;
                for (const auto& run : runs)
                    selected += run.second - run.first + 1;
                // The question is asked only when something is selected. Any answer other than No
                // goes on to remove.
                if (fConf && selected > 0) {
                    const QString strQuestion =
                        selected == 1 ? m_texts.strRemoveSelectedQ
                                      : m_texts.strDeleteQ1 + QString::number(selected) + m_texts.strDeleteQ2;
                    const QString strHeading = selected == 1 ? m_texts.strRemoveOneHead : m_texts.strRemoveManyHead;
                    if (OperationBox(strQuestion, m_texts.strConfirmRemoving, strHeading, mb::YesNoQuestion) ==
                        mb::IdNo)
                        return;
                }
                // Top down, one block of neighbouring rows at a time.
                int removed = 0;
                // The runs are in ascending order, and each removal moves later rows up by its
                // size. For runs [2,3] and [6,6], two rows go at 2, then one row at 6 - 2 = 4. If
                // a removal fails and Raise throws, the runs already removed stay removed.
                for (const auto& run : runs) {
                    const int n = run.second - run.first + 1;
                    if (!model.removeRows(run.first - removed, n, lvList->rootIndex()))
                        Raise(QStringLiteral("The list does not let its rows be removed."));
                    removed += n;
                }
            });
}

bool TGlobalBase::FindInList(QTreeView* lvList, QString strTerm)
{
    return Guarded([&] { return m_texts.strSearchingString + txt::Quoted(strTerm); }, [] { return false; },
                   [&] {
                       // A blank term returns true without searching or changing the selection.
                       if (txt::Trim(strTerm).isEmpty())
                           return true;
                       const QAbstractItemModel& model = ModelOf(lvList);
                       SelectionOf(lvList); // a list without a selection fails before any search
                       const QModelIndex root = lvList->rootIndex();
                       // A miss that did not start at the top gets one more pass from the top.
                       for (QString strPass = strTerm;; strPass = strToSearch) {
                           const bool fStartedAtTop = intSearchIndex == 0;
                           const QString strUp = txt::AsciiUpper(strPass);
                           if (strUp != strToSearch)
                               intSearchIndex = 0;
                           strToSearch = strUp;
                           const int rows = model.rowCount(root);
                           const int columns = model.columnCount(root);
                           // std::max guards a negative index. If rows were removed since the last
                           // hit, an index past the end gives an empty pass, and the search wraps
                           // to the top.
                           for (int row = std::max(intSearchIndex, 0); row < rows; ++row) {
                               for (int col = 0; col < columns; ++col) {
                                   if (!ContainsAsciiUpper(DisplayText(model, row, col, root), strToSearch))
                                       continue;
                                   // Any column can match, but the selected index is column 0 of
                                   // that row. For example, with rows "ab", "xab", "c" and term
                                   // "AB": the first call hits row 0, the second hits row 1, and
                                   // the third misses from row 2, then wraps and hits row 0.
                                   intSearchIndex = row + 1;
                                   SelectListHit(lvList, model.index(row, 0, root));
                                   return true;
                               }
                           }
                           intSearchIndex = 0;
                           if (fStartedAtTop)
                               return false;
                       }
                   });
}

void TGlobalBase::SelectListHit(QTreeView* lvList, const QModelIndex& hit)
{
    // The hit replaces the selection also in a multi-selection list:
    // after a few finds, Del must remove only the row found last.
    SelectionOf(lvList).setCurrentIndex(hit, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Fully, also when the row is partly visible already.
    ShowRow(lvList, hit, true);
}

void TGlobalBase::SelectLastListItem(QTreeView* lvList)
{
    Guarded([&] { return m_texts.strSelectLast; }, [] {},
            [&] {
                const QAbstractItemModel& model = ModelOf(lvList);
                QItemSelectionModel& selection = SelectionOf(lvList);
                // An empty list has its selection cleared instead.
                const int rows = model.rowCount(lvList->rootIndex());
                if (rows == 0) {
                    selection.clearSelection();
                    return;
                }
                const QModelIndex last = model.index(rows - 1, 0, lvList->rootIndex());
                // The view's own scrolling on a new current row would not let a partly visible row be.
                const bool fAutoScroll = lvList->hasAutoScroll();
                lvList->setAutoScroll(false);
                selection.setCurrentIndex(last, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                lvList->setAutoScroll(fAutoScroll);
                ShowRow(lvList, last, false);
            });
}

void TGlobalBase::SelectLastLVItemFast(QTreeView* lvList)
{
    Guarded([&] { return m_texts.strSelectLastFast; }, [] {},
            [&] {
                const QAbstractItemModel& model = ModelOf(lvList);
                // Without a current row the view's End key goes to the first row.
                if (!lvList->currentIndex().isValid() && model.rowCount(lvList->rootIndex()) > 0)
                    SelectionOf(lvList).setCurrentIndex(model.index(0, 0, lvList->rootIndex()),
                                                        QItemSelectionModel::NoUpdate);
                // sendEvent delivers the key at once, so the check below sees the view's reaction
                // to it.
                QKeyEvent keyEnd(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
                QCoreApplication::sendEvent(lvList, &keyEnd);
                // A disabled view (say, during a reload) ignores keys: the last row is then made current here.
                const int rows = model.rowCount(lvList->rootIndex());
                // Also covers a view whose End handling left some other row current.
                if (rows > 0 && lvList->currentIndex().row() != rows - 1) {
                    const QModelIndex last = model.index(rows - 1, 0, lvList->rootIndex());
                    SelectionOf(lvList).setCurrentIndex(last, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
                    ShowRow(lvList, last, true);
                }
            });
}

void TGlobalBase::DeselectAllListItems(QTreeView* lvList)
{
    Guarded([&] { return m_texts.strDeselectAll; }, [] {}, [&] { SelectionOf(lvList).clearSelection(); });
}

void TGlobalBase::ResizeLVLastCol(QTreeView* lvList, qint32 intColInd)
{
    if (!lvList)
        return;
    QHeaderView* pHeader = lvList->header();
    const int columns = pHeader->count();
    // A negative intColInd means the last column. With no columns, skipped becomes -1 and the
    // check below returns.
    const int skipped = intColInd < 0 ? columns - 1 : intColInd;
    // A fixed 30 pixels are counted on top of the other columns' widths. For example, a 500-pixel
    // view with columns 100, 150 and the last one skipped gives 500 - 280 = 220 for the last
    // column.
    int sum = 30;
    for (int col = 0; col < columns; ++col) {
        if (col != skipped)
            sum += pHeader->sectionSize(col);
    }
    const int width = lvList->width() - sum;
    // If the other columns already fill the view, or the index is out of range, widths stay as
    // they are.
    if (width <= 0 || skipped < 0 || skipped >= columns)
        return;
    pHeader->resizeSection(skipped, width);
}

void TGlobalBase::GetSystemListFileIcons(QObject* objOwner, QAbstractItemView* lvList, bool fSmallIcons)
{
    // Only the icon size of the view changes here; the owner argument takes no part.
    Q_UNUSED(objOwner);
    Guarded([&] { return m_texts.strSysIcons; }, [] {},
            [&] {
                if (!lvList)
                    Raise(QStringLiteral("The view does not exist."));
                // The icon list is the program's own and shared; only the size is the view's.
                const int size = fSmallIcons ? kSmallIconSize : kLargeIconSize;
                lvList->setIconSize(QSize(size, size));
            });
}

// --- tree views ---

QString TGlobalBase::GetFullPathTreeViewNode(QTreeWidgetItem* tnNode, bool fIncludeRoot, QString strSep)
{
    // The second lambda gives the node's own text, or an empty string for a null node.
    return Guarded([&] { return m_texts.strFullPathNodes; }, [&] { return tnNode ? tnNode->text(0) : QString(); },
                   [&] {
                       QStringList parts;
                       // The walk goes up from the node, prepending each text. It stops before the
                       // first top-level item when fIncludeRoot is false. With "Root" > "A" > "B"
                       // and separator "/", node B gives "A/B", or "Root/A/B" with the root. A
                       // node under any other top-level item keeps that item in its path.
                       for (const QTreeWidgetItem* pNode = tnNode; pNode; pNode = pNode->parent()) {
                           if (IsFirstNode(pNode) && !fIncludeRoot)
                               break;
                           parts.prepend(pNode->text(0));
                       }
                       return parts.join(strSep);
                   });
}

QTreeWidgetItem* TGlobalBase::GetNodeFromText(QTreeWidget* tvTree, QString strText, bool fFullPath)
{
    return Guarded([&] { return m_texts.strNodeCalled + txt::Quoted(strText); },
                   [] { return static_cast<QTreeWidgetItem*>(nullptr); },
                   [&]() -> QTreeWidgetItem* {
                       if (!tvTree)
                           Raise(QStringLiteral("The tree view does not exist."));
                       // The iterator visits nodes depth-first, parents before children, so the
                       // first node with an equal text wins. Comparison is case-sensitive. With
                       // fFullPath the path excludes the first root and is joined with kPathSep.
                       for (QTreeWidgetItemIterator it(tvTree); *it; ++it) {
                           const QString strNode =
                               fFullPath ? GetFullPathTreeViewNode(*it, false, QString(kPathSep)) : (*it)->text(0);
                           if (strNode == strText)
                               return *it;
                       }
                       return nullptr;
                   });
}

void TGlobalBase::BoldTreeNode(QTreeWidgetItem* tnNode, bool fValue)
{
    if (!tnNode)
        return;
    // Column 0 is treated even when the node reports no columns.
    for (int col = 0, n = std::max(1, tnNode->columnCount()); col < n; ++col) {
        // A node without a font of its own shows the tree's.
        QFont font = tnNode->data(col, Qt::FontRole).isValid() || !tnNode->treeWidget()
                         ? tnNode->font(col)
                         : tnNode->treeWidget()->font();
        font.setBold(fValue);
        tnNode->setFont(col, font);
    }
}

// --- icons ---

qint32 TGlobalBase::GetAssociatedIcon(QString strFileName, quint32 Attrs, bool fSmallIcon)
{
    // One list serves both sizes: a QIcon holds every size it has.
    Q_UNUSED(fSmallIcon);
    return Guarded([&] { return m_texts.strIconOfFile + txt::Quoted(strFileName); }, [] { return -1; },
                   [&]() -> qint32 {
                       // Bit kAttrDirectory of Attrs marks a folder; a folder never takes the
                       // picture branch.
                       const bool fFolder = (Attrs & kAttrDirectory) != 0;
                       const QString strLower = strFileName.toLower();
                       // An icon file is its own picture, when the icon reader takes it.
                       if (!fFolder && (strLower.endsWith(QLatin1String(".ico")) ||
                                        strLower.endsWith(QLatin1String(".png")))) {
                           // A picture already in the list is not looked for on disk again.
                           const QFileInfo info(strFileName);
                           const QString strPath = info.absoluteFilePath();
                           const QString strKey = QStringLiteral("file:") + strPath;
                           // The key holds the absolute path, so different spellings of the same
                           // file share one entry.
                           if (const auto it = m_sysIconIndex.constFind(strKey); it != m_sysIconIndex.cend())
                               return it.value();
                           if (info.isFile()) {
                               const std::optional<QIcon> icon = PictureIcon(strPath);
                               // A nullopt result means the picture is not ready. It is not
                               // cached, so a later call asks again.
                               if (!icon)
                                   return -1; // asked again once icons arrive
                               const qint32 index = SysIconIndex(strKey, [&] { return *icon; });
                               if (index > 0)
                                   return index;
                           }
                       }
                       // Otherwise the type that the name alone gives; the file is not opened.
                       const QMimeDatabase db;
                       // For files only the extension decides; the file is not read.
                       const QMimeType mime = fFolder ? db.mimeTypeForName(QStringLiteral("inode/directory"))
                                                      : db.mimeTypeForFile(strFileName, QMimeDatabase::MatchExtension);
                       // A name matching no known type, or only the default type, has no icon.
                       if (!mime.isValid() || mime.isDefault())
                           return -1;
                       // The type's icon, else its kind's.
                       for (const QString& strIconName : {mime.iconName(), mime.genericIconName()}) {
                           const std::optional<QIcon> icon = ThemeIcon(strIconName);
                           if (!icon)
                               return -1; // asked again once icons arrive
                           if (!icon->isNull())
                               return SysIconIndex(QStringLiteral("theme:") + strIconName, [&] { return *icon; });
                       }
                       return -1;
                   });
}

qint32 TGlobalBase::GetAppIcon(QString fnActiveFullApp)
{
    qint32 index = 0;
    // index is captured so the second lambda returns whatever step was reached last.
    return Guarded([&] { return m_texts.strIconForApp + fnActiveFullApp; }, [&] { return index; },
                   [&] {
                       // The value lacks bit kAttrDirectory (128 & 16 is 0), so GetAssociatedIcon
                       // treats the program as a file.
                       constexpr quint32 kAttrNormal = 128;
                       // The program's own icon first, as Windows takes it from the program file.
                       index = ProgramIconIndex(fnActiveFullApp);
                       if (index <= 0)
                           index = GetAssociatedIcon(fnActiveFullApp, kAttrNormal, true);
                       if (index <= 0)
                           index = DeliveredIconIndex();
                       return index;
                   });
}

// fnLoad runs only on a cache miss. A null icon, or one without sizes, gives -1 and is not cached,
// so the next call loads again. m_sysIcons is only appended to here, so an index once handed out
// keeps meaning the same icon. The first key stored gets index 0.
qint32 TGlobalBase::SysIconIndex(const QString& strKey, const std::function<QIcon()>& fnLoad)
{
    if (const auto it = m_sysIconIndex.constFind(strKey); it != m_sysIconIndex.cend())
        return it.value();
    const QIcon icon = fnLoad();
    if (icon.isNull() || icon.availableSizes().isEmpty())
        return -1;
    m_sysIcons.append(icon);
    const qint32 index = qint32(m_sysIcons.size() - 1);
    m_sysIconIndex.insert(strKey, index);
    return index;
}

qint32 TGlobalBase::DeliveredIconIndex()
{
    // Our own file beside the program, an ICO that the icon reader would refuse:
    // it is read here, as the program's other files are.
    const QString strPath = QFileInfo(objSysPaths->PathThisApp() + kPathSep + QStringLiteral("Media") + kPathSep +
                                      QStringLiteral("generic_executable.ico"))
                                .absoluteFilePath();
    const QString strKey = QStringLiteral("file:") + strPath;
    // A missing file returns -1 before an icon is made for it; once cached, the file is not
    // checked again.
    if (!m_sysIconIndex.contains(strKey) && !QFileInfo(strPath).isFile())
        return -1;
    return SysIconIndex(strKey, [&] { return QIcon(strPath); });
}

// There are three outcomes: nullopt when the icon service has no answer yet, a null icon when
// there is nothing to show, or the picture. Without the service the result is always a null icon,
// so callers never wait.
std::optional<QIcon> TGlobalBase::PictureIcon(const QString& strPath)
{
    // Other programs write where such files are: the icon reader decodes them.
    // Where there is none, no picture is read.
    if (m_services.programIcons)
        return m_services.programIcons->PictureOf(strPath);
    return QIcon();
}

std::optional<QIcon> TGlobalBase::ThemeIcon(const QString& strName)
{
    // The program icons read the theme outside this process: its folders are
    // other programs' to write.
    if (m_services.programIcons)
        return m_services.programIcons->ThemeIconOf(strName);
    // Without the icon service, the theme is looked up in this process; a name the theme lacks
    // gives a null icon.
    return QIcon::hasThemeIcon(strName) ? QIcon::fromTheme(strName) : QIcon();
}

qint32 TGlobalBase::ProgramIconIndex(const QString& strProgram)
{
    if (!m_services.programIcons)
        return -1;
    // The map is keyed by the program path as passed. A -1 from SysIconIndex is stored too, so
    // such a program stays at -1 on later calls.
    if (const auto it = m_programIconIndex.constFind(strProgram); it != m_programIconIndex.cend())
        return it.value();
    const std::optional<QIcon> icon = m_services.programIcons->IconOf(strProgram);
    if (!icon)
        return -1; // asked again once icons arrive
    // Programs with the same icon share one entry of the list.
    const qint32 index =
        SysIconIndex(QStringLiteral("program:") + QString::number(icon->cacheKey()), [&] { return *icon; });
    m_programIconIndex.insert(strProgram, index);
    return index;
}

void TGlobalBase::WhenProgramIconsArrive(QObject* context, std::function<void()> fnArrived)
{
    // The pair keeps the context so that a listener whose context is gone can be skipped and
    // pruned.
    m_iconListeners.emplace_back(context, std::move(fnArrived));
}

void TGlobalBase::ProgramIconsArrived()
{
    // Listeners whose context has been destroyed are dropped before the others run.
    std::erase_if(m_iconListeners, [](const auto& listener) { return listener.first.isNull(); });
    // A listener may add another meanwhile.
    const auto listeners = m_iconListeners;
    for (const auto& [context, fnArrived] : listeners) {
        // Checked again because an earlier callback may destroy a later listener's context.
        if (context)
            fnArrived();
    }
}

QIcon TGlobalBase::SystemIcon(qint32 intIndex) const
{
    // -1, and any index past the end, give a null icon.
    return intIndex >= 0 && intIndex < m_sysIcons.size() ? m_sysIcons[intIndex] : QIcon();
}

// --- other controls ---

void TGlobalBase::UpdateProgBar(QProgressBar* pbProgBar, qint64 i64Max, qint64 i64Actual, QLabel* labPerc)
{
    Guarded(
        [&] {
            return m_texts.strProgBar + QString::number(i64Actual) + u'/' + QString::number(i64Max) + u')';
        },
        [] {},
        [&] {
            if (!pbProgBar)
                Raise(QStringLiteral("The progress bar does not exist."));
            // The percentage is capped at 100 before use.
            const qint32 intPos = std::min(GetPercent(i64Max, i64Actual), 100);
            // A bar keeps a position outside its range at the nearest end.
            pbProgBar->setValue(std::clamp(intPos, pbProgBar->minimum(), std::max(pbProgBar->minimum(),
                                                                                 pbProgBar->maximum())));
            if (labPerc) {
                const QString strCaption = QString::number(intPos) + u'%';
                // repaint draws the label at once, but only when its text actually changed.
                const bool fChanged = labPerc->text() != strCaption;
                labPerc->setText(strCaption);
                if (fChanged)
                    labPerc->repaint();
            }
            ProcessMessages();
        });
}

void TGlobalBase::UpdateDateTime(QLabel* objLabel)
{
    Guarded([&] { return m_texts.strDateTime; }, [] {},
            [&] {
                if (!objLabel)
                    Raise(QStringLiteral("The label does not exist."));
                // The default locale is the user's unless the program chose another.
                objLabel->setText(QLocale().toString(Clock().Now(), QStringLiteral("dddd d MMMM yyyy - hh:mm")));
            });
}

namespace {

// The look of a link label: its colour, and with fUnderlined a font that is
// underlined or plain and nothing else.
void SetLinkLook(QLabel* objLabel, QColor color, bool fUnderlined, bool fUnderline)
{
    QPalette palette = objLabel->palette();
    // Pure blue and red cannot be read on a dark window: the same hues, lighter.
    if (palette.color(QPalette::Window).lightness() < 128)
        color = QColor::fromHsl(color.hslHue(), 255, 170);
    palette.setColor(QPalette::WindowText, color);
    objLabel->setPalette(palette);
    // The font changes only when fUnderlined is set: bold, italic and strike-out are cleared, and
    // the underline follows fUnderline.
    if (fUnderlined) {
        QFont font = objLabel->font();
        font.setBold(false);
        font.setItalic(false);
        font.setStrikeOut(false);
        font.setUnderline(fUnderline);
        objLabel->setFont(font);
    }
}

} // namespace

void TGlobalBase::MouseEnterLabel(QLabel* objLabel, bool fUnderlined)
{
    if (!objLabel)
        return;
    // Red with an underline, and a pointing cursor; MouseLeaveLabel sets the label back to blue
    // without an underline.
    SetLinkLook(objLabel, QColor(255, 0, 0), fUnderlined, true);
    objLabel->setCursor(Qt::PointingHandCursor);
}

void TGlobalBase::MouseLeaveLabel(QLabel* objLabel, bool fUnderlined)
{
    if (!objLabel)
        return;
    SetLinkLook(objLabel, QColor(0, 0, 255), fUnderlined, false);
    objLabel->unsetCursor();
}

void TGlobalBase::ImageMouseDown(QWidget* imgButton)
{
    Guarded([&] { return m_texts.strImageDown; }, [] {},
            [&] {
                if (!imgButton)
                    Raise(QStringLiteral("The image does not exist."));
                // Moves the widget one pixel right and down. ImageMouseUp moves it back, so calls
                // must pair, or the offset adds up.
                imgButton->move(imgButton->pos() + QPoint(1, 1));
            });
}

void TGlobalBase::ImageMouseUp(QWidget* imgButton)
{
    Guarded([&] { return m_texts.strImageUp; }, [] {},
            [&] {
                if (!imgButton)
                    Raise(QStringLiteral("The image does not exist."));
                imgButton->move(imgButton->pos() - QPoint(1, 1));
            });
}

void TGlobalBase::SetWindowOnTop(QWidget* frmWindow, bool fOnTop)
{
    Guarded([&] { return m_texts.strOnTop; }, [] {},
            [&] {
                if (!frmWindow)
                    Raise(QStringLiteral("The window does not exist."));
                // Nothing happens when the flag already has the wanted value.
                if (frmWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == fOnTop)
                    return;
                // Changing the flags hides the window; it comes back where it was.
                const bool fVisible = frmWindow->isVisible();
                const QRect geometry = frmWindow->geometry();
                // Geometry is saved before the flag changes and set again after it, and the window
                // is shown only if it was visible before.
                frmWindow->setWindowFlag(Qt::WindowStaysOnTopHint, fOnTop);
                if (fVisible) {
                    frmWindow->setGeometry(geometry);
                    frmWindow->show();
                }
            });
}

void TGlobalBase::MakeGradient(QLabel* imgImage)
{
    QPixmap pixmap;
    QPainter painter;
    // Ends painting and shows the pixmap. It is passed as the second lambda and also called at the
    // end of the body, so lines drawn before a failure are still shown. isActive keeps a second
    // call from doing anything.
    const auto keepDrawn = [&] {
        if (painter.isActive()) {
            painter.end();
            imgImage->setPixmap(pixmap);
        }
    };
    Guarded([&] { return m_texts.strGradient; }, keepDrawn,
            [&] {
                if (!imgImage)
                    Raise(QStringLiteral("The image does not exist."));
                const int height = imgImage->height();
                const int width = imgImage->width();
                if (height == 0)
                    Raise(QStringLiteral("Floating point division by zero"));
                // For height 100 the ratio is 2.55.
                const double ratio = 255.0 / height;
                pixmap = imgImage->pixmap();
                // The label's pixmap is reused when it has the label's size; otherwise a white one
                // of that size is made.
                if (pixmap.size() != imgImage->size()) {
                    pixmap = QPixmap(imgImage->size());
                    pixmap.fill(Qt::white);
                }
                if (pixmap.isNull())
                    return;
                painter.begin(&pixmap);
                int b = 0;
                // Both y = 0 and y = 1 draw with b = 0. With height 100, y = 51 gives 50 * 2.55 =
                // 127.5, which rounds to the even 128. Each line keeps red and green at 255 and
                // lowers blue, so the image fades from white towards yellow going down.
                for (int y = 0; y <= height; ++y) {
                    if (y > 0)
                        b = int(std::nearbyint((y - 1) * ratio)); // halves to the even one
                    painter.setPen(QColor(255, 255, 255 - b));
                    painter.drawLine(0, y, width, y);
                }
                keepDrawn();
            });
}
