// List-view, tree-view, icon and control helpers on real widgets.
#include "DesktopFixture.h"
#include "ScopedGlobal.h"

#include <gtest/gtest.h>

#include <QAbstractTableModel>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QProgressBar>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

using testing_support::FakeFolders;
using testing_support::ProgramFileAt;
using testing_support::ScopedGlobal;
using testing_support::WriteBytes;

namespace {

// Prefix expected at the front of every reported error text. The tests compare each recorded box's
// text with this prefix followed by the phrase naming the action, a CRLF line break and the cause.
const QString kMain = QStringLiteral("Following error has occured ");

// Reads the search state that only the search itself changes.
struct SearchState : TGlobalBase {
    // Reaches the search state of any TGlobalBase object through pointers to members named via
    // this derived struct, so the tests can read it without changing it. The cases below show
    // Index holding the row after the last hit, or 0 after a miss, and Term holding the search
    // term in upper case.
    static qint32 Index(TGlobalBase& g) { return g.*(&SearchState::intSearchIndex); }
    static QString Term(TGlobalBase& g) { return g.*(&SearchState::strToSearch); }
};

// A list view over a standard model: each row is its caption and sub-items.
struct List {
    // The column count is set before the rows are appended, so a row may carry fewer cells than
    // there are columns. Every cell is a new QStandardItem that the model takes over.
    explicit List(const QList<QStringList>& rows, int intColumns = 1)
    {
        model.setColumnCount(intColumns);
        for (const QStringList& cells : rows) {
            QList<QStandardItem*> items;
            for (const QString& cell : cells)
                items.append(new QStandardItem(cell));
            model.appendRow(items);
        }
        // Uniform heights make every row as tall as row 0, which ShowRows measures. Without root
        // decoration the tree view draws a flat, unindented list. Row selection makes one selected
        // cell stand for its whole row. With no horizontal scroll bar, the viewport height depends
        // only on the view's height.
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The model is declared before the view, so the view is destroyed first and never holds a
        // pointer to a model that is already gone.
        view.setModel(&model);
    }

