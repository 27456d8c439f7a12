// Message boxes, task dialogs and their enumerated form.
#include "ScopedGlobal.h"

#include "TaskDialog.h"
#include "untVistaFuncs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <optional>

using testing_support::ScopedGlobal;

// EnMsgBox in its style form returns the scripted answers one per call and records each box; an
// empty title is replaced by "Hourvane", while the style value 36 reaches the presenter unchanged.
TEST(Boxes, StyleBoxTitle)
{
    ScopedGlobal g;
    // boxAnswers is used up in order, so the first box is answered 6 and the second 7.
    g.presenter.boxAnswers = {6, 7};
    EXPECT_EQ(g->EnMsgBox(QStringLiteral("Q?"), QString(), 36), 6u);
    EXPECT_EQ(g->EnMsgBox(QStringLiteral("Q?"), QStringLiteral("  "), 36), 7u);
    ASSERT_EQ(g.presenter.boxes.size(), 2);
    EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("Hourvane"));
    // A title of blanks stays as it is in the style form.
    EXPECT_EQ(g.presenter.boxes[1].strTitle, QStringLiteral("  "));
    EXPECT_EQ(g.presenter.boxes[1].crdStyle, 36u);
}

TEST(Boxes, StyleBoxFailureGivesZeroAndAReport)
{
    ScopedGlobal g;
    // One scripted failure makes the next box fail. The failed box is not recorded, only the
    // report box shown after it, so boxes holds exactly one entry and EnMsgBox returns 0.
    g.presenter.intFailures = 1;
    EXPECT_EQ(g->EnMsgBox(QStringLiteral("Hi"), QStringLiteral("T"), 64), 0u);
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strText,
              QStringLiteral("Following error has occured showing the messagebox:\r\nThe box cannot be shown."));
}

// Each case passes blank title and heading, content "content" and buttons 0, then checks the
// heading, icon, buttons and title that EnMsgBox puts in their place.
TEST(Boxes, TaskDialogDefaultsByIcon)
{
    struct Case {
        qint32 intIcon;
        const char* szHeading;
        int intShownIcon;
    };
    // Icon 0 is shown with icon 81 but gets its own heading. Icon 50 is not in the table, so it
    // keeps its number and its expected heading is the two blanks that were passed in.
    const Case cases[] = {
        {0, "Messagge", 81},        {81, "Information", 81},  {84, "Warning!", 84},      {98, "Error", 98},
        {99, "Question", 99},       {104, "Question (UAC)", 104}, {105, "Error (UAC)", 105}, {106, "OK (UAC)", 106},
        {107, "Warning! (UAC)", 107}, {50, "  ", 50},
    };
    ScopedGlobal g;
    for (const Case& c : cases) {
        g.presenter.tasks.clear();
        // Buttons 0 become 1, and a title of one blank is replaced by the program name.
        g->EnMsgBox(nullptr, QStringLiteral("content"), QStringLiteral(" "), QStringLiteral("  "), c.intIcon, 0);
        ASSERT_EQ(g.presenter.tasks.size(), 1);
        const auto& task = g.presenter.tasks[0];
        EXPECT_EQ(task.strInstruction, QString::fromLatin1(c.szHeading)) << c.intIcon;
        EXPECT_EQ(task.intIcon, c.intShownIcon);
        EXPECT_EQ(task.intButtons, 1);
        // The task-dialog form replaces a title of blanks.
        EXPECT_EQ(task.strTitle, QStringLiteral("Hourvane"));
        EXPECT_EQ(task.strContent, QStringLiteral("content"));
    }
}

TEST(Boxes, TaskDialogKeepsGivenTexts)
{
    ScopedGlobal g;
    // Given title, heading and buttons pass through unchanged, and the scripted answer 6 is
    // returned as is.
    g.presenter.taskAnswers = {6};
    EXPECT_EQ(g->EnMsgBox(nullptr, QStringLiteral("c"), QStringLiteral("T"), QStringLiteral("D"), 99, 6), 6);
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(g.presenter.tasks[0].strTitle, QStringLiteral("T"));
    EXPECT_EQ(g.presenter.tasks[0].strInstruction, QStringLiteral("D"));
    EXPECT_EQ(g.presenter.tasks[0].intButtons, 6);
}

