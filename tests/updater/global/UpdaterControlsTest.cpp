// The updater's own control, icon and message helpers, on real widgets.
#include "UpdaterGlobal.h"

#include "untAppVersion.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>

using vu_testing::QuietGlobalTest;

namespace {

// The opening of the error texts checked here. Each continues with the phrase and then ":\r\n".
const QString kMain = QStringLiteral("Si è verificato il seguente errore ");

// Fixture over QuietGlobalTest, which gives each test the global object g and the fNoBoxes flag.
class UpdaterControls : public QuietGlobalTest {
protected:
    // The one error dialog shown, which opens with the phrase.
    void ExpectOneReport(const QString& strPhrase)
    {
        // Cleared before the checks. NotAvailableMsg's test does the same before it looks at its
        // dialogs.
        fNoBoxes = false;
        ASSERT_EQ(g.presenter.tasks.size(), 1);
        // Only the start is fixed, because what follows the CR LF is the error's own message,
        // which depends on the failing call.
        EXPECT_TRUE(g.presenter.tasks[0].strContent.startsWith(kMain + strPhrase + QStringLiteral(":\r\n")))
            << g.presenter.tasks[0].strContent.toStdString();
    }
};

// Saves a solid single-colour image as PNG. A failed save is recorded as a test failure, but the
// path is still returned.
QString WriteImage(const QString& strPath, QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    EXPECT_TRUE(image.save(strPath, "PNG")) << strPath.toStdString();
    return strPath;
}

// The order in which Tab visits the widgets of the list, from the parent on.
QList<QWidget*> TabOrderOf(QWidget* pParent, const QList<QWidget*>& widgets)
{
    QList<QWidget*> order;
    // Starts from the parent's successor and stops on wrapping back to the parent or reaching a
    // null link, so each widget is visited at most once. Widgets not in the list, such as the
    // container, are dropped.
    for (QWidget* p = pParent->nextInFocusChain(); p && p != pParent; p = p->nextInFocusChain()) {
        if (widgets.contains(p))
            order.append(p);
    }
    return order;
}

// A widget Tab can reach; a container is a plain widget, which Tab passes over.
QWidget* Child(QWidget* pParent, const char* pszName, QPoint pos, bool fContainer = false)
{
    // A QLineEdit takes Tab focus, while a plain QWidget has no focus policy by default.
    QWidget* pWidget = fContainer ? new QWidget(pParent) : new QLineEdit(pParent);
    pWidget->setObjectName(QString::fromLatin1(pszName));
    // Every child gets the same 10 by 10 size, so only the top-left corner decides its place. A
    // child's position is relative to its own parent.
    pWidget->setGeometry(QRect(pos, QSize(10, 10)));
    return pWidget;
}

// Object names make a failed comparison print readable lists.
QStringList Names(const QList<QWidget*>& widgets)
{
    QStringList names;
    for (const QWidget* p : widgets)
        names.append(p->objectName());
    return names;
}

} // namespace

TEST_F(UpdaterControls, WriteTxtAppendsAtTheEnd)
{
    // WriteTxt appends at the end of the memo wherever the cursor is and returns the text it was
    // given. With the last argument true, it replaces the content instead.
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("abc"));
    QTextCursor cursor = memo.textCursor();
    // The cursor is put inside "abc", so an insert at the cursor would land between a and b rather
    // than after c.
    cursor.setPosition(1);
    memo.setTextCursor(cursor);
    EXPECT_EQ(g->WriteTxt(QStringLiteral("x.....OK\r\n"), &memo, false), QStringLiteral("x.....OK\r\n"));
    EXPECT_EQ(g->WriteTxt(QStringLiteral("y"), &memo, false), QStringLiteral("y"));
    // The CR LF comes out as one line break in the plain text: "abc" + "x.....OK" + break + "y".
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("abcx.....OK\ny"));
    // After appending, the cursor sits after the last character.
    EXPECT_EQ(memo.textCursor().position(), memo.toPlainText().size());
    g->WriteTxt(QStringLiteral("z"), &memo, true);
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("z"));
    // With no memo, the text is still returned.
    EXPECT_EQ(g->WriteTxt(QStringLiteral("no memo"), nullptr, true), QStringLiteral("no memo"));
}