    // Returns the column-0 text of each row in model order; the row tests compare this with the
    // expected captions.
    QStringList Captions() const
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.append(model.index(row, 0).data().toString());
        return out;
    }
    // selectedRows() yields one column-0 index for each fully selected row. Sorting makes the
    // comparison independent of the order in which the rows were selected.
    QList<int> Selected() const
    {
        QList<int> rows;
        for (const QModelIndex& index : view.selectionModel()->selectedRows())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Adds each row to whatever is already selected and never clears the selection first, so a
    // test can build a selection of several rows.
    void Select(const QList<int>& rows)
    {
        for (int row : rows)
            view.selectionModel()->select(model.index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Shows the view so that fRowsVisible rows fit in it.
    void ShowRows(double fRowsVisible)
    {
        // The first size is arbitrary. The view must be shown and exposed before visualRect gives
        // real geometry for measuring a row.
        view.resize(300, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const int rowHeight = view.visualRect(model.index(0, 0)).height();
        ASSERT_GT(rowHeight, 0);
        // The frame and header keep their height when the view is resized, so changing the view by
        // delta makes the viewport exactly rowHeight × fRowsVisible tall. Example: rows 20 px high
        // and fRowsVisible 5.5 give a 110 px viewport; with a 170 px viewport the view shrinks by
        // 60 px.
        const int delta = int(rowHeight * fRowsVisible) - view.viewport()->height();
        view.resize(300, view.height() + delta);
    }
    // visualRect is in viewport coordinates, and QRect::bottom() is top + height − 1. A row
    // therefore counts as fully visible only when its last pixel line lies inside the viewport.
    bool FullyVisible(int row) const
    {
        const QRect rect = view.visualRect(model.index(row, 0));
        return rect.isValid() && rect.top() >= 0 && rect.bottom() < view.viewport()->height();
    }
    // True for a row that starts inside the viewport and ends at or past its bottom edge. With 5.5
    // rows shown, row 5 spans 5h to 6h − 1 against a viewport 5.5h high, so it straddles the edge.
    bool PartlyVisible(int row) const
    {
        const QRect rect = view.visualRect(model.index(row, 0));
        return rect.top() < view.viewport()->height() && rect.bottom() >= view.viewport()->height();
    }

    QStandardItemModel model;
    QTreeView view;
};

// Builds single-cell rows, one for each caption, for lists that need only column 0.
QList<QStringList> Rows(const QStringList& captions)
{
    QList<QStringList> rows;
    for (const QString& caption : captions)
        rows.append({caption});
    return rows;
}

// Rows read "row 0", "row 1" and so on. None of these contains "hit" or "ab", so only rows a test
// writes itself can match a search.
QList<QStringList> NumberedRows(int intCount)
{
    QList<QStringList> rows;
    for (int i = 0; i < intCount; ++i)
        rows.append({QStringLiteral("row %1").arg(i)});
    return rows;
}

// A read-only table as the big log list is: data only, no inserting.
class TableModel final : public QAbstractTableModel {
public:
    // Defines no insertRows. QAbstractItemModel's default refuses every insertion, which lets a
    // test see how InsListItem reports a list that takes no new row.
    explicit TableModel(QList<QStringList> rows) : m_rows(std::move(rows)) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // Children of a valid parent are reported as none, so the tree view shows the rows as a
        // flat list.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // The column count comes from the first row, so every row is expected to be as long as the
        // first; an empty table has no columns.
        return parent.isValid() || m_rows.isEmpty() ? 0 : int(m_rows[0].size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the display role carries data; every other role returns an invalid QVariant.
        if (role != Qt::DisplayRole)
            return {};
        return m_rows[index.row()][index.column()];
    }

private:
    QList<QStringList> m_rows;
};

// Rows 1, 4 and 7 hold "ab" in some case.
QList<QStringList> AbRows()
{
    return {{"x0"}, {"xAb"}, {"x2"}, {"x3"}, {"ab"}, {"x5"}, {"x6"}, {"zaB z"}, {"x8"}};
}

// Fills a square image of one colour and saves it as PNG. A failed ASSERT here returns only from
// this helper, not from the calling test.
void WritePng(const QString& strFile, const QColor& color, int intSize = 16)
{
    QImage image(intSize, intSize, QImage::Format_ARGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(strFile, "PNG")) << strFile.toStdString();
}

// Stands in for the icon reader: records the picture files asked for and
// answers them with plain colours, never reading the files; until
// fAnswering, their pictures are still being read.
class PictureProgramIcons final : public platform::IProgramIcons {
public:
    // Holds references to the caller's list and flag, so both must outlive this object. The tests
    // flip fAnswering halfway through to end the pending phase.
    explicit PictureProgramIcons(QStringList& asked, bool& fAnswering) : m_asked(asked), m_fAnswering(fAnswering) {}
    std::optional<QIcon> IconOf(const QString&) override { return QIcon(); }
    std::optional<QIcon> PictureOf(const QString& strFile) override
    {
        // Each request is recorded, including repeats and requests made while pending. This is how
        // a test tells whether a known picture was asked for again.
        m_asked << strFile;
        if (!m_fAnswering)
            return std::nullopt;
        // The colour depends only on the extension, cyan for ".ico" and magenta otherwise, so the
        // tests can see which answer went to which list index.
        const QColor color = strFile.endsWith(QLatin1String(".ico")) ? QColor(Qt::cyan) : QColor(Qt::magenta);
        QPixmap pixmap(16, 16);
        pixmap.fill(color);
        return QIcon(pixmap);
    }

private:
    QStringList& m_asked;
    bool& m_fAnswering;
};



using ListHelpers = testing_support::QuietGlobalTest;
using ListHelpersFind = ListHelpers;
using ListHelpersRows = ListHelpers;
using ListHelpersTree = ListHelpers;
using ListHelpersControls = ListHelpers;

} // namespace

// --- incremental search ---

TEST_F(ListHelpersFind, StepsThroughHitsThenBeginsAgain)
{
    // Hits are rows 1 ("xAb"), 4 ("ab") and 7 ("zaB z"). From index 8, row 8 holds no hit, so the
    // search begins again at the top and finds row 1. Each hit leaves the index at its row + 1.
    List list(AbRows());
    const int expected[] = {1, 4, 7, 1, 4};
    for (int row : expected) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(g->FindInList(&list.view, QStringLiteral("ab")));
        EXPECT_EQ(list.Selected(), QList<int>{row});
        EXPECT_EQ(list.view.currentIndex().row(), row);
        EXPECT_EQ(SearchState::Index(*g), row + 1);
        EXPECT_EQ(SearchState::Term(*g), QStringLiteral("AB"));
    }
}

TEST_F(ListHelpersFind, HitInSubItemOnly)
{
    // Only column 1 of row 2 contains the term, so sub-items are searched as well as captions. The
    // index becomes 3, the hit row + 1.
    List list({{"alpha", "one"}, {"beta", "two"}, {"gamma", "needle here"}}, 2);
    EXPECT_TRUE(g->FindInList(&list.view, QStringLiteral("NEEDLE")));
    EXPECT_EQ(list.Selected(), QList<int>{2});
    EXPECT_EQ(SearchState::Index(*g), 3);
}

TEST_F(ListHelpersFind, BlankTermChangesNothing)
{
    List list(AbRows());
    ASSERT_TRUE(g->FindInList(&list.view, QStringLiteral("ab")));
    // A null term, a term of spaces and one of other control characters all return true and leave
    // the index (2, from the hit on row 1), the stored term and the selection unchanged.
    for (const QString& strBlank : {QString(), QStringLiteral("   "), QStringLiteral("\t\r\n\x01")}) {
        EXPECT_TRUE(g->FindInList(&list.view, strBlank));
        EXPECT_EQ(SearchState::Index(*g), 2);
        EXPECT_EQ(SearchState::Term(*g), QStringLiteral("AB"));
        EXPECT_EQ(list.Selected(), QList<int>{1});
    }
}

TEST_F(ListHelpersFind, MissAfterHitLeavesIndexAtTop)
{
    List list(AbRows());
    // Two hits leave the index at 5. A miss of a new term stores that term in upper case and puts
    // the index back at 0.
    ASSERT_TRUE(g->FindInList(&list.view, QStringLiteral("ab")));
    ASSERT_TRUE(g->FindInList(&list.view, QStringLiteral("ab")));
    EXPECT_FALSE(g->FindInList(&list.view, QStringLiteral("zz")));
    EXPECT_EQ(SearchState::Index(*g), 0);
    EXPECT_EQ(SearchState::Term(*g), QStringLiteral("ZZ"));
    // A miss of the same term again, now from the top, stays a miss.
    EXPECT_FALSE(g->FindInList(&list.view, QStringLiteral("zz")));
    EXPECT_EQ(SearchState::Index(*g), 0);
}

TEST_F(ListHelpersFind, NewTermStartsAtTop)
{
    // Hits for "ab" are rows 1 and 4, which leave the index at 5. Continuing from 5 would find
    // "cd" at row 6, but a new term starts over at the top and finds row 2.
    List list({{"x"}, {"ab"}, {"cd"}, {"x"}, {"ab"}, {"x"}, {"cd"}});
    ASSERT_TRUE(g->FindInList(&list.view, QStringLiteral("ab")));
    ASSERT_TRUE(g->FindInList(&list.view, QStringLiteral("ab")));
    ASSERT_EQ(SearchState::Index(*g), 5);
    EXPECT_TRUE(g->FindInList(&list.view, QStringLiteral("cd")));
    EXPECT_EQ(list.Selected(), QList<int>{2});
}

TEST_F(ListHelpersFind, IndexBeyondEndAfterDeletingRows)
{
    // Three hits leave the index at 8. Removing rows 5 to 8 leaves five rows, so the old index
    // points past the end. The search starts again at the top, finds row 1 and sets the index to
    // 2.
    List list(AbRows());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(g->FindInList(&list.view, QStringLiteral("ab")));
    ASSERT_EQ(SearchState::Index(*g), 8);
    list.model.removeRows(5, 4);
    EXPECT_TRUE(g->FindInList(&list.view, QStringLiteral("ab")));
    EXPECT_EQ(list.Selected(), QList<int>{1});
    EXPECT_EQ(SearchState::Index(*g), 2);
}

TEST_F(ListHelpersFind, OnlyAsciiLettersIgnoreCase)
{
    struct Case {
        QString strTerm;
        bool fHit;
    };
    // Only ASCII letters are upper-cased. "café" becomes "CAFé" and misses "CAFÉ", while "cafÉ"
    // becomes "CAFÉ" and hits. "straße" and "Straße" both become "STRAßE" and match. "STRASSE"
    // misses because ß is not expanded.
    const Case cases[] = {
        {QStringLiteral("café"), false}, // é is not mapped to É
        {QStringLiteral("cafÉ"), true},
        {QStringLiteral("CAF"), true},
        {QStringLiteral("straße"), true},
        {QStringLiteral("STRASSE"), false},
    };
    List list({{"x"}, {"CAFÉ"}, {"Straße"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strTerm.toStdString());
        EXPECT_EQ(g->FindInList(&list.view, c.strTerm), c.fHit);
    }
}

TEST_F(ListHelpersFind, StateIsSharedWithATableModel)
{
    // The index left by one list carries over to the next list searched; both views share the same
    // search state.
    List first(AbRows());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(g->FindInList(&first.view, QStringLiteral("ab")));
    // The second list is shorter than the index the first one left: it starts at its top.
    TableModel model({{"one", "1"}, {"two", "2"}, {"three", "has AB"}, {"four", "4"}});
    QTreeView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    // "aB" upper-cases to the stored "AB", so it counts as the same term. The hit is column 1 of
    // row 2 in a model that is not a QStandardItemModel, and it is selected through the view's
    // selection model.
    EXPECT_TRUE(g->FindInList(&view, QStringLiteral("aB")));
    EXPECT_EQ(view.currentIndex().row(), 2);
    EXPECT_TRUE(view.selectionModel()->isRowSelected(2, QModelIndex()));
    EXPECT_EQ(SearchState::Index(*g), 3);
    // The second search continues from index 3. Row 3 does not match, so the search wraps and
    // lands on row 2 again. A new term with no hit then returns false.
    EXPECT_TRUE(g->FindInList(&view, QStringLiteral("ab")));
    EXPECT_EQ(view.currentIndex().row(), 2);
    EXPECT_FALSE(g->FindInList(&view, QStringLiteral("five")));
}

TEST_F(ListHelpersFind, EveryHitReplacesTheSelectionInEverySelectionMode)
{
    // Each mode builds a fresh list, but the search state lives in the shared g, so it carries
    // over from the previous mode until the miss below resets it.
    for (auto mode : {QAbstractItemView::SingleSelection, QAbstractItemView::ExtendedSelection,
                      QAbstractItemView::MultiSelection}) {
        SCOPED_TRACE(mode);
        List list(AbRows());
        list.view.setSelectionMode(mode);
        // A miss puts the search back at the top for the next case.
        ASSERT_FALSE(g->FindInList(&list.view, QStringLiteral("no such text")));
        // A row the user selected before the search goes too.
        list.view.selectionModel()->select(list.model.index(0, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // In every mode a hit leaves exactly one selected row, which is also the current one; the
        // row selected beforehand and any earlier hit are dropped.
        for (int row : {1, 4}) {
            ASSERT_TRUE(g->FindInList(&list.view, QStringLiteral("ab")));
            EXPECT_EQ(list.Selected(), QList<int>{row});
            EXPECT_EQ(list.view.currentIndex().row(), row);
        }
    }
}

TEST_F(ListHelpersFind, HitIsScrolledFullyIntoView)
{
    for (auto mode : {QAbstractItemView::SingleSelection, QAbstractItemView::ExtendedSelection}) {
        SCOPED_TRACE(mode);
        // Row 5 is renamed so it is the first hit. Showing 5.5 rows leaves it cut off at the
        // bottom before the search. Each hit must then be scrolled until the whole row shows.
        List list(NumberedRows(30));
        list.view.setSelectionMode(mode);
        list.model.setItem(5, 0, new QStandardItem(QStringLiteral("the hit")));
        list.ShowRows(5.5);
        ASSERT_TRUE(list.PartlyVisible(5));
        ASSERT_TRUE(g->FindInList(&list.view, QStringLiteral("hit")));
        EXPECT_TRUE(list.FullyVisible(5));
        // The next search continues after row 5 and reaches row 25, so the view has to scroll down
        // a long way, not just by one row.
        list.model.setItem(25, 0, new QStandardItem(QStringLiteral("far hit")));
        ASSERT_TRUE(g->FindInList(&list.view, QStringLiteral("hit")));
        EXPECT_TRUE(list.FullyVisible(25));
    }
}

// --- rows ---

TEST_F(ListHelpersRows, InsertPositions)
{
    struct Case {
        qint32 intPos;
        int intRow;
        QStringList captions;
    };
    // With three rows, a negative position, the row count (3) or anything beyond it appends at row
    // 3. Position 0 puts the row first, and position 2 puts it before "C". The sub-items fill
    // columns 1 and 2, and icon index 0 leaves the caption without decoration.
    const Case cases[] = {
        {-1, 3, {"A", "B", "C", "X"}}, {-7, 3, {"A", "B", "C", "X"}}, {3, 3, {"A", "B", "C", "X"}},
        {99, 3, {"A", "B", "C", "X"}}, {0, 0, {"X", "A", "B", "C"}},  {2, 2, {"A", "B", "X", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intPos);
        List list(Rows({"A", "B", "C"}), 3);
        const QModelIndex item =
            g->InsListItem(&list.view, QStringLiteral("X"), {QStringLiteral("s1"), QStringLiteral("s2")}, 0, c.intPos,
                           false);
        EXPECT_EQ(item.row(), c.intRow);
        EXPECT_EQ(item.column(), 0);
        EXPECT_EQ(list.Captions(), c.captions);
        EXPECT_EQ(list.model.index(c.intRow, 1).data().toString(), QStringLiteral("s1"));
        EXPECT_EQ(list.model.index(c.intRow, 2).data().toString(), QStringLiteral("s2"));
        EXPECT_FALSE(list.model.index(c.intRow, 0).data(Qt::DecorationRole).isValid());
    }
}

TEST_F(ListHelpersRows, SubItemsBeyondTheColumnsAreKept)
{
    // The model has one column, yet both sub-items are kept: the column count grows to 3, and the
    // search then finds text in the new column.
    List list(Rows({"A"}), 1);
    g->InsListItem(&list.view, QStringLiteral("X"), {QStringLiteral("s1"), QStringLiteral("s2")}, 0, -1, false);
    ASSERT_EQ(list.model.columnCount(), 3);
    EXPECT_EQ(list.model.index(1, 2).data().toString(), QStringLiteral("s2"));
    EXPECT_TRUE(g->FindInList(&list.view, QStringLiteral("S2")));
}

TEST_F(ListHelpersRows, InsertedRowShowsItsIcon)
{
    QTemporaryDir dir;
    const QString strPng = dir.path() + QStringLiteral("/red.png");
    WritePng(strPng, Qt::red);
    QStringList asked;
    bool fAnswering = true;
    ScopedGlobal::Options options;
    options.programIcons = std::make_unique<PictureProgramIcons>(asked, fAnswering);
    ScopedGlobal own(std::move(options));
    const qint32 index = own->GetAssociatedIcon(strPng, 128, true);
    ASSERT_GT(index, 0);
    List list(Rows({"A"}));
    const QModelIndex item = own->InsListItem(&list.view, QStringLiteral("X"), index, -1, false);
    const QIcon icon = item.data(Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::magenta));
    EXPECT_TRUE(own.presenter.boxes.isEmpty());
}

TEST_F(ListHelpersRows, InsertAndSelect)
{
    List list(NumberedRows(40));
    list.view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.Select({0, 1});
    // The row is inserted at position 2, after the selected rows 0 and 1, without selecting it, so
    // the existing selection stays as it was.
    g->InsListItem(&list.view, QStringLiteral("quiet"), 0, 2, false);
    EXPECT_EQ(list.Selected(), (QList<int>{0, 1}));

    // 40 rows plus the quiet one make 41, so appending puts the new row at index 41. With select
    // set, it replaces the selection, becomes current and is scrolled fully into view.
    list.ShowRows(5.5);
    const QModelIndex item = g->InsListItem(&list.view, QStringLiteral("new"), 0, -1, true);
    EXPECT_EQ(item.row(), 41);
    EXPECT_EQ(list.Selected(), QList<int>{41});
    EXPECT_EQ(list.view.currentIndex().row(), 41);
    EXPECT_TRUE(list.FullyVisible(41));
}

TEST_F(ListHelpersRows, ListThatTakesNoRowsReportsTheItem)
{
    // Cleared so that the report of the refused row is recorded in g.presenter.boxes for the
    // checks below.
    fNoBoxes = false;
    TableModel model({{"one"}});
    QTreeView view;
    view.setModel(&model);
    // TableModel refuses new rows, so InsListItem returns an invalid index and reports the caption
    // it tried to insert.
    EXPECT_FALSE(g->InsListItem(&view, QStringLiteral("X"), 0, -1, true).isValid());
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strText,
              kMain + QStringLiteral("inserting into the list item X:\r\nThe list does not take a new row."));
}

TEST_F(ListHelpersRows, ExistItemComparesCaptionsInAsciiUpperCase)
{
    struct Case {
        QString strItem;
        bool fExists;
    };
    // Only column-0 captions count, and they must match in full after ASCII upper-casing. "alp"
    // and "alpha " miss, and "sub" (a sub-item) misses. "élan" upper-cases to "éLAN", which
    // differs from "ÉLAN", while "Élan" matches.
    const Case cases[] = {
        {QStringLiteral("alpha"), true},  {QStringLiteral("ALPHA"), true}, {QStringLiteral("alp"), false},
        {QStringLiteral("sub"), false},   {QStringLiteral("élan"), false}, {QStringLiteral("Élan"), true},
        {QStringLiteral("alpha "), false},
    };
    List list({{"Alpha", "sub"}, {"ÉLAN", "x"}}, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strItem.toStdString());
        EXPECT_EQ(g->ExistItem(&list.view, c.strItem), c.fExists);
    }
}

TEST_F(ListHelpersRows, RemoveItemAsksByCaption)
{
    struct Case {
        bool fConfirm;
        QList<quint32> answers;
        QStringList remaining;
    };
    // Answer 7 keeps the row and answer 6 removes it. Without confirmation the row is removed and
    // no box is shown.
    const Case cases[] = {
        {true, {7}, {"Alpha", "Beta", "Gamma"}},
        {true, {6}, {"Alpha", "Gamma"}},
        {false, {}, {"Alpha", "Gamma"}},
    };
    fNoBoxes = false;
    for (const Case& c : cases) {
        g.presenter.boxes.clear();
        g.presenter.boxAnswers = c.answers;
        // The list is rebuilt for each case, so every case starts from the same three rows.
        List list({{"Alpha", "a"}, {"Beta", "b"}, {"Gamma", "c"}}, 2);
        // Any cell of the row stands for it.
        g->RemoveItem(&list.view, list.model.index(1, 1), c.fConfirm);
        EXPECT_EQ(list.Captions(), c.remaining);
        if (c.fConfirm) {
            ASSERT_EQ(g.presenter.boxes.size(), 1);
            EXPECT_EQ(g.presenter.boxes[0].strText, QStringLiteral("Remove item \"Beta\"?"));
            EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("Confirm removing"));
            EXPECT_EQ(g.presenter.boxes[0].crdStyle, 36u);
        } else {
            EXPECT_TRUE(g.presenter.boxes.isEmpty());
        }
    }
}

TEST_F(ListHelpersRows, DeleteSelectedRows)
{
    struct Case {
        QList<int> selected;
        bool fConf;
        QList<quint32> answers;
        QString strQuestion; // empty: no question
        QStringList remaining;
    };
    const QStringList all{"A", "B", "C", "D", "E"};
    // One selected row gets a fixed question; several get a question with their count in it (3
    // here). As above, answer 6 deletes and 7 keeps. Without confirmation all selected rows go at
    // once. An empty selection asks nothing and changes nothing, even with confirmation on.
    const Case cases[] = {
        {{2}, true, {7}, QStringLiteral("Remove item selected?"), all},
        {{2}, true, {6}, QStringLiteral("Remove item selected?"), {"A", "B", "D", "E"}},
        {{0, 1, 3}, true, {7}, QStringLiteral("Delete3elements?"), all},
        {{0, 1, 3}, true, {6}, QStringLiteral("Delete3elements?"), {"C", "E"}},
        {{1, 2, 3, 4}, false, {}, QString(), {"A"}},
        {{}, true, {}, QString(), all},
    };
    fNoBoxes = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.selected.size()) + " " + c.strQuestion.toStdString());
        g.presenter.boxes.clear();
        g.presenter.boxAnswers = c.answers;
        List list(Rows(all));
        list.view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        list.Select(c.selected);
        g->DelSelectedLVItems(&list.view, c.fConf);
        EXPECT_EQ(list.Captions(), c.remaining);
        if (c.strQuestion.isEmpty()) {
            EXPECT_TRUE(g.presenter.boxes.isEmpty());
            continue;
        }
        ASSERT_EQ(g.presenter.boxes.size(), 1);
        EXPECT_EQ(g.presenter.boxes[0].strText, c.strQuestion);
        EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("Confirm removing"));
        EXPECT_EQ(g.presenter.boxes[0].crdStyle, 36u);
    }
}

