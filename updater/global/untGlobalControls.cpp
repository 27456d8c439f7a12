// The updater's own control, icon and message helpers.
#include "untGlobal.h"

#include "untAppVersion.h"

#include "platform/Error.h"

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace vu {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Icons are rendered at 32 by 32 pixels and centred on their label.
constexpr int kIconSize = 32;

// Ends a Guarded body by throwing platform::Error with the given text.
[[noreturn]] void Raise(const QString& strText)
{
    throw platform::Error(strText);
}

// The colour is always set. The font changes only when fUnderlined is set: bold, italic and
// strike-out are cleared, and underline follows fUnderline, on for enter and off for leave.
void SetLabelLook(QLabel* objLabel, const QColor& color, bool fUnderlined, bool fUnderline)
{
    QPalette palette = objLabel->palette();
    palette.setColor(QPalette::WindowText, color);
    objLabel->setPalette(palette);
    if (fUnderlined) {
        QFont font = objLabel->font();
        font.setBold(false);
        font.setItalic(false);
        font.setStrikeOut(false);
        font.setUnderline(fUnderline);
        objLabel->setFont(font);
    }
}

// The label's picture, white all over, at the label's size.
QPixmap WhiteCanvas(const QLabel* imgImage)
{
    QPixmap pixmap(imgImage->size());
    pixmap.fill(Qt::white);
    return pixmap;
}

// A widget's direct child widgets in tab order: by top, then by left; a
// widget at the same place as a listed one comes after it. Each is followed
// by its own children in the same order.
void AppendInTabOrder(QWidget* pParent, QList<QWidget*>& chain)
{
    // An insertion sort on position, skipping child windows. Widgets at (10,5), (0,5) and (0,0)
    // are listed as (0,0), (0,5), (10,5).
    QList<QWidget*> listed;
    for (QObject* pObject : pParent->children()) {
        auto* pWidget = qobject_cast<QWidget*>(pObject);
        if (!pWidget || pWidget->isWindow())
            continue;
        const QPoint pos = pWidget->pos();
        const auto before = std::find_if(listed.begin(), listed.end(), [&](const QWidget* pListed) {
            const QPoint other = pListed->pos();
            return other.y() > pos.y() || (other.y() == pos.y() && other.x() > pos.x());
        });
        listed.insert(before, pWidget);
    }
    for (QWidget* pWidget : listed) {
        chain.append(pWidget);
        // A compound widget hands its focus to a part of its own, in its own order.
        if (!pWidget->focusProxy())
            AppendInTabOrder(pWidget, chain);
    }
}

// The node's place in its whole tree, top to bottom; -1 outside a tree.
int AbsoluteIndex(QTreeWidgetItem* pNode)
{
    // The iterator walks every item in pre-order, counting from 0 at the first top-level item; a
    // second top-level item after one child has index 2.
    QTreeWidget* pTree = pNode->treeWidget();
    if (!pTree)
        return -1;
    int intIndex = 0;
    for (QTreeWidgetItemIterator it(pTree); *it; ++it, ++intIndex) {
        if (*it == pNode)
            return intIndex;
    }
    return -1;
}

QTreeWidgetItem* NodeAtAbsoluteIndex(QTreeWidget* pTree, int intIndex)
{
    // A negative index gives null, and so does an index past the last item, since the iterator
    // then yields null.
    if (intIndex < 0)
        return nullptr;
    QTreeWidgetItemIterator it(pTree);
    for (int i = 0; *it && i < intIndex; ++i)
        ++it;
    return *it;
}

} // namespace

QString TGlobal::WriteTxt(QString strText, QPlainTextEdit* memMemo, bool fClear)
{
    // Returns strText both on success and on failure; a null memo writes nothing.
    return Guarded([] { return QStringLiteral("durante la creazione del log a video"); }, [&] { return strText; },
                   [&] {
                       if (memMemo) {
                           if (fClear)
                               memMemo->clear();
                           // The text is always appended at the end, whatever the cursor's place.
                           memMemo->moveCursor(QTextCursor::End);
                           memMemo->insertPlainText(strText);
                       }
                       return strText;
                   });
}