TEST_F(UpdaterControls, ExistItemGivesTheFirstRow)
{
    // ExistItem looks only at the first column of top-level rows, ignores ASCII letter case and
    // gives the first match: "BETA" finds "beta" at row 1 before "Beta" at row 2.
    QStandardItemModel model;
    for (const char* psz : {"Alpha", "beta", "Beta"})
        model.appendRow({new QStandardItem(QString::fromLatin1(psz)), new QStandardItem(QStringLiteral("gamma"))});
    QTreeView view;
    view.setModel(&model);
    QModelIndex item;
    EXPECT_TRUE(g->ExistItem(&view, QStringLiteral("BETA"), item));
    EXPECT_EQ(item, model.index(1, 0));
    // Sub-items are not looked at, and a miss leaves no row.
    EXPECT_FALSE(g->ExistItem(&view, QStringLiteral("gamma"), item));
    // A miss resets the out index, which held row 1 from the call before.
    EXPECT_FALSE(item.isValid());
    // An accented à is not matched with A.
    EXPECT_FALSE(g->ExistItem(&view, QStringLiteral("àlpha"), item));
}

TEST_F(UpdaterControls, ExistItemWithoutAList)
{
    QModelIndex item;
    // A null list returns false and shows one error dialog naming the searched text.
    EXPECT_FALSE(g->ExistItem(nullptr, QStringLiteral("x"), item));
    ExpectOneReport(QStringLiteral("durante la ricerca nella lista dell'elemento \"x\""));
}

TEST_F(UpdaterControls, LabelLooksTakeTheirColour)
{
    QWidget window;
    // Owned by window, which deletes it.
    QLabel& label = *new QLabel(&window);
    QFont font = label.font();
    // Bold and italic are set first so that their removal can be seen.
    font.setBold(true);
    font.setItalic(true);
    label.setFont(font);

    // Entering sets the text colour, drops bold and italic, underlines when asked and shows the
    // pointing hand.
    g->MouseEnterLabel(&label, QColor(0, 128, 0), true);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_TRUE(label.font().underline());
    EXPECT_FALSE(label.font().bold() || label.font().italic());
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);

    // Leaving sets the colour and drops underline, bold, italic and the label's own cursor.
    g->MouseLeaveLabel(&label, QColor(0, 0, 255), true);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_FALSE(label.font().underline() || label.font().bold() || label.font().italic());
    // WA_SetCursor is clear once the label's cursor has been unset.
    EXPECT_FALSE(label.testAttribute(Qt::WA_SetCursor));

    // Without fUnderlined the font stays as it is.
    label.setFont(font);
    g->MouseEnterLabel(&label, QColor(255, 0, 0), false);
    EXPECT_TRUE(label.font().bold());
    EXPECT_FALSE(label.font().underline());
    // A null label is passed here with no dialog checked for.
    g->MouseLeaveLabel(nullptr, QColor(255, 0, 0), true);
}

TEST_F(UpdaterControls, FitFormLaysThePanelBelowTheCaption)
{
    // FitForm moves the caption to the corner, gives the form the caption's width and places the
    // panel below it.
    QWidget form;
    form.resize(500, 300);
    auto* pCaption = new QLabel(&form);
    pCaption->setGeometry(10, 10, 200, 40);
    auto* pPanel = new QWidget(&form);
    g->FitForm(&form, pPanel, pCaption);
    EXPECT_EQ(pCaption->pos(), QPoint(0, 0));
    EXPECT_EQ(form.width(), 200);
    // The panel sits 3 pixels in from each side and the bottom, and 2 below the 40-pixel caption:
    // x 3, width 200 − 6 = 194, y 40 + 2 = 42, height 300 − 42 − 3 = 255.
    EXPECT_EQ(pPanel->geometry(), QRect(3, 42, 194, 255));
}

TEST_F(UpdaterControls, FitFormWithoutAPanel)
{
    QWidget form;
    QLabel caption(&form);
    // A null panel makes FitForm show one error dialog.
    g->FitForm(&form, nullptr, &caption);
    ExpectOneReport(QStringLiteral("durante il ridimensionamento della finestra"));
}