TEST_F(ListHelpersRows, SelectLastAllowsAPartlyVisibleRow)
{
    // Six rows with 5.5 shown leave row 5 partly visible. Selecting it must replace the earlier
    // selection of rows 1 and 2 and must not scroll, because a partly visible row is accepted.
    List list(NumberedRows(6));
    list.view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.Select({1, 2});
    list.ShowRows(5.5);
    ASSERT_TRUE(list.PartlyVisible(5));
    g->SelectLastListItem(&list.view);
    EXPECT_EQ(list.Selected(), QList<int>{5});
    EXPECT_EQ(list.view.currentIndex().row(), 5);
    EXPECT_EQ(list.view.verticalScrollBar()->value(), 0);

    // With 30 more rows the last row is 35 and lies far below the viewport, so the view must
    // scroll until that row at least overlaps the viewport.
    for (int i = 0; i < 30; ++i)
        list.model.appendRow(new QStandardItem(QStringLiteral("more")));
    g->SelectLastListItem(&list.view);
    EXPECT_EQ(list.Selected(), QList<int>{35});
    EXPECT_FALSE(list.view.visualRect(list.model.index(35, 0)).isEmpty());
    EXPECT_TRUE(list.view.visualRect(list.model.index(35, 0)).intersects(list.view.viewport()->rect()));
}