bool TGlobal::ExistItem(QTreeView* lstLV, QString strItem, QModelIndex& liItem)
{
    // Reset first, so a failure or a miss leaves an invalid index.
    liItem = QModelIndex();
    return Guarded([&] { return Texts().strSearchingItem + txt::Quoted(strItem); }, [] { return false; },
                   [&] {
                       if (!lstLV || !lstLV->model())
                           Raise(QStringLiteral("The list does not exist."));
                       const QAbstractItemModel& model = *lstLV->model();
                       const QModelIndex root = lstLV->rootIndex();
                       const QString strUp = txt::AsciiUpper(strItem);
                       // Only column 0 of the root's direct rows is compared, ignoring ASCII case
                       // only; a null list or model raises, and the call returns false.
                       for (int row = 0, n = model.rowCount(root); row < n; ++row) {
                           const QModelIndex index = model.index(row, 0, root);
                           if (txt::AsciiUpper(index.data(Qt::DisplayRole).toString()) == strUp) {
                               liItem = index;
                               return true;
                           }
                       }
                       return false;
                   });
}

void TGlobal::MouseEnterLabel(QLabel* objLabel, QColor colHilight, bool fUnderlined)
{
    // A null label is ignored, here and in MouseLeaveLabel.
    if (!objLabel)
        return;
    SetLabelLook(objLabel, colHilight, fUnderlined, true);
    objLabel->setCursor(Qt::PointingHandCursor);
}

void TGlobal::MouseLeaveLabel(QLabel* objLabel, QColor colStandard, bool fUnderlined)
{
    if (!objLabel)
        return;
    SetLabelLook(objLabel, colStandard, fUnderlined, false);
    objLabel->unsetCursor();
}

void TGlobal::FitForm(QWidget* frmForm, QWidget* pnlPanel, QLabel* imgCaption)
{
    Guarded([] { return QStringLiteral("durante il ridimensionamento della finestra"); }, [] {},
            [&] {
                if (!frmForm || !pnlPanel || !imgCaption)
                    Raise(QStringLiteral("The window does not exist."));
                imgCaption->move(0, 0);
                // The window's outer width is the image's; the panel fills its inside below the image.
                const int intFrame = frmForm->frameGeometry().width() - frmForm->width();
                frmForm->resize(imgCaption->width() - intFrame, frmForm->height());
                pnlPanel->setGeometry(3, imgCaption->height() + 2, frmForm->width() - 6,
                                      frmForm->height() - imgCaption->height() - 5);
            });
}

void TGlobal::FixTabOrder(QWidget* Parent)
{
    if (!Parent)
        return;
    QList<QWidget*> chain;
    AppendInTabOrder(Parent, chain);
    // Only widgets that Tab can reach take a place in the chain; a container
    // that cannot passes its place on to its children.
    chain.removeIf([](const QWidget* pWidget) { return !(pWidget->focusPolicy() & Qt::TabFocus); });
    // Qt takes a widget that ends the window's ring as already followed by
    // the one that starts it, and would leave that pair alone: a stop of its
    // own at the end of the ring keeps every move a real one.
    QWidget endStop(Parent);
    // The stop is created after the chain was collected, so it is not in the chain; as a stack
    // object it is destroyed when this function returns.
    endStop.setFocusPolicy(Qt::TabFocus);
    // Consecutive pairs are linked in order; a chain of zero or one widget links nothing.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void TGlobal::CloneTreeViewNodes(QTreeWidgetItem* tnFirstSourceNode, QTreeWidget* tvDest, qint32 intIcon,
                                 qint32 intSelectedIcon)
{
    Guarded([] { return QStringLiteral("durante la clonazione della TreeView"); }, [] {},
            [&] {
                if (!tnFirstSourceNode || !tvDest)
                    Raise(QStringLiteral("The tree view does not exist."));
                // The trees agree up to the source node: its place names the destination.
                const int intIndex = AbsoluteIndex(tnFirstSourceNode);
                QTreeWidgetItem* pDestParent = NodeAtAbsoluteIndex(tvDest, intIndex);
                if (!pDestParent)
                    Raise(QStringLiteral("Tree view index out of bounds (%1)").arg(intIndex));
                for (int i = 0; i < tnFirstSourceNode->childCount(); ++i) {
                    QTreeWidgetItem* pSource = tnFirstSourceNode->child(i);
                    // Only column 0's text is copied, and the new nodes go after any children the
                    // destination item already has.
                    auto* pNode = new QTreeWidgetItem(pDestParent, QStringList{pSource->text(0)});
                    pNode->setData(0, kImageIndexRole, intIcon);
                    pNode->setData(0, kSelectedIndexRole, intSelectedIcon);
                    QIcon icon = SystemIcon(intIcon);
                    const QIcon selected = SystemIcon(intSelectedIcon);
                    // A null icon is left off the node, while the roles still keep both indexes.
                    if (!selected.isNull())
                        icon.addPixmap(selected.pixmap(16), QIcon::Selected);
                    if (!icon.isNull())
                        pNode->setIcon(0, icon);
                    // Deeper levels are cloned with image indexes 0 and 0; only the first level
                    // gets intIcon and intSelectedIcon.
                    if (pSource->childCount() > 0)
                        CloneTreeViewNodes(pSource, tvDest, 0, 0);
                }
            });
}