TEST_F(UpdaterControls, FixTabOrderByPosition)
{
    // FixTabOrder orders widgets by top, then by left, and keeps creation order for equal
    // positions. A container's children, sorted the same way, take the container's place.
    QWidget parent;
    QWidget* pA = Child(&parent, "A", {50, 10});
    QWidget* pP = Child(&parent, "P", {0, 30}, true);
    QWidget* pP1 = Child(pP, "P1", {20, 0});
    QWidget* pP2 = Child(pP, "P2", {0, 0});
    // C at y 0 comes first. B, A and D share y 10 and go by x, with D after A because D was made
    // later. P at y 30 comes last, and inside it P2 at x 0 precedes P1 at x 20.
    QWidget* pC = Child(&parent, "C", {100, 0});
    QWidget* pD = Child(&parent, "D", {50, 10}); // where A is: after it
    QWidget* pB = Child(&parent, "B", {5, 10});
    // The panel itself takes no focus: Tab goes through its children in its place.
    const QList<QWidget*> all{pA, pP1, pP2, pC, pD, pB};
    g->FixTabOrder(&parent);
    EXPECT_EQ(Names(TabOrderOf(&parent, all)),
              (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("D"),
                           QStringLiteral("P2"), QStringLiteral("P1")}));
}

TEST_F(UpdaterControls, FixTabOrderOnOneRowGoesLeftToRight)
{
    QWidget parent;
    // Three children on one row, made right to left, come out left to right.
    QWidget* pRight = Child(&parent, "right", {80, 4});
    QWidget* pLeft = Child(&parent, "left", {10, 4});
    QWidget* pMiddle = Child(&parent, "middle", {40, 4});
    g->FixTabOrder(&parent);
    EXPECT_EQ(Names(TabOrderOf(&parent, {pRight, pLeft, pMiddle})),
              (QStringList{QStringLiteral("left"), QStringLiteral("middle"), QStringLiteral("right")}));
}

TEST_F(UpdaterControls, CloneTreeViewNodes)
{
    // CloneTreeViewNodes copies the subtree below a source node under the destination node that
    // corresponds to it, here R.
    QTreeWidget source;
    auto* pOther = new QTreeWidgetItem(&source, {QStringLiteral("X")});
    new QTreeWidgetItem(pOther, {QStringLiteral("X1")});
    auto* pRoot = new QTreeWidgetItem(&source, {QStringLiteral("R")});
    auto* pA = new QTreeWidgetItem(pRoot, {QStringLiteral("A")});
    new QTreeWidgetItem(pA, {QStringLiteral("A1")});
    auto* pA2 = new QTreeWidgetItem(pA, {QStringLiteral("A2")});
    new QTreeWidgetItem(pA2, {QStringLiteral("A2x")});
    new QTreeWidgetItem(pRoot, {QStringLiteral("B")});

    // The destination agrees with the source up to R.
    QTreeWidget dest;
    auto* pDestOther = new QTreeWidgetItem(&dest, {QStringLiteral("X")});
    new QTreeWidgetItem(pDestOther, {QStringLiteral("X1")});
    auto* pDestRoot = new QTreeWidgetItem(&dest, {QStringLiteral("R")});

    // First-level copies get image index 5 and selected index 6. Deeper copies hold 0 in both
    // roles, as the table below checks.
    g->CloneTreeViewNodes(pRoot, &dest, 5, 6);
    // Follows child indexes down from the destination R and yields null as soon as a step is
    // missing, so a short copy fails the ASSERT_NE instead of dereferencing null.
    const auto node = [&](std::initializer_list<int> path) {
        QTreeWidgetItem* p = pDestRoot;
        for (int i : path)
            p = p ? p->child(i) : nullptr;
        return p;
    };
    ASSERT_EQ(pDestRoot->childCount(), 2);
    const struct {
        QTreeWidgetItem* pNode;
        QString strText;
        int intIcon;
        int intSelected;
        int intChildren;
    } want[] = {
        {node({0}), QStringLiteral("A"), 5, 6, 2},
        {node({0, 0}), QStringLiteral("A1"), 0, 0, 0},
        {node({0, 1}), QStringLiteral("A2"), 0, 0, 1},
        {node({0, 1, 0}), QStringLiteral("A2x"), 0, 0, 0},
        {node({1}), QStringLiteral("B"), 5, 6, 0},
    };
    for (const auto& w : want) {
        ASSERT_NE(w.pNode, nullptr) << w.strText.toStdString();
        EXPECT_EQ(w.pNode->text(0), w.strText);
        EXPECT_EQ(w.pNode->data(0, vu::TGlobal::kImageIndexRole).toInt(), w.intIcon) << w.strText.toStdString();
        EXPECT_EQ(w.pNode->data(0, vu::TGlobal::kSelectedIndexRole).toInt(), w.intSelected)
            << w.strText.toStdString();
        EXPECT_EQ(w.pNode->childCount(), w.intChildren) << w.strText.toStdString();
    }
    // The destination's X branch is left as it was.
    EXPECT_EQ(pDestOther->childCount(), 1);
}