TEST(Boxes, TaskDialogAnswersAreMapped)
{
    // 2, 4, 6 and 7 pass; Close (8) gives 3; anything else gives 1.
    const QPair<int, qint32> cases[] = {{1, 1}, {2, 2}, {3, 1}, {4, 4}, {6, 6}, {7, 7}, {8, 3}, {0, 1}, {99, 1}};
    ScopedGlobal g;
    for (const auto& c : cases) {
        // Each case scripts one raw answer and checks what TVistaFuncs::TaskDialog turns it into.
        g.presenter.taskAnswers = {c.first};
        EXPECT_EQ(g->objVistaFuncs->TaskDialog(nullptr, QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("C"),
                                               81, 1),
                  c.second)
            << c.first;
    }
}

TEST(Boxes, TaskDialogTextLimits)
{
    ScopedGlobal g;
    // 1025 characters is one more than the 1024 that title and heading may hold.
    const QString strLong(1025, u'x');
    g->objVistaFuncs->TaskDialog(nullptr, strLong, strLong, strLong, 81, 1);
    g->objVistaFuncs->TaskDialog(nullptr, strLong.left(1024), strLong.left(1024), QStringLiteral("c"), 81, 1);
    ASSERT_EQ(g.presenter.tasks.size(), 2);
    // A title or heading over the limit is dropped to empty, not cut; at exactly 1024 characters
    // both are kept whole.
    EXPECT_TRUE(g.presenter.tasks[0].strTitle.isEmpty());
    EXPECT_TRUE(g.presenter.tasks[0].strInstruction.isEmpty());
    // The content is shown whole, however long.
    EXPECT_EQ(g.presenter.tasks[0].strContent, strLong);
    EXPECT_EQ(g.presenter.tasks[1].strTitle.size(), 1024);
    EXPECT_EQ(g.presenter.tasks[1].strInstruction.size(), 1024);
}

TEST(Boxes, WithoutTaskDialogsAMessageBoxStandsIn)
{
    struct Case {
        qint32 intButtons, intIcon;
        quint32 crdStyle;
    };
    const Case cases[] = {
        {6, 104, 36}, {1, 107, 48}, {9, 98, 17},  {14, 99, 35}, {24, 105, 21},
        {1, 84, 48},  {0, 81, 64},  {32, 106, 64}, {6, 0, 68},
    };
    ScopedGlobal g;
    // A TVistaFuncs built with 5 reports no Vista support, so its TaskDialog falls back to a
    // message box. No task dialog is recorded, and the box's answer is passed back.
    TVistaFuncs older(5);
    EXPECT_FALSE(older.IsWindowsVista());
    for (const Case& c : cases) {
        g.presenter.boxes.clear();
        g.presenter.boxAnswers = {7};
        // The heading "not shown" is dropped. The content becomes the box text, the title stays,
        // and answer 7 comes back unchanged.
        EXPECT_EQ(older.TaskDialog(nullptr, QStringLiteral("T"), QStringLiteral("not shown"), QStringLiteral("C"),
                                   c.intIcon, c.intButtons),
                  7);
        ASSERT_EQ(g.presenter.boxes.size(), 1);
        // Read across the cases, the style is a button part plus an icon part. For example,
        // buttons 6 with icon 0 give 68 = 4 + 64, buttons 6 with icon 104 give 36 = 4 + 32, and
        // buttons 24 with icon 105 give 21 = 5 + 16.
        EXPECT_EQ(g.presenter.boxes[0].crdStyle, c.crdStyle) << c.intButtons << " " << c.intIcon;
        EXPECT_EQ(g.presenter.boxes[0].strText, QStringLiteral("C"));
        EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("T"));
    }
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
}