TEST_F(ListHelpersRows, SelectLastOfAnEmptyListSelectsNothing)
{
    // An empty row list gives a model with no rows; selecting the last row then selects nothing.
    List list({});
    g->SelectLastListItem(&list.view);
    EXPECT_TRUE(list.view.selectionModel()->selection().isEmpty());
}

TEST_F(ListHelpersRows, EndKeyMovesToTheLastRow)
{
    // The last row must become current and the only selected row, and be fully visible, both when
    // there is a current row (3) and when there is none (−1).
    for (int intCurrent : {-1, 3}) {
        SCOPED_TRACE(intCurrent);
        List list(NumberedRows(50));
        list.ShowRows(5.5);
        if (intCurrent >= 0)
            list.view.setCurrentIndex(list.model.index(intCurrent, 0));
        else
            list.view.selectionModel()->clearCurrentIndex();
        ASSERT_EQ(list.view.currentIndex().row(), intCurrent);
        g->SelectLastLVItemFast(&list.view);
        EXPECT_EQ(list.view.currentIndex().row(), 49);
        EXPECT_EQ(list.Selected(), QList<int>{49});
        EXPECT_TRUE(list.FullyVisible(49));
    }
}

TEST_F(ListHelpersRows, EndKeyOfADisabledListStillSelectsTheLastRow)
{
    // The view is disabled, yet the last row still becomes current and selected.
    List list(NumberedRows(50));
    list.view.setEnabled(false);
    g->SelectLastLVItemFast(&list.view);
    EXPECT_EQ(list.view.currentIndex().row(), 49);
    EXPECT_EQ(list.Selected(), QList<int>{49});
}

TEST_F(ListHelpersRows, DeselectAll)
{
    List list(NumberedRows(4));
    list.view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.Select({0, 2});
    // Only the selection is cleared; all four rows stay in the model.
    g->DeselectAllListItems(&list.view);
    EXPECT_TRUE(list.view.selectionModel()->selection().isEmpty());
    EXPECT_EQ(list.Captions().size(), 4);
}

TEST_F(ListHelpersRows, ResizeColumnToFillTheView)
{
    struct Case {
        int intViewWidth;
        qint32 intColInd;
        QList<int> widths;
    };
    // The chosen column (−1 means the last) gets the view width minus the other columns minus 30.
    // Example: 400 − 100 − 80 − 30 = 190 for the last column. Column indices 3 and 7 lie outside
    // the three columns, and a result of 0 or less changes nothing, as at widths 200 and 210. At
    // width 211 the result is 1.
    const Case cases[] = {
        {400, -1, {100, 80, 190}}, {400, 1, {100, 210, 60}}, {400, 0, {230, 80, 60}},
        {400, 2, {100, 80, 190}},  {400, 3, {100, 80, 60}},  {400, 7, {100, 80, 60}},
        // Narrower than the other columns and 30 pixels: nothing changes.
        {200, -1, {100, 80, 60}},  {210, -1, {100, 80, 60}}, {211, -1, {100, 80, 1}},
        {150, 0, {100, 80, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.intViewWidth) + " col " + ::testing::PrintToString(c.intColInd));
        List list(Rows({"A"}), 3);
        // Without stretching, the header would resize the last section itself and hide the
        // computed width. A minimum section size of 1 allows the case whose result is 1.
        list.view.header()->setStretchLastSection(false);
        list.view.header()->setMinimumSectionSize(1);
        const int start[] = {100, 80, 60};
        for (int col = 0; col < 3; ++col)
            list.view.header()->resizeSection(col, start[col]);
        list.view.resize(c.intViewWidth, 100);
        g->ResizeLVLastCol(&list.view, c.intColInd);
        QList<int> widths;
        for (int col = 0; col < 3; ++col)
            widths.append(list.view.header()->sectionSize(col));
        EXPECT_EQ(widths, c.widths);
    }
}

TEST_F(ListHelpersRows, IconSizeOfTheViews)
{
    List list(Rows({"A"}));
    QTreeWidget tree;
    // Small icons mean 16 × 16 and large icons 32 × 32. The first argument may be null, as for the
    // plain list view, and the tree widget is passed as both arguments.
    for (bool fSmall : {true, false}) {
        const QSize size = fSmall ? QSize(16, 16) : QSize(32, 32);
        g->GetSystemListFileIcons(nullptr, &list.view, fSmall);
        g->GetSystemListFileIcons(&tree, &tree, fSmall);
        EXPECT_EQ(list.view.iconSize(), size);
        EXPECT_EQ(tree.iconSize(), size);
    }
}

// --- tree views ---

namespace {

// Root1 { A { A1, Dup }, B }, Root2 { C }, Dup
struct Tree {
    // Items created with the tree or another item as parent are owned by it and deleted with the
    // tree. The pointer fields only point at them. The two "Dup" nodes at different depths let the
    // tests check the order in which nodes are searched.
    Tree()
    {
        root1 = new QTreeWidgetItem(&tree, {QStringLiteral("Root1")});
        a = new QTreeWidgetItem(root1, {QStringLiteral("A")});
        a1 = new QTreeWidgetItem(a, {QStringLiteral("A1")});
        dupDeep = new QTreeWidgetItem(a, {QStringLiteral("Dup")});
        b = new QTreeWidgetItem(root1, {QStringLiteral("B")});
        root2 = new QTreeWidgetItem(&tree, {QStringLiteral("Root2")});
        c = new QTreeWidgetItem(root2, {QStringLiteral("C")});
        dupTop = new QTreeWidgetItem(&tree, {QStringLiteral("Dup")});
    }
    QTreeWidget tree;
    QTreeWidgetItem *root1, *a, *a1, *dupDeep, *b, *root2, *c, *dupTop;
};

} // namespace

TEST_F(ListHelpersTree, FullPathOfNodes)
{
    Tree t;
    struct Case {
        QTreeWidgetItem* pNode;
        bool fIncludeRoot;
        QString strSep;
        QString strPath;
    };
    // As the cases show, only Root1, the first top-level item, is treated as the root. Leaving it
    // out drops it from A1's path and empties its own path, while Root2 stays in C's path and in
    // its own. A null node gives an empty string.
    const Case cases[] = {
        {t.root1, false, QStringLiteral("/"), QString()},
        {t.root1, true, QStringLiteral("/"), QStringLiteral("Root1")},
        {t.a1, false, QStringLiteral("\\"), QStringLiteral("A\\A1")},
        {t.a1, true, QStringLiteral(" > "), QStringLiteral("Root1 > A > A1")},
        {t.c, false, QStringLiteral("/"), QStringLiteral("Root2/C")},
        {t.root2, false, QStringLiteral("/"), QStringLiteral("Root2")},
        {t.dupTop, true, QStringLiteral("/"), QStringLiteral("Dup")},
        {nullptr, true, QStringLiteral("/"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strPath.toStdString());
        EXPECT_EQ(g->GetFullPathTreeViewNode(c.pNode, c.fIncludeRoot, c.strSep), c.strPath);
    }
}

TEST_F(ListHelpersTree, NodeFromText)
{
    Tree t;
    struct Case {
        QString strText;
        bool fFullPath;
        QTreeWidgetItem* pNode;
    };
    // By text alone, names match case-sensitively, and the first node met depth-first in tree
    // order wins, so the "Dup" under A beats the top-level one. Full paths start below Root1 and
    // use "/": "Root1/A/A1" fails, and so does the bare "A1".
    const Case cases[] = {
        {QStringLiteral("A1"), false, t.a1},
        {QStringLiteral("a1"), false, nullptr},
        {QStringLiteral("Dup"), false, t.dupDeep}, // depth first, in the tree's order
        {QStringLiteral("A/A1"), true, t.a1},
        {QStringLiteral("A/Dup"), true, t.dupDeep},
        {QStringLiteral("Dup"), true, t.dupTop},
        {QStringLiteral("Root2/C"), true, t.c},
        {QStringLiteral("Root1/A/A1"), true, nullptr},
        {QStringLiteral("A1"), true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strText.toStdString() + (c.fFullPath ? " path" : ""));
        EXPECT_EQ(g->GetNodeFromText(&t.tree, c.strText, c.fFullPath), c.pNode);
    }
}

TEST_F(ListHelpersTree, BoldNode)
{
    Tree t;
    // The italic tree font is inherited by the items, so the checks show that bolding keeps italic
    // and only touches the node that is given.
    QFont font = t.tree.font();
    font.setItalic(true);
    t.tree.setFont(font);
    g->BoldTreeNode(t.a, true);
    EXPECT_TRUE(t.a->font(0).bold());
    EXPECT_TRUE(t.a->font(0).italic());
    EXPECT_FALSE(t.b->font(0).bold());
    g->BoldTreeNode(t.a, false);
    EXPECT_FALSE(t.a->font(0).bold());
    // A null node must be accepted; the test only needs the call to return.
    g->BoldTreeNode(nullptr, true);
}

// --- icons ---

namespace {

// A small icon theme in a temporary folder, made the current theme.
class ListHelpersIcons : public ::testing::Test {
protected:
    // QIcon's theme search paths and theme name are process-wide, so they are saved here and
    // restored in TearDown, and a theme set up by one test does not leak into the next.
    void SetUp() override
    {
        m_savedPaths = QIcon::themeSearchPaths();
        m_savedName = QIcon::themeName();
    }
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(m_savedPaths);
        QIcon::setThemeName(m_savedName);
    }
    void UseTheme(const QStringList& iconNames)
    {
        // The index declares one fixed 16-pixel mimetypes folder, and each icon is a green PNG
        // named after its theme icon. The theme name must match the folder name under the search
        // path, which is the temporary folder deleted with the fixture.
        const QString strTheme = m_dir.path() + QStringLiteral("/hvtest");
        QDir().mkpath(strTheme + QStringLiteral("/16x16/mimetypes"));
        WriteBytes(strTheme + QStringLiteral("/index.theme"),
                   "[Icon Theme]\nName=hvtest\nDirectories=16x16/mimetypes\n\n"
                   "[16x16/mimetypes]\nSize=16\nContext=MimeTypes\nType=Fixed\n");
        for (const QString& strName : iconNames)
            WritePng(strTheme + QStringLiteral("/16x16/mimetypes/") + strName + QStringLiteral(".png"), Qt::green);
        QIcon::setThemeSearchPaths({m_dir.path()});
        QIcon::setThemeName(QStringLiteral("hvtest"));
    }

    QTemporaryDir m_dir;

private:
    QStringList m_savedPaths;
    QString m_savedName;
};

} // namespace