void TGlobal::ClearIcon(QLabel* imgIcon)
{
    Guarded([] { return QStringLiteral("durante la cancellazione dell'icona"); }, [] {},
            [&] {
                if (!imgIcon)
                    Raise(QStringLiteral("The image does not exist."));
                imgIcon->setPixmap(WhiteCanvas(imgIcon));
            });
}

void TGlobal::DisplayIcon(QString strIconFile, QLabel* imgIcon, QLineEdit* labedtFileShow)
{
    Guarded([&] { return QStringLiteral("durante la visualizzazione dell'icona ") + strIconFile; }, [] {},
            [&] {
                // A missing file returns quietly, before the label is checked and without changing
                // it.
                if (!FileExists(strIconFile, true))
                    return;
                if (!imgIcon)
                    Raise(QStringLiteral("The image does not exist."));
                const QIcon icon(strIconFile);
                const QPixmap pixIcon = icon.pixmap(kIconSize, kIconSize);
                if (pixIcon.isNull())
                    Raise(QStringLiteral("Invalid icon"));
                QPixmap canvas = WhiteCanvas(imgIcon);
                {
                    QPainter painter(&canvas);
                    // On a 48 by 40 label the icon is drawn at (8,4); a label smaller than 32
                    // gives a negative offset, and the icon is clipped.
                    painter.drawPixmap((imgIcon->width() - kIconSize) / 2, (imgIcon->height() - kIconSize) / 2,
                                       pixIcon);
                }
                imgIcon->setPixmap(canvas);
                // The file name is shown only after the icon was drawn.
                if (labedtFileShow)
                    labedtFileShow->setText(strIconFile);
            });
}

bool TGlobal::GetImageSize(QString strFileName, qint32& intW, qint32& intH)
{
    // A picture that cannot be read gives False without a message.
    if (!FileExists(strFileName, true))
        return false;
    QImageReader reader(strFileName);
    const QImage image = reader.read();
    // On false, intW and intH keep the values they had.
    if (image.isNull())
        return false;
    intW = image.width();
    intH = image.height();
    return true;
}

QString TGlobal::GetStrColCode(QColor colColor)
{
    return Guarded([] { return QStringLiteral("durante la conversione del codice colore in stringa"); },
                   [] { return QStringLiteral("0"); },
                   [&] {
                       if (!colColor.isValid())
                           Raise(QStringLiteral("Invalid color value"));
                       // Alpha is dropped. Red 0x12, green 0x34 and blue 0x56 give 0x563412,
                       // written as "5649426"; an invalid colour returns "0".
                       const quint32 crdRgb = quint32(colColor.red()) | quint32(colColor.green()) << 8 |
                                              quint32(colColor.blue()) << 16;
                       return QString::number(crdRgb);
                   });
}

void TGlobal::NotAvailableMsg(QString strFunctName)
{
    const QString strTitle = AppTitle();
    // The heading is the function name, or the application title when no name is given; the text
    // ends with the program file's version.
    QVMsgBox(AppWindow(),
             QStringLiteral("Spiacente, ma questa funzione non è stata ancora implementata nella versione "
                            "corrente di ") +
                 strTitle + u'.' + kCrLf + kCrLf +
                 QStringLiteral("Si consiglia di sollecitare l'autore a rendere disponibile un aggiornamento alla "
                                "versione corrente: ") +
                 objAppVer->FileVersion(),
             QStringLiteral("Funzione non implementata"), strFunctName.isEmpty() ? strTitle : strFunctName,
             QVMB_ICON_WARNING, QVMB_BTN_OK);
}

} // namespace vu