TEST(Boxes, EnumeratedBox)
{
    ScopedGlobal g;
    g.presenter.taskAnswers = {6};
    const QString strLong(2000, u'm');
    // QVMsgBox forwards to a task dialog. The 2000-character message is cut to its first 1023
    // characters, the question icon becomes 99 with the heading "Question", Yes/No becomes buttons
    // 6, and the empty title becomes the program name.
    EXPECT_EQ(g->QVMsgBox(strLong, QString(), QString(), QVMB_ICON_QUESTION, QVMB_BTN_YESNO), QVMB_RES_YES);
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(g.presenter.tasks[0].strContent, strLong.left(1023));
    EXPECT_EQ(g.presenter.tasks[0].intIcon, 99);
    EXPECT_EQ(g.presenter.tasks[0].intButtons, 6);
    EXPECT_EQ(g.presenter.tasks[0].strTitle, QStringLiteral("Hourvane"));
    EXPECT_EQ(g.presenter.tasks[0].strInstruction, QStringLiteral("Question"));

    struct Codes {
        TQVMB_Icon icon;
        TQVMB_Btns btns;
        int intIcon, intButtons;
    };
    // The other enumerated icons and button sets map to the same numbers that the task-dialog form
    // uses, e.g. Yes/No/Cancel gives 14.
    const Codes codes[] = {{QVMB_ICON_INFO, QVMB_BTN_OK, 81, 1},
                           {QVMB_ICON_WARNING, QVMB_BTN_YESNOCANCEL, 84, 14},
                           {QVMB_ICON_ERROR, QVMB_BTN_YESNO, 98, 6}};
    for (const Codes& c : codes) {
        g.presenter.tasks.clear();
        g->QVMsgBox(QStringLiteral("m"), QStringLiteral("t"), QStringLiteral("d"), c.icon, c.btns);
        ASSERT_EQ(g.presenter.tasks.size(), 1);
        EXPECT_EQ(g.presenter.tasks[0].intIcon, c.intIcon);
        EXPECT_EQ(g.presenter.tasks[0].intButtons, c.intButtons);
    }

    // Here answer 8 (Close) becomes OK, unlike the 3 that TVistaFuncs::TaskDialog returns for it.
    const QPair<int, TQVMB_Res> answers[] = {{1, QVMB_RES_OK},  {2, QVMB_RES_CANCEL}, {4, QVMB_RES_RETRY},
                                             {6, QVMB_RES_YES}, {7, QVMB_RES_NO},     {8, QVMB_RES_OK}};
    for (const auto& a : answers) {
        g.presenter.taskAnswers = {a.first};
        EXPECT_EQ(g->QVMsgBox(QStringLiteral("m"), QStringLiteral("t"), QString(), QVMB_ICON_INFO, QVMB_BTN_OK),
                  a.second)
            << a.first;
    }
    // A message of exactly 1,023 characters is shown whole.
    g.presenter.tasks.clear();
    g->QVMsgBox(strLong.left(1023), QStringLiteral("t"), QString(), QVMB_ICON_INFO, QVMB_BTN_OK);
    EXPECT_EQ(g.presenter.tasks[0].strContent.size(), 1023);
}

TEST(Boxes, EnumeratedBoxFailureGivesOk)
{
    ScopedGlobal g;
    g.presenter.intFailures = 1;
    // When the box fails, QVMsgBox returns OK even for a Yes/No box, and the failure report is
    // shown as a plain message box.
    EXPECT_EQ(g->QVMsgBox(QStringLiteral("m"), QStringLiteral("t"), QString(), QVMB_ICON_INFO, QVMB_BTN_YESNO),
              QVMB_RES_OK);
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_TRUE(g.presenter.boxes[0].strText.contains(QStringLiteral("showing the messagebox")));
}

