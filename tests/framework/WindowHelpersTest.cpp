// Fonts, centring, open windows and the exit question.
#include "ScopedGlobal.h"

#include "untVistaFuncs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using testing_support::ScopedGlobal;

// The button sits three levels below the form, inside a group box and a panel, and has its own
// size and weight.
TEST(WindowHelpers, SetFontReachesEveryDepthAndKeepsSizes)
{
    ScopedGlobal g;
    QWidget form;
    auto* pGroup = new QGroupBox(&form);
    auto* pPanel = new QWidget(pGroup);
    auto* pButton = new QPushButton(pPanel);
    QFont big = pButton->font();
    big.setPointSize(17);
    big.setBold(true);
    pButton->setFont(big);
    auto* pLabel = new QLabel(&form);

    // SetFont changes the family of the form and every descendant, nested ones included. The
    // button keeps its point size 17 and bold.
    g->SetFont(&form, QStringLiteral("DejaVu Serif"));
    for (QWidget* w : {&form, static_cast<QWidget*>(pGroup), pPanel, static_cast<QWidget*>(pButton),
                       static_cast<QWidget*>(pLabel)})
        EXPECT_EQ(w->font().family(), QStringLiteral("DejaVu Serif")) << w->metaObject()->className();
    EXPECT_EQ(pButton->font().pointSize(), 17);
    EXPECT_TRUE(pButton->font().bold());
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST(WindowHelpers, CenterFormUsesTheUsableArea)
{
    ScopedGlobal g;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Two sizes are tried: a small form and one larger than the usable area. Both are centred in
    // availableGeometry by their frame size, not the client size, with integer halving.
    for (const QSize size : {QSize(301, 199), area.size() + QSize(101, 51)}) {
        QWidget form;
        form.resize(size);
        g->CenterForm(&form);
        const QSize frame = form.frameGeometry().size();
        EXPECT_EQ(form.pos(), QPoint(area.x() + (area.width() - frame.width()) / 2,
                                     area.y() + (area.height() - frame.height()) / 2));
    }
    // Larger than the area: negative offsets from its corner.
    QWidget huge;
    huge.resize(area.size() + QSize(100, 100));
    g->CenterForm(&huge);
    // An oversized form gets a negative offset and sits left of the area's edge.
    EXPECT_LT(huge.pos().x(), area.x());
}

TEST(WindowHelpers, DialogOwnerIsTheWindowABoxStandsAbove)
{
    // DialogOwner is static and is called here without a ScopedGlobal. A hidden or minimised main
    // window yields nullptr.
    EXPECT_EQ(TGlobalBase::DialogOwner(), nullptr) << "no window";
    QMainWindow main;
    EXPECT_EQ(TGlobalBase::DialogOwner(), nullptr) << "the main window hidden";
    main.show();
    // Clearing the active window forces the fallback to the visible main window.
    QApplication::setActiveWindow(nullptr);
    // A command of the tray menu, or a timer: no window is active.
    EXPECT_EQ(TGlobalBase::DialogOwner(), &main) << "no active window";
    main.showMinimized();
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(TGlobalBase::DialogOwner(), nullptr) << "the main window minimised";
    main.showNormal();

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_EQ(TGlobalBase::DialogOwner(), &other) << "another window active";

    // A modal dialog in progress outranks the other active window.
    QDialog modal(&main);
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    EXPECT_EQ(TGlobalBase::DialogOwner(), &modal) << "a modal dialog in progress";
}

// Only an existing top-level widget with the same object name, case included, counts. The probe, a
// child with that name, does not, and the counting widget need not be shown.
TEST(WindowHelpers, IsFormLoadedComparesNames)
{
    ScopedGlobal g;
    EXPECT_FALSE(g->IsFormLoaded(nullptr));
    // A form object whose name no open window has.
    QWidget holder;
    auto* pProbe = new QWidget(&holder);
    pProbe->setObjectName(QStringLiteral("frmBug"));
    EXPECT_FALSE(g->IsFormLoaded(pProbe));
    QWidget wrongCase;
    wrongCase.setObjectName(QStringLiteral("frmbug"));
    EXPECT_FALSE(g->IsFormLoaded(pProbe));
    QWidget frmBug;
    frmBug.setObjectName(QStringLiteral("frmBug"));
    EXPECT_TRUE(g->IsFormLoaded(pProbe));
}

TEST(WindowHelpers, EndProgAsksThenClosesEveryWindow)
{
    ScopedGlobal g;
    QWidget a, b;
    a.show();
    b.show();
    // The presenter returns these scripted answers in turn. The first makes EndProg return false
    // and leave both windows open; the second makes it close them.
    g.presenter.boxAnswers = {7, 6};
    EXPECT_FALSE(g->EndProg(true, true));
    EXPECT_TRUE(a.isVisible() && b.isVisible());
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strText, QStringLiteral("Are you sure you wish to exit?"));
    EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("Exit from Hourvane"));
    EXPECT_EQ(g.presenter.boxes[0].crdStyle, 36u);

    EXPECT_TRUE(g->EndProg(true, true));
    EXPECT_FALSE(a.isVisible() || b.isVisible());

    a.show();
    // Called with false, false, EndProg asks nothing, since the box count stays 2. It returns true
    // and leaves the window shown.
    EXPECT_TRUE(g->EndProg(false, false));
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(g.presenter.boxes.size(), 2);
}

TEST(WindowHelpers, NewerFontsFollowTheirRule)
{
    ScopedGlobal g;
    const bool fSegoe = QFontDatabase::hasFamily(QStringLiteral("Segoe UI"));
    QWidget form;
    QFont font = form.font();
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    form.setFont(font);

    // A version value of 5 leaves the font alone. With 6, the form moves to Segoe UI at size 10,
    // but only where that family is installed.
    TVistaFuncs older(5);
    older.SetVistaFonts(&form);
    EXPECT_EQ(form.font().pointSize(), 9);

    TVistaFuncs vista(6);
    vista.SetVistaFonts(&form);
    // Where the font is not installed nothing changes.
    EXPECT_EQ(form.font().pointSize(), fSegoe ? 10 : 9);

    QFont already = form.font();
    already.setFamily(QStringLiteral("segoe ui"));
    already.setPointSize(9);
    form.setFont(already);
    // A form already on Segoe UI, matched without case, keeps its size 9.
    vista.SetVistaFonts(&form);
    EXPECT_EQ(form.font().pointSize(), 9);

    QFont desktop;
    // SetDesktopIconFonts fills the font it is given and returns the family it chose.
    const QString strName = vista.SetDesktopIconFonts(desktop);
    EXPECT_FALSE(strName.isEmpty());
    EXPECT_EQ(desktop.family(), strName);
}

TEST(WindowHelpers, GlassPanelTakesTheFormColour)
{
    ScopedGlobal g;
    QWidget form;
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, QColor(10, 20, 30));
    form.setPalette(palette);
    QWidget panel(&form);
    // SetupGlass gives the panel the form's Window colour.
    g->objVistaFuncs->SetupGlass(&form, &panel);
    EXPECT_EQ(panel.palette().color(QPalette::Window), QColor(10, 20, 30));
}