TEST_F(ListHelpersIcons, TypeIconsFromTheName)
{
    // This ScopedGlobal has no picture reader, so every index comes from the theme by name.
    // Attribute 16 gives the folder icon even for "pics.txt", while attribute 128 gives the icon
    // of the file's type.
    ScopedGlobal g;
    UseTheme({"text-plain", "text-x-generic", "folder", "image-x-generic"});
    struct Case {
        QString strName;
        quint32 crdAttrs;
        qint32 intIndex;
        QString strIcon;
    };
    // New icons are appended; equal icons share their index.
    const Case cases[] = {
        {QStringLiteral("/docs/a.txt"), 128, 1, QStringLiteral("text-plain")},
        {QStringLiteral("B.TXT"), 128, 1, QStringLiteral("text-plain")},
        {QStringLiteral("/var/log/notes.log"), 128, 2, QStringLiteral("text-x-generic")},
        {QStringLiteral("/home/u/Music"), 16, 3, QStringLiteral("folder")},
        {QStringLiteral("/home/u/pics.txt"), 16, 3, QStringLiteral("folder")},
        {QStringLiteral("/x/prog.zzqq"), 128, -1, QString()},
        {QStringLiteral("/usr/bin/prog"), 128, -1, QString()},
        {QStringLiteral("missing.png"), 128, 4, QStringLiteral("image-x-generic")},
        {QStringLiteral("again.txt"), 128, 1, QStringLiteral("text-plain")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strName.toStdString());
        const qint32 index = g->GetAssociatedIcon(c.strName, c.crdAttrs, true);
        EXPECT_EQ(index, c.intIndex);
        EXPECT_EQ(g->SystemIcon(index).name(), c.strIcon);
    }
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

// A user's picture file is decoded by the icon reader, which takes PNG and
// refuses ICO and canvases past its limit: those get the type's icon, and
// this session has no icon theme.
TEST_F(ListHelpersIcons, IconFilesAreTheirOwnPictureThroughTheReader)
{
    // The canonical path makes the cases' paths match what the reader resolves. The
    // "sub/../red.png" case is expected to land on red.png's index 1.
    const QString strDir = QFileInfo(m_dir.path()).canonicalFilePath();
    WritePng(strDir + QStringLiteral("/red.png"), Qt::red);
    WritePng(strDir + QStringLiteral("/blue.PNG"), Qt::blue);
    WriteBytes(strDir + QStringLiteral("/broken.ico"), "not an icon");
    QImage ico(16, 16, QImage::Format_ARGB32);
    ico.fill(Qt::green);
    ASSERT_TRUE(ico.save(strDir + QStringLiteral("/good.ico"), "ICO"));
    // One pixel wider than platform::kMaxIconCanvas, so the reader refuses it by size.
    // "folder.png" is made a directory, so its name looks like a picture but no file can be read.
    QImage wide(platform::kMaxIconCanvas + 1, 4, QImage::Format_ARGB32);
    wide.fill(Qt::yellow);
    ASSERT_TRUE(wide.save(strDir + QStringLiteral("/wide.png"), "PNG"));
    QDir().mkpath(strDir + QStringLiteral("/folder.png"));
    QDir().mkpath(strDir + QStringLiteral("/sub"));
    struct Case {
        QString strName;
        qint32 intIndex;
        QColor color;
    };
    const Case cases[] = {
        {strDir + QStringLiteral("/red.png"), 1, Qt::red},
        {strDir + QStringLiteral("/blue.PNG"), 2, Qt::blue},
        {strDir + QStringLiteral("/sub/../red.png"), 1, Qt::red},
        {strDir + QStringLiteral("/missing.png"), -1, QColor()},
        {strDir + QStringLiteral("/broken.ico"), -1, QColor()},
        {strDir + QStringLiteral("/good.ico"), -1, QColor()},
        {strDir + QStringLiteral("/wide.png"), -1, QColor()},
        {strDir + QStringLiteral("/folder.png"), -1, QColor()},
    };
    ScopedGlobal::Options options;
    options.programIcons = testing_support::ProgramIcons(TGlobalBase::ListIconSizes());
    // The reference is taken before the options are moved into g. The reader object itself stays
    // alive inside g, so the reference stays valid as long as g does.
    const platform::IProgramIcons& icons = *options.programIcons;
    ScopedGlobal g(std::move(options));
    // Nothing until the reader has answered.
    EXPECT_EQ(g->GetAssociatedIcon(cases[0].strName, 128, true), -1);
    // The lambda asks for every case again while WaitForProgramIcons waits for the reader. The
    // assertion requires the wait to succeed before the final answers are checked.
    ASSERT_TRUE(testing_support::WaitForProgramIcons(icons, [&] {
        for (const Case& c : cases)
            g->GetAssociatedIcon(c.strName, 128, true);
    }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strName.toStdString());
        const qint32 index = g->GetAssociatedIcon(c.strName, 128, true);
        EXPECT_EQ(index, c.intIndex);
        if (c.intIndex > 0) {
            EXPECT_EQ(g->SystemIcon(index).pixmap(16, 16).toImage().pixelColor(8, 8), c.color);
        }
    }
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

// The process itself never opens a user's picture: it asks for it by path and
// shows what the reader gives once it has arrived; where no reader is, the
// type's icon.
TEST_F(ListHelpersIcons, IconFilesAreAskedOfTheReader)
{
    const QString strDir = m_dir.path();
    // A picture that would cost gigabytes to decode: its header promises a huge canvas.
    WriteBytes(strDir + QStringLiteral("/x.png"),
               QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x7f\xff\0\0\x7f\xff\x08\x06\0\0\0\0\0\0\0", 33) +
                   QByteArray(1 << 20, '\0'));
    WriteBytes(strDir + QStringLiteral("/y.ico"), "whatever");
    {
        QStringList asked;
        bool fAnswering = false;
        ScopedGlobal::Options options;
        options.programIcons = std::make_unique<PictureProgramIcons>(asked, fAnswering);
        ScopedGlobal g(std::move(options));
        for (const char* pszName : {"/x.png", "/y.ico"})
            EXPECT_EQ(g->GetAssociatedIcon(strDir + QLatin1String(pszName), 128, true), -1) << pszName;
        // Both paths were asked for and both answered −1 while the reader was pending.
        EXPECT_EQ(asked, (QStringList{strDir + QStringLiteral("/x.png"), strDir + QStringLiteral("/y.ico")}));
        fAnswering = true;
        // Once the reader answers, the pictures are appended in the order asked, so x.png gets 1
        // (magenta) and y.ico gets 2 (cyan).
        EXPECT_EQ(g->GetAssociatedIcon(strDir + QStringLiteral("/x.png"), 128, true), 1);
        EXPECT_EQ(g->GetAssociatedIcon(strDir + QStringLiteral("/y.ico"), 128, true), 2);
        EXPECT_EQ(g->SystemIcon(1).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::magenta));
        EXPECT_EQ(g->SystemIcon(2).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::cyan));
        // Known once: not asked again.
        EXPECT_EQ(g->GetAssociatedIcon(strDir + QStringLiteral("/x.png"), 128, true), 1);
        // The first four entries are the two pending requests and the two answered ones. The third
        // lookup of x.png adds nothing.
        EXPECT_EQ(asked, (QStringList{strDir + QStringLiteral("/x.png"), strDir + QStringLiteral("/y.ico"),
                                      strDir + QStringLiteral("/x.png"), strDir + QStringLiteral("/y.ico")}));
        EXPECT_TRUE(g.presenter.boxes.isEmpty());
    }
    // A ScopedGlobal without a picture reader, and with no theme set in this test, gives −1 for
    // the same picture, without a report.
    ScopedGlobal g;
    EXPECT_EQ(g->GetAssociatedIcon(strDir + QStringLiteral("/x.png"), 128, true), -1);
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(ListHelpersIcons, SystemIconOutsideTheListIsNull)
{
    QStringList asked;
    bool fAnswering = true;
    ScopedGlobal::Options options;
    options.programIcons = std::make_unique<PictureProgramIcons>(asked, fAnswering);
    ScopedGlobal g(std::move(options));
    WritePng(m_dir.path() + QStringLiteral("/red.png"), Qt::red);
    ASSERT_EQ(g->GetAssociatedIcon(m_dir.path() + QStringLiteral("/red.png"), 128, true), 1);
    // Indices start at 1 and only one icon is stored, so −1, 0 and 2 all lie outside the list and
    // give null icons.
    for (qint32 index : {-1, 0, 2})
        EXPECT_TRUE(g->SystemIcon(index).isNull()) << index;
}

TEST_F(ListHelpersIcons, ProgramWithoutIconGetsTheDeliveredOne)
{
    // The icon file that the build puts in Media beside Hourvane: our own, an
    // ICO that the reader would refuse, read in the process.
    QStringList asked;
    bool fAnswering = true;
    // ProgramFileAt sets the program file to the path in HV_HOURVANE_PATH. The fallback icon is
    // the Media/generic_executable.ico next to that file.
    ScopedGlobal::Options options = ProgramFileAt(QStringLiteral(HV_HOURVANE_PATH));
    options.programIcons = std::make_unique<PictureProgramIcons>(asked, fAnswering);
    ScopedGlobal g(std::move(options));
    const QString strMedia = QFileInfo(QStringLiteral(HV_HOURVANE_PATH)).absolutePath() +
                             QStringLiteral("/Media/generic_executable.ico");
    for (const QString& strProgram :
         {QStringLiteral("/usr/bin/prog"), QStringLiteral("/opt/x/prog.zzqq"), QStringLiteral("/no/such/file")}) {
        SCOPED_TRACE(strProgram.toStdString());
        // Programs without an icon of their own, including a path that does not exist, all share
        // index 1, the delivered icon.
        EXPECT_EQ(g->GetAppIcon(strProgram), 1);
    }
    EXPECT_EQ(g->GetAssociatedIcon(strMedia, 128, true), 1);
    const QList<QSize> sizes = g->SystemIcon(1).availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(asked.isEmpty());

    // A program whose name gives an icon keeps it.
    WritePng(m_dir.path() + QStringLiteral("/tool.png"), Qt::red);
    // A program whose file name yields a picture goes through the reader, gets the next index (2),
    // and is the only path the reader is asked for.
    EXPECT_EQ(g->GetAppIcon(m_dir.path() + QStringLiteral("/tool.png")), 2);
    EXPECT_EQ(asked, QStringList{m_dir.path() + QStringLiteral("/tool.png")});
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(ListHelpersIcons, ProgramIconFromTheTypeWithATheme)
{
    UseTheme({"text-x-script"});
    // No picture reader is given here, so the script's type icon is found in the current theme; it
    // is the first icon and lands on index 1.
    ScopedGlobal g(ProgramFileAt(QStringLiteral(HV_HOURVANE_PATH)));
    const qint32 index = g->GetAppIcon(QStringLiteral("/usr/local/bin/run.sh"));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(g->SystemIcon(index).name(), QStringLiteral("text-x-script"));
}

TEST_F(ListHelpersIcons, NoFallbackFileNoIcon)
{
    // The program file lies in the empty temporary folder, so no Media icon sits next to it; the
    // program gets −1 and nothing is reported.
    ScopedGlobal g(ProgramFileAt(m_dir.path() + QStringLiteral("/Hourvane")));
    EXPECT_EQ(g->GetAppIcon(QStringLiteral("/usr/bin/prog")), -1);
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

namespace {

QColor CentreOf(const QIcon& icon)
{
    // Every icon used in these tests is a single colour, so the centre pixel of its 16-pixel form
    // identifies it.
    return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
}

// Hands out one picture and counts how often it is asked.
class CountingProgramIcons final : public platform::IProgramIcons {
public:
    explicit CountingProgramIcons(int& intCalls, QString strPicture)
        : m_intCalls(intCalls), m_strPicture(std::move(strPicture))
    {
    }
    std::optional<QIcon> IconOf(const QString& strProgram) override
    {
        // Every lookup is counted. Only programs whose path ends in "/own" get a real icon, loaded
        // from the picture file; all others get a null icon.
        ++m_intCalls;
        return strProgram.endsWith(QLatin1String("/own")) ? QIcon(m_strPicture) : QIcon();
    }

private:
    int& m_intCalls;
    QString m_strPicture;
};

} // namespace

// A program's icon is its desktop entry's, from the icon theme, the loose
// pictures or a path; the delivered icon only where there is none.
TEST_F(ListHelpersIcons, ProgramIconFromItsDesktopEntry)
{
    testing_support::DesktopFixture f;
    const QString strRoot = f.Root();
    // Each entry pairs an Exec line with an Icon value, and "@ROOT@" stands for the fixture root,
    // as demo2's expected path shows. The icons come as a theme bitmap, a theme vector icon, a
    // loose picture and a picture at an absolute path. Two entries name icons that cannot be
    // found.
    f.ThemeIcon(QStringLiteral("hv-demo"), Qt::red);
    f.ThemeVectorIcon(QStringLiteral("hv-vector"), Qt::yellow);
    f.Picture(QStringLiteral("b/pixmaps/hv-loose.png"), Qt::blue);
    f.Picture(QStringLiteral("pics/hv-path.png"), Qt::green);
    f.Entry(QStringLiteral("a/applications/demo.desktop"), "hvdemo %U", "hv-demo");
    f.Entry(QStringLiteral("a/applications/demo2.desktop"), "@ROOT@/opt/demo2", "hv-demo.png");
    f.Entry(QStringLiteral("b/applications/loose.desktop"), "loose", "hv-loose");
    f.Entry(QStringLiteral("b/applications/vector.desktop"), "vector", "hv-vector");
    f.Entry(QStringLiteral("b/applications/path.desktop"), "pathprog", "@ROOT@/pics/hv-path.png");
    f.Entry(QStringLiteral("b/applications/missing.desktop"), "missing", "no-such-icon");
    f.Entry(QStringLiteral("b/applications/gonefile.desktop"), "gonefile", "@ROOT@/pics/gone.png");
    for (const char* pszName :
         {"bin/hvdemo", "opt/demo2", "bin/loose", "bin/vector", "bin/pathprog", "bin/missing", "bin/gonefile"})
        f.Program(QLatin1String(pszName));

    ScopedGlobal::Options options = ProgramFileAt(QStringLiteral(HV_HOURVANE_PATH));
    options.programIcons = testing_support::ProgramIcons(TGlobalBase::ListIconSizes());
    const platform::IProgramIcons& icons = *options.programIcons;
    ScopedGlobal g(std::move(options));
    // The index of the delivered icon is taken first; every program without a usable icon is
    // expected to share it.
    const qint32 intGeneric = g->GetAppIcon(QStringLiteral("/usr/bin/no-entry-program"));
    ASSERT_GT(intGeneric, 0);
    struct Case {
        QString strProgram;
        QColor color; // invalid: the delivered icon
    };
    // hvdemo is found through its Exec name despite the "%U" argument, and demo2 through its
    // absolute Exec path. demo2's icon "hv-demo.png" resolves to the same red theme icon as
    // hvdemo. An unknown icon name, a missing picture file and a program without an entry all fall
    // back to the delivered icon.
    const Case cases[] = {
        {strRoot + QStringLiteral("/bin/hvdemo"), Qt::red},
        {strRoot + QStringLiteral("/opt/demo2"), Qt::red},
        {strRoot + QStringLiteral("/bin/loose"), Qt::blue},
        {strRoot + QStringLiteral("/bin/vector"), Qt::yellow},
        {strRoot + QStringLiteral("/bin/pathprog"), Qt::green},
        {strRoot + QStringLiteral("/bin/missing"), QColor()},
        {strRoot + QStringLiteral("/bin/gonefile"), QColor()},
        {QStringLiteral("/usr/bin/no-entry-program"), QColor()},
    };
    // Until the entries and pictures are read, every program has the delivered icon.
    for (const Case& c : cases)
        EXPECT_EQ(g->GetAppIcon(c.strProgram), intGeneric);
    ASSERT_TRUE(testing_support::WaitForProgramIcons(icons, [&] {
        for (const Case& c : cases)
            g->GetAppIcon(c.strProgram);
    }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strProgram.toStdString());
        const qint32 index = g->GetAppIcon(c.strProgram);
        if (c.color.isValid()) {
            EXPECT_NE(index, intGeneric);
            EXPECT_EQ(CentreOf(g->SystemIcon(index)), c.color);
        } else {
            EXPECT_EQ(index, intGeneric);
        }
    }
    // Programs of one theme icon share its place in the list.
    EXPECT_EQ(g->GetAppIcon(strRoot + QStringLiteral("/bin/hvdemo")),
              g->GetAppIcon(strRoot + QStringLiteral("/opt/demo2")));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

// A program without an icon of its own shows its file type's, looked up in
// the icon theme by the reader like the programs' own: a theme whose index
// blocks whoever opens it (a FIFO) holds nothing up.
TEST_F(ListHelpersIcons, ProgramIconFromTheTypeIsReadByTheReader)
{
    struct Case {
        const char* pszName;
        bool fBlockingIndex;
        QColor color; // invalid: the delivered icon
    };
    // Each case builds its own DesktopFixture, so the FIFO index of the second case cannot affect
    // the first.
    for (const Case& c : {Case{"a theme", false, Qt::red}, Case{"a theme whose index is a FIFO", true, QColor()}}) {
        SCOPED_TRACE(c.pszName);
        testing_support::DesktopFixture f;
        // Its data folders stand in for the system's: the types' database comes along.
        ASSERT_TRUE(QDir().mkpath(f.Root() + QStringLiteral("/b")));
        // The symlink brings the system's MIME database into the fake data folders, so the reader
        // can work out that run.sh is a script.
        ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/mime"), f.Root() + QStringLiteral("/b/mime")));
        f.ThemeIcon(QStringLiteral("text-x-script"), Qt::red);
        if (c.fBlockingIndex) {
            // Found first: XDG_DATA_HOME comes before the other data folders.
            const QString strIndex = f.Root() + QStringLiteral("/home/icons/hicolor/index.theme");
            ASSERT_TRUE(QDir().mkpath(QFileInfo(strIndex).path()));
            // Opening a FIFO for reading blocks until a writer appears, so a reader that opens
            // this index would hang. The FIFO case therefore gives the reader a two-second limit.
            ASSERT_EQ(::mkfifo(QFile::encodeName(strIndex).constData(), 0600), 0);
        }
        ScopedGlobal::Options options = ProgramFileAt(QStringLiteral(HV_HOURVANE_PATH));
        options.programIcons = c.fBlockingIndex
                                   ? testing_support::ProgramIcons(TGlobalBase::ListIconSizes(), std::chrono::seconds(2))
                                   : testing_support::ProgramIcons(TGlobalBase::ListIconSizes());
        const platform::IProgramIcons& icons = *options.programIcons;
        ScopedGlobal g(std::move(options));
        const QString strProgram = QStringLiteral("/usr/local/bin/run.sh");
        const qint32 intGeneric = g->GetAppIcon(QStringLiteral("/usr/bin/no-entry-program"));
        ASSERT_GT(intGeneric, 0);
        // Before the reader answers, the script has the delivered icon. Once the wait succeeds, it
        // has the red theme icon, or still the delivered icon when the theme index blocks.
        EXPECT_EQ(g->GetAppIcon(strProgram), intGeneric);
        ASSERT_TRUE(testing_support::WaitForProgramIcons(icons, [&] { g->GetAppIcon(strProgram); }));
        const qint32 index = g->GetAppIcon(strProgram);
        if (c.color.isValid()) {
            EXPECT_NE(index, intGeneric);
            EXPECT_EQ(CentreOf(g->SystemIcon(index)), c.color);
        } else {
            EXPECT_EQ(index, intGeneric);
        }
        EXPECT_TRUE(g.presenter.boxes.isEmpty());
    }
}

TEST_F(ListHelpersIcons, ProgramIconIsLookedUpOncePerProgram)
{
    WritePng(m_dir.path() + QStringLiteral("/own.png"), Qt::red);
    int intCalls = 0;
    ScopedGlobal::Options options = ProgramFileAt(QStringLiteral(HV_HOURVANE_PATH));
    options.programIcons = std::make_unique<CountingProgramIcons>(intCalls, m_dir.path() + QStringLiteral("/own.png"));
    ScopedGlobal g(std::move(options));
    // Each program's first lookup asks the reader once, giving two calls in all. The three repeats
    // of each are answered with the same index and without further calls.
    const qint32 intOwn = g->GetAppIcon(QStringLiteral("/opt/x/own"));
    const qint32 intNone = g->GetAppIcon(QStringLiteral("/opt/x/none"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g->GetAppIcon(QStringLiteral("/opt/x/own")), intOwn);
        EXPECT_EQ(g->GetAppIcon(QStringLiteral("/opt/x/none")), intNone);
    }
    EXPECT_EQ(intCalls, 2);
    EXPECT_EQ(CentreOf(g->SystemIcon(intOwn)), QColor(Qt::red));
    EXPECT_NE(intOwn, intNone);
}

// --- other controls ---

namespace {

class PaintCounter final : public QObject {
public:
    // Counts Paint events sent to the watched widget and returns the base result, so the widget
    // still receives and handles each event.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            ++intPaints;
        return QObject::eventFilter(pWatched, pEvent);
    }
    int intPaints = 0;
};

} // namespace

TEST_F(ListHelpersControls, ProgressBarAndCaption)
{
    struct Case {
        qint64 i64Max;
        qint64 i64Actual;
        int intPos;
        QString strCaption;
    };
    // The position is actual × 100 / max, truncated and capped at 100, and max 0 gives 0.
    // Examples: 1 × 100 / 3 = 33, and 15 of 10 is capped at 100. The largest case needs 64-bit
    // arithmetic: 2.5 × 10¹² × 100 fits in qint64.
    const Case cases[] = {
        {200, 50, 25, QStringLiteral("25%")}, {3, 1, 33, QStringLiteral("33%")},
        {10, 15, 100, QStringLiteral("100%")}, {0, 5, 0, QStringLiteral("0%")},
        {10, 10, 100, QStringLiteral("100%")}, {5'000'000'000'000LL, 2'500'000'000'000LL, 50, QStringLiteral("50%")},
    };
    QProgressBar bar;
    QLabel label;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strCaption.toStdString());
        const int pumpedBefore = g.intPumped;
        // The bar is set to 42 before each call, so a value left over from the previous case
        // cannot pass the check.
        bar.setValue(42);
        g->UpdateProgBar(&bar, c.i64Max, c.i64Actual, &label);
        EXPECT_EQ(bar.value(), c.intPos);
        EXPECT_EQ(label.text(), c.strCaption);
        // Each call with a caption pumps events once, which shows as g.intPumped rising by one.
        // The second call, without a caption, must still set the bar.
        EXPECT_EQ(g.intPumped, pumpedBefore + 1);
        g->UpdateProgBar(&bar, c.i64Max, c.i64Actual, nullptr);
        EXPECT_EQ(bar.value(), c.intPos);
    }
}

TEST_F(ListHelpersControls, CaptionRepaintedAtOnceOnlyWhenItChanges)
{
    QProgressBar bar;
    QLabel label(QStringLiteral("25%"));
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    // Pending paints from showing the label are handled before the filter is installed, so only
    // paints caused by UpdateProgBar are counted.
    QCoreApplication::processEvents();
    PaintCounter counter;
    label.installEventFilter(&counter);
    // The pump is a counter here, so only a repaint at once paints.
    g->UpdateProgBar(&bar, 4, 1, &label);
    EXPECT_EQ(counter.intPaints, 0);
    g->UpdateProgBar(&bar, 4, 2, &label);
    EXPECT_EQ(label.text(), QStringLiteral("50%"));
    EXPECT_GE(counter.intPaints, 1);
}

TEST_F(ListHelpersControls, DateAndTimeInTheUserLocale)
{
    struct Case {
        QLocale locale;
        QTime time;
        QString strText;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QTime(9, 5, 30),
         QStringLiteral("Thursday 7 March 2024 - 09:05")},
        {QLocale(QLocale::English, QLocale::UnitedStates), QTime(21, 59, 59),
         QStringLiteral("Thursday 7 March 2024 - 21:59")},
        {QLocale(QLocale::Italian, QLocale::Italy), QTime(0, 1), QStringLiteral("giovedì 7 marzo 2024 - 00:01")},
    };
    // QLocale::setDefault is process-wide, so the default locale is saved here and restored after
    // the cases.
    const QLocale saved;
    QLabel label;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strText.toStdString());
        QLocale::setDefault(c.locale);
        // g.clock supplies the current time. The text uses the default locale's long day and month
        // names, and the time is always 24-hour hours and minutes, even in the US case; seconds
        // are dropped.
        g.clock.now = QDateTime(QDate(2024, 3, 7), c.time);
        g->UpdateDateTime(&label);
        EXPECT_EQ(label.text(), c.strText);
    }
    QLocale::setDefault(saved);
}