TEST(Boxes, YesNoQuestion)
{
    ScopedGlobal g;
    // Only answer 6 counts as yes; 7 and 2 both give false.
    g.presenter.boxAnswers = {6, 7, 2};
    EXPECT_TRUE(g->AskConfirmYesNo(QStringLiteral("Sure?"), QString()));
    EXPECT_FALSE(g->AskConfirmYesNo(QStringLiteral("Sure?"), QStringLiteral("T")));
    EXPECT_FALSE(g->AskConfirmYesNo(QStringLiteral("Sure?"), QStringLiteral("T")));
    ASSERT_EQ(g.presenter.boxes.size(), 3);
    // An empty title is not replaced here.
    EXPECT_EQ(g.presenter.boxes[0].strTitle, QString());
    EXPECT_EQ(g.presenter.boxes[0].crdStyle, 36u);
    // A failed box also gives false, so a failure never reads as consent.
    g.presenter.intFailures = 1;
    EXPECT_FALSE(g->AskConfirmYesNo(QStringLiteral("Sure?"), QStringLiteral("T")));
}

// The real widgets, driven by key presses under the offscreen platform.
namespace {

// Queues a reply for the next visible top-level widget of type Widget. It either clicks the button
// whose text matches szButtonText or, when none is given, sends key to the dialog. It must be
// called before the blocking call that shows the dialog.
template <typename Widget>
void PressWhenShown(Qt::Key key, const char* szButtonText = nullptr)
{
    // A zero-delay timer fires only once control is back in an event loop, which here is the modal
    // loop of the dialog under test, so the dialog is already shown when the lambda runs.
    QTimer::singleShot(0, [key, szButtonText] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* pDialog = qobject_cast<Widget*>(w);
            if (!pDialog || !pDialog->isVisible())
                continue;
            if (szButtonText) {
                for (QPushButton* b : pDialog->template findChildren<QPushButton*>()) {
                    // The & mnemonic markers are removed first, so "&No" matches "No".
                    if (b->text().remove(u'&') == QLatin1String(szButtonText))
                        b->click();
                }
            } else {
                // The key event goes straight to the dialog, so no window focus is needed under
                // the offscreen platform.
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(pDialog, &press);
            }
        }
    });
}

} // namespace

TEST(Boxes, RealMessageBoxReturnsWindowsCodes)
{
    auto presenter = CreateWidgetPresenter();
    // In Windows message box style, 36 is Yes/No with the question icon, and clicking No returns
    // 7.
    PressWhenShown<QMessageBox>(Qt::Key_unknown, "No");
    EXPECT_EQ(presenter->MessageBox(QStringLiteral("Q?"), QStringLiteral("T"), 36), 7u);
    PressWhenShown<QMessageBox>(Qt::Key_Escape);
    // 3 + 32 adds Cancel, so Esc returns 2. With only OK (64), Esc returns 1. 5 + 48 gives
    // Retry/Cancel, and clicking Retry returns 4.
    EXPECT_EQ(presenter->MessageBox(QStringLiteral("Q?"), QStringLiteral("T"), 3 + 32), 2u);
    PressWhenShown<QMessageBox>(Qt::Key_Escape);
    EXPECT_EQ(presenter->MessageBox(QStringLiteral("Note"), QStringLiteral("T"), 64), 1u);
    PressWhenShown<QMessageBox>(Qt::Key_unknown, "Retry");
    EXPECT_EQ(presenter->MessageBox(QStringLiteral("Again?"), QStringLiteral("T"), 5 + 48), 4u);
}

TEST(Boxes, RealTaskDialog)
{
    {
        // The dialog is built directly to check its layout: "\r\n" in the content is shown as
        // "\n", and buttons 14 give Cancel, No and Yes. The texts are sorted, so the button order
        // does not matter.
        TTaskDialog dlg(nullptr, QStringLiteral("Title"), QStringLiteral("Heading"), QStringLiteral("a\r\nb"), 99, 14);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Title"));
        EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("labInstruction"))->text(), QStringLiteral("Heading"));
        EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("labContent"))->text(), QStringLiteral("a\nb"));
        QStringList texts;
        for (QAbstractButton* b : dlg.findChild<QDialogButtonBox*>()->buttons())
            texts << b->text().remove(u'&');
        texts.sort();
        EXPECT_EQ(texts, (QStringList{QStringLiteral("Cancel"), QStringLiteral("No"), QStringLiteral("Yes")}));
    }
    auto presenter = CreateWidgetPresenter();
    PressWhenShown<TTaskDialog>(Qt::Key_unknown, "No");
    EXPECT_EQ(presenter->TaskDialog(nullptr, QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("C"), 99, 6), 7);
    // The presenter returns Close as the raw 8; only TVistaFuncs::TaskDialog maps it to 3.
    PressWhenShown<TTaskDialog>(Qt::Key_unknown, "Close");
    EXPECT_EQ(presenter->TaskDialog(nullptr, QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("C"), 81, 32), 8);
    // Esc leaves a dialog with Cancel as Cancel, and one with only OK as OK.
    PressWhenShown<TTaskDialog>(Qt::Key_Escape);
    EXPECT_EQ(presenter->TaskDialog(nullptr, QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("C"), 81, 9), 2);
    PressWhenShown<TTaskDialog>(Qt::Key_Escape);
    EXPECT_EQ(presenter->TaskDialog(nullptr, QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("C"), 81, 1), 1);
}