TEST_F(UpdaterControls, CloneIntoATreeThatEndsTooSoon)
{
    // The destination has no second top-level item to match R, so nothing is copied and one error
    // dialog is shown.
    QTreeWidget source;
    auto* pFirst = new QTreeWidgetItem(&source, {QStringLiteral("X")});
    auto* pSecond = new QTreeWidgetItem(&source, {QStringLiteral("R")});
    new QTreeWidgetItem(pSecond, {QStringLiteral("A")});
    Q_UNUSED(pFirst);
    QTreeWidget dest;
    new QTreeWidgetItem(&dest, {QStringLiteral("X")});
    g->CloneTreeViewNodes(pSecond, &dest, 1, 1);
    EXPECT_EQ(dest.topLevelItemCount(), 1);
    EXPECT_EQ(dest.topLevelItem(0)->childCount(), 0);
    ExpectOneReport(QStringLiteral("durante la clonazione della TreeView"));
}

TEST_F(UpdaterControls, ClearIconPaintsTheImageWhite)
{
    // ClearIcon gives the label a white pixmap of the label's own size, 20 by 10 here.
    QLabel image;
    image.resize(20, 10);
    g->ClearIcon(&image);
    const QImage picture = image.pixmap().toImage();
    ASSERT_EQ(picture.size(), QSize(20, 10));
    // ASSERT stops at the first wrong pixel instead of reporting all 200.
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(picture.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
    }
}

TEST_F(UpdaterControls, ClearIconWithoutAnImage)
{
    // A null label gives one error dialog.
    g->ClearIcon(nullptr);
    ExpectOneReport(QStringLiteral("durante la cancellazione dell'icona"));
}

TEST_F(UpdaterControls, DisplayIconCentresItOnWhite)
{
    // DisplayIcon centres the image on a white picture of the label's size and writes the path
    // into the line edit.
    QTemporaryDir dir;
    const QString strIcon = WriteImage(dir.filePath(QStringLiteral("app.png")), {32, 32}, Qt::red);
    QLabel image;
    image.resize(64, 48);
    QLineEdit edit;
    g->DisplayIcon(strIcon, &image, &edit);
    const QImage picture = image.pixmap().toImage();
    ASSERT_EQ(picture.size(), QSize(64, 48));
    // The icon covers (16, 8) to (47, 39).
    EXPECT_EQ(picture.pixelColor(16, 8), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(47, 39), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(15, 8), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(16, 7), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(48, 39), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(47, 40), QColor(Qt::white));
    EXPECT_EQ(edit.text(), strIcon);
}

TEST_F(UpdaterControls, DisplayIconOfAMissingFileChangesNothing)
{
    QTemporaryDir dir;
    QLabel image;
    image.resize(64, 48);
    QLineEdit edit(QStringLiteral("before"));
    // A missing file leaves the label without a pixmap and the edit unchanged, and null widgets
    // are accepted. No dialog is checked for.
    g->DisplayIcon(dir.filePath(QStringLiteral("none.ico")), &image, &edit);
    g->DisplayIcon(dir.filePath(QStringLiteral("none.ico")), nullptr, nullptr);
    EXPECT_TRUE(image.pixmap().isNull());
    EXPECT_EQ(edit.text(), QStringLiteral("before"));
}