TEST_F(ListHelpersControls, LinkLabelLooks)
{
    for (bool fUnderlined : {true, false}) {
        SCOPED_TRACE(fUnderlined);
        QWidget parent;
        // The label has a parent so that it is not a top-level window.
        QLabel label(QStringLiteral("mail"), &parent);
        QFont font = label.font();
        font.setBold(true);
        font.setItalic(true);
        label.setFont(font);

        // Entering makes the text red and sets a pointing-hand cursor. With underlining, the font
        // becomes underlined and plain; otherwise it is bold and italic. Leaving turns the text
        // blue and unsets the cursor. Leaving also removes the underline, and bold and italic stay
        // only in the non-underlined style.
        g->MouseEnterLabel(&label, fUnderlined);
        EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(label.font().underline(), fUnderlined);
        EXPECT_EQ(label.font().bold(), !fUnderlined);
        EXPECT_EQ(label.font().italic(), !fUnderlined);

        g->MouseLeaveLabel(&label, fUnderlined);
        EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));
        EXPECT_FALSE(label.testAttribute(Qt::WA_SetCursor));
        EXPECT_FALSE(label.font().underline());
        EXPECT_EQ(label.font().bold(), !fUnderlined);
        EXPECT_EQ(label.font().italic(), !fUnderlined);
    }
}