TEST(Boxes, RealBoxesStandAboveTheMainWindowWhenNoWindowIsActive)
{
    // As for the tray menu's Exit: the main window is on screen, no window is active.
    QMainWindow main;
    main.show();
    // With no active window, the presenter must still parent its boxes to the visible main window,
    // so they do not open behind it.
    QApplication::setActiveWindow(nullptr);
    auto presenter = CreateWidgetPresenter();
    QWidget* pBoxParent = nullptr;
    // The parent is read before No is clicked, while the box still exists.
    QTimer::singleShot(0, [&] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            pBoxParent = pBox->parentWidget();
            pBox->button(QMessageBox::No)->click();
        }
    });
    EXPECT_EQ(presenter->MessageBox(QStringLiteral("Are you sure you wish to exit?"), QStringLiteral("Exit"), 36), 7u);
    EXPECT_EQ(pBoxParent, &main);

    QWidget* pTaskParent = nullptr;
    QTimer::singleShot(0, [&] {
        if (auto* pDialog = qobject_cast<TTaskDialog*>(QApplication::activeModalWidget())) {
            pTaskParent = pDialog->parentWidget();
            pDialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        }
    });
    EXPECT_EQ(presenter->TaskDialog(nullptr, QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("C"), 81, 1), 1);
    EXPECT_EQ(pTaskParent, &main);
}

TEST(Boxes, RealBoxesAndFileDialogsStayOnTopWhenTheProgramAsks)
{
    ScopedGlobal g;
    auto presenter = CreateWidgetPresenter();
    auto fileDialogs = CreateWidgetFileDialogs();
    // Closes the modal window in front and tells whether it had the stay-on-top hint.
    const auto closeWhenShown = [](std::optional<bool>& fOnTop) {
        // fOnTop is captured by reference; the caller's optional outlives the callback because the
        // following dialog call blocks until the dialog is closed.
        QTimer::singleShot(0, [&fOnTop] {
            if (auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                fOnTop = pDialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                pDialog->reject();
            }
        });
    };
    // Each round sets fWindowsOnTop, then checks that the message box, task dialog, file dialog
    // and folder dialog all carry the stay-on-top hint exactly when it is set.
    for (const bool fAsked : {true, false}) {
        SCOPED_TRACE(fAsked);
        g->fWindowsOnTop = fAsked;
        // An optional left empty means no modal dialog appeared, and the comparison with a bool
        // then fails instead of passing as false.
        std::optional<bool> fBox, fTask, fFile, fFolder;
        closeWhenShown(fBox);
        presenter->MessageBox(QStringLiteral("Note"), QStringLiteral("T"), 64);
        closeWhenShown(fTask);
        presenter->TaskDialog(nullptr, QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("C"), 81, 1);
        closeWhenShown(fFile);
        fileDialogs->ChooseFile({});
        closeWhenShown(fFolder);
        fileDialogs->ChooseFolder(nullptr, QStringLiteral("T"));
        EXPECT_EQ(fBox, fAsked);
        EXPECT_EQ(fTask, fAsked);
        EXPECT_EQ(fFile, fAsked);
        EXPECT_EQ(fFolder, fAsked);
    }
}