TEST_F(UpdaterControls, DisplayIconOfAFileThatIsNoIcon)
{
    QTemporaryDir dir;
    // This file exists but cannot be read as an image. It leaves the label without a pixmap and
    // shows one error dialog naming the file.
    const QString strFile = dir.filePath(QStringLiteral("bad.ico"));
    QFile file(strFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an icon");
    file.close();
    QLabel image;
    image.resize(64, 48);
    g->DisplayIcon(strFile, &image, nullptr);
    EXPECT_TRUE(image.pixmap().isNull());
    ExpectOneReport(QStringLiteral("durante la visualizzazione dell'icona ") + strFile);
}

TEST_F(UpdaterControls, GetImageSize)
{
    QTemporaryDir dir;
    const QString strImage = WriteImage(dir.filePath(QStringLiteral("a.png")), {37, 21}, Qt::blue);
    qint32 intW = -1, intH = -1;
    // GetImageSize returns true and fills in the width and height of a readable image.
    EXPECT_TRUE(g->GetImageSize(strImage, intW, intH));
    EXPECT_EQ(intW, 37);
    EXPECT_EQ(intH, 21);

    intW = intH = -1;
    EXPECT_FALSE(g->GetImageSize(dir.filePath(QStringLiteral("missing.png")), intW, intH));
    QFile bad(dir.filePath(QStringLiteral("bad.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    EXPECT_FALSE(g->GetImageSize(bad.fileName(), intW, intH));
    // Both outputs still hold -1 after the two failures, so a failing call leaves them untouched.
    EXPECT_EQ(intW, -1);
    EXPECT_EQ(intH, -1);
}

TEST_F(UpdaterControls, ColourCodeIsTheWindowsRgbValue)
{
    // The code packs red in the low byte, then green, then blue: 1 + 2·256 + 3·65536 = 197121.
    // Pure blue is 255·65536 = 16711680.
    EXPECT_EQ(g->GetStrColCode(QColor(1, 2, 3)), QStringLiteral("197121"));
    EXPECT_EQ(g->GetStrColCode(QColor(0, 0, 255)), QStringLiteral("16711680"));
    EXPECT_EQ(g->GetStrColCode(QColor(255, 0, 0)), QStringLiteral("255"));
    EXPECT_EQ(g->GetStrColCode(QColor(Qt::white)), QStringLiteral("16777215"));
    EXPECT_EQ(g->GetStrColCode(QColor(Qt::black)), QStringLiteral("0"));
}

TEST_F(UpdaterControls, ColourCodeOfNoColour)
{
    // An invalid QColor gives "0" and one error dialog.
    EXPECT_EQ(g->GetStrColCode(QColor()), QStringLiteral("0"));
    ExpectOneReport(QStringLiteral("durante la conversione del codice colore in stringa"));
}

TEST_F(UpdaterControls, NotAvailableMsg)
{
    // NotAvailableMsg shows the same text, title, icon and buttons whatever its argument. The
    // argument becomes the instruction, and an empty one is replaced by the application title.
    fNoBoxes = false;
    // The text ends with the file version read through objAppVer, so the version must be non-empty
    // for the check to mean anything.
    const QString strVersion = g->objAppVer->FileVersion();
    ASSERT_FALSE(strVersion.isEmpty());
    const QString strText =
        QStringLiteral("Spiacente, ma questa funzione non è stata ancora implementata nella versione corrente di "
                       "VantaUpdater.\r\n\r\nSi consiglia di sollecitare l'autore a rendere disponibile un "
                       "aggiornamento alla versione corrente: ") +
        strVersion;
    g->NotAvailableMsg(QStringLiteral("Esporta"));
    g->NotAvailableMsg(QString());
    ASSERT_EQ(g.presenter.tasks.size(), 2);
    for (const auto& task : g.presenter.tasks) {
        EXPECT_EQ(task.strContent, strText);
        EXPECT_EQ(task.strTitle, QStringLiteral("Funzione non implementata"));
        EXPECT_EQ(task.intIcon, 84);
        EXPECT_EQ(task.intButtons, 1);
    }
    EXPECT_EQ(g.presenter.tasks[0].strInstruction, QStringLiteral("Esporta"));
    EXPECT_EQ(g.presenter.tasks[1].strInstruction, vu_testing::kAppTitle);
}