TEST_F(ListHelpersControls, LinkLabelsOnADarkWindowKeepTheirHuesLighter)
{
    QLabel label(QStringLiteral("web"));
    QPalette palette = label.palette();
    // On this dark window colour the link colours keep their hue and full saturation, but their
    // lightness is 170: hue 0 on entering and hue 240 on leaving.
    palette.setColor(QPalette::Window, QColor(40, 44, 52));
    label.setPalette(palette);
    g->MouseEnterLabel(&label, true);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor::fromHsl(0, 255, 170));
    g->MouseLeaveLabel(&label, true);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor::fromHsl(240, 255, 170));
}

TEST_F(ListHelpersControls, LeaveRemovesBoldAndItalicOfTheFont)
{
    QLabel label(QStringLiteral("web"));
    QFont font = label.font();
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    label.setFont(font);
    // In the underlined style, leaving clears bold, italic and underline alike, whatever the font
    // had before.
    g->MouseLeaveLabel(&label, true);
    EXPECT_FALSE(label.font().bold());
    EXPECT_FALSE(label.font().italic());
    EXPECT_FALSE(label.font().underline());
}

TEST_F(ListHelpersControls, ImagePressMovesByOnePixel)
{
    QWidget parent;
    QLabel image(&parent);
    // The position is relative to the parent. Pressing moves the image one pixel right and down,
    // and releasing moves it back.
    image.move(10, 20);
    g->ImageMouseDown(&image);
    EXPECT_EQ(image.pos(), QPoint(11, 21));
    g->ImageMouseUp(&image);
    EXPECT_EQ(image.pos(), QPoint(10, 20));
}

TEST_F(ListHelpersControls, WindowOnTopKeepsItsPlace)
{
    QWidget window;
    window.setGeometry(100, 120, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect geometry = window.geometry();
    // Changing a widget's window flags hides it, so the window must be shown again with the same
    // geometry after each change. Setting on-top twice shows that a repeated change keeps the
    // place as well.
    for (bool fOnTop : {true, true, false}) {
        g->SetWindowOnTop(&window, fOnTop);
        EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), fOnTop);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.geometry(), geometry);
    }
    QWidget hidden;
    // A window that was never shown gets the flag but stays hidden.
    g->SetWindowOnTop(&hidden, true);
    EXPECT_TRUE(hidden.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(hidden.isVisible());
}

TEST_F(ListHelpersControls, GradientFromWhiteToYellow)
{
    QLabel image;
    image.resize(8, 10);
    g->MakeGradient(&image);
    const QImage picture = image.pixmap().toImage();
    ASSERT_EQ(picture.size(), QSize(8, 10));
    // Blue falls by 255/10 per line from line 1 on, rounded half to even.
    const struct {
        int y;
        int blue;
    } lines[] = {{0, 255}, {1, 255}, {2, 229}, {4, 179}, {6, 127}, {8, 77}, {9, 51}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.y);
        for (int x : {0, 7})
            EXPECT_EQ(picture.pixelColor(x, line.y), QColor(255, 255, line.blue));
    }
}

TEST_F(ListHelpersControls, GradientOfNoHeightIsReported)
{
    fNoBoxes = false;
    QLabel image;
    // With a height of 0 no pixmap is made; the division by the height is reported instead, with
    // style 16.
    image.resize(8, 0);
    g->MakeGradient(&image);
    EXPECT_TRUE(image.pixmap().isNull());
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strText,
              kMain + QStringLiteral("filling background gradient:\r\nFloating point division by zero."));
    EXPECT_EQ(g.presenter.boxes[0].crdStyle, 16u);
}

// --- error reports ---

TEST_F(ListHelpersControls, MissingControlsAreReportedWithTheirPhrase)
{
    // Cleared so that each call's report is recorded in g.presenter.boxes and can be checked.
    fNoBoxes = false;
    struct Case {
        std::function<void(TGlobal&)> fnCall;
        QString strText;
    };
    // A view without a model counts as a missing list for FindInList, just as a null pointer does
    // for the other calls.
    QTreeView viewWithoutModel;
    // Each phrase names the action and its argument. RemoveItem's caption is empty because its
    // index is invalid, and the progress bar's phrase shows actual/max as 5/10. The calls that
    // return a value must also return false or null.
    const Case cases[] = {
        {[&](TGlobal& o) { EXPECT_FALSE(o.FindInList(&viewWithoutModel, QStringLiteral("ab"))); },
         QStringLiteral("searching in list for string \"ab\":\r\nThe list view has no model.")},
        {[](TGlobal& o) { EXPECT_FALSE(o.ExistItem(nullptr, QStringLiteral("it"))); },
         QStringLiteral("searching in list for item \"it\":\r\nThe list view does not exist.")},
        {[](TGlobal& o) { o.RemoveItem(nullptr, QModelIndex(), true); },
         QStringLiteral("removing from list the item \"\":\r\nThe list view does not exist.")},
        {[](TGlobal& o) { o.DelSelectedLVItems(nullptr, true); },
         QStringLiteral("removing list items:\r\nThe list view does not exist.")},
        {[](TGlobal& o) { o.SelectLastListItem(nullptr); },
         QStringLiteral("selecting last list item:\r\nThe list view does not exist.")},
        {[](TGlobal& o) { o.SelectLastLVItemFast(nullptr); },
         QStringLiteral("selecting the last listview item:\r\nThe list view does not exist.")},
        {[](TGlobal& o) { o.DeselectAllListItems(nullptr); },
         QStringLiteral("deselecting all list items:\r\nThe list view does not exist.")},
        {[](TGlobal& o) { o.GetSystemListFileIcons(nullptr, nullptr, true); },
         QStringLiteral("creating system list of associated icons to files:\r\nThe view does not exist.")},
        {[](TGlobal& o) { EXPECT_EQ(o.GetNodeFromText(nullptr, QStringLiteral("n"), false), nullptr); },
         QStringLiteral("getting a treeview node called \"n\":\r\nThe tree view does not exist.")},
        {[](TGlobal& o) { o.UpdateProgBar(nullptr, 10, 5, nullptr); },
         QStringLiteral("updating progress bar(5/10):\r\nThe progress bar does not exist.")},
        {[](TGlobal& o) { o.UpdateDateTime(nullptr); },
         QStringLiteral("updating date/time:\r\nThe label does not exist.")},
        {[](TGlobal& o) { o.ImageMouseDown(nullptr); },
         QStringLiteral("handling mouse button clic on the image:\r\nThe image does not exist.")},
        {[](TGlobal& o) { o.ImageMouseUp(nullptr); },
         QStringLiteral("handling mouse button release on the image:\r\nThe image does not exist.")},
        {[](TGlobal& o) { o.SetWindowOnTop(nullptr, true); },
         QStringLiteral("setting window always on top or normal:\r\nThe window does not exist.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strText.toStdString());
        // The boxes are cleared before each case, so exactly one box per call proves one report
        // with the prefix, the phrase and style 16.
        g.presenter.boxes.clear();
        c.fnCall(*g);
        ASSERT_EQ(g.presenter.boxes.size(), 1);
        EXPECT_EQ(g.presenter.boxes[0].strText, kMain + c.strText);
        EXPECT_EQ(g.presenter.boxes[0].crdStyle, 16u);
    }
}
