// The options window: its pages and texts, the editor path check, the file
// chooser, and what OK, Cancel and Esc store and apply.
#include "Pictures.h"
#include "QtPrinters.h"
#include "ScopedGlobal.h"

#include "frmMain.h"
#include "frmOptions.h"
#include "StyleManager.h"
#include "untConfig.h"
#include "untDBApps.h"
#include "untLogModel.h"
#include "untMonitor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <optional>

using testing_support::ReadBytes;
using testing_support::ScopedGlobal;
using testing_support::ShowsImage;
using testing_support::WriteBytes;

namespace {

const QString kBoxMain = QStringLiteral("Following error has occured showing Options window:\r\n");

class OptionsWindow : public ::testing::Test {
protected:
    OptionsWindow()
    {
        testing_support::WriteQuietSettings();
        // As the start-up does: the style the main window records as the skin.
        TStyleManager::TrySetStyle(TStyleManager::kDarkStyle);
        frm = std::make_unique<TFormMain>();
        dlg = std::make_unique<TFormOptions>();
    }

    TConfig& Cfg() { return *g->objAppConfig; }
    QString ConfigFile() { return Cfg().ConfigFile(); }

    // The options command of the main window, with fnInside run in the modal loop.
    quint32 Show(qint32 intNodeId, const std::function<void()>& fnInside)
    {
        bool fRan = false;
        QTimer::singleShot(0, dlg.get(), [&] {
            fRan = true;
            // As on a desktop: the shown dialog is the active window.
            dlg->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
            fnInside();
            if (dlg->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                dlg->done(2);
            }
        });
        frm->fUseThemesOld = Cfg().fUseThemes;
        const quint32 crdResult = dlg->ShowWin(frm.get(), intNodeId);
        EXPECT_TRUE(fRan) << "the dialog never showed";
        return crdResult;
    }

    // An existing file below HOME.
    static QString MakeFile(const QString& strName)
    {
        const QString strFile = QDir::homePath() + u'/' + strName;
        QDir().mkpath(QFileInfo(strFile).path());
        WriteBytes(strFile, "#!/bin/sh\n");
        return strFile;
    }

    ScopedGlobal g;
    std::unique_ptr<TFormMain> frm;
    std::unique_ptr<TFormOptions> dlg;
};

QList<QByteArray> Lines(const QByteArray& bytes)
{
    return bytes.split('\n');
}

} // namespace

TEST_F(OptionsWindow, TextsSizesAndImages)
{
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(dlg->size(), QSize(628, 423));
    EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize()); // a dialog border: no resizing
    EXPECT_EQ(dlg->pnlTitle->height(), 67);
    EXPECT_EQ(dlg->pnlTree->width(), 140);
    // Made under the dark skin: the page list is in its colours.
    EXPECT_EQ(dlg->pnlTree->palette().color(QPalette::Window), QColor(0x1f, 0x23, 0x27));
    EXPECT_EQ(dlg->imgTitle->pixmap().size(), QSize(48, 48));
    EXPECT_TRUE(dlg->labTitle->font().bold());
    EXPECT_EQ(dlg->labTitle->text(), QStringLiteral("Customization settings of Hourvane"));
    EXPECT_EQ(dlg->labSubTitle->text(),
              QStringLiteral("These settings will allow you to customize the software to your needs."));
    EXPECT_TRUE(dlg->labSubTitle->wordWrap());

    // The tree: top-level nodes only, no expand buttons, read-only.
    EXPECT_FALSE(dlg->tvOptions->rootIsDecorated());
    EXPECT_EQ(dlg->tvOptions->editTriggers(), QAbstractItemView::NoEditTriggers);
    ASSERT_EQ(dlg->tvOptions->topLevelItemCount(), 4);
    const QStringList nodes = {QStringLiteral("Main"), QStringLiteral("Exclusions"), QStringLiteral("Paths"),
                               QStringLiteral("Confirmations")};
    const int vetImages[] = {0, 1, 4, 2};
    for (int i = 0; i < 4; ++i) {
        QTreeWidgetItem* pNode = dlg->tvOptions->topLevelItem(i);
        EXPECT_EQ(pNode->text(0), nodes[i]);
        EXPECT_EQ(pNode->childCount(), 0);
        EXPECT_EQ(pNode->icon(0).cacheKey(), dlg->ilOptions.value(vetImages[i]).cacheKey()) << i;
        EXPECT_FALSE(pNode->icon(0).isNull());
    }
    EXPECT_EQ(dlg->ilOptions.size(), 5);

    const QList<QPair<QAbstractButton*, const char*>> buttons = {
        {dlg->chkShowVersion, "Show version"},
        {dlg->chkAlwaysOnTop, "Always on top"},
        {dlg->chkMakeBackup, "Make backup copy of the application log at start-up"},
        {dlg->chkCheckDBIntegrity, "Check DB integrity at start-up"},
        {dlg->chkCheckUpdates, "Check for updates at start-up"},
        {dlg->chkUseThemes, "Skin user interface"},
        {dlg->btnExcAdd, "Add"},
        {dlg->btnExcDel, "Remove"},
        {dlg->btnExcClear, "Clear"},
        {dlg->btnOpenFileTxtEditor, "..."},
        {dlg->chkConfirmExit, "Confirm exit"},
        {dlg->btnOK, "OK"},
        {dlg->btnCancel, "Cancel"},
    };
    for (const auto& [pButton, szText] : buttons)
        EXPECT_EQ(pButton->text(), QString::fromUtf8(szText)) << pButton->objectName().toStdString();
    const QList<QPair<QGroupBox*, const char*>> groups = {{dlg->grpMain, " Main "},
                                                           {dlg->grpVisualEffects, " Visual effects "},
                                                           {dlg->grpExclusions, " Exclusions list "},
                                                           {dlg->grpPaths, " Paths "},
                                                           {dlg->grpConfirms, " Confirmations "}};
    for (const auto& [pGroup, szTitle] : groups)
        EXPECT_EQ(pGroup->title(), QString::fromUtf8(szTitle));
    EXPECT_EQ(dlg->labExclusions->text(), QStringLiteral("The following list shows applications that you neither "
                                                         "want to be timed nor included in the application log:"));
    EXPECT_EQ(dlg->labedtTxtEditorLabel->text(), QStringLiteral("Text editor path:"));
    EXPECT_EQ(dlg->labConfirms->text(),
              QStringLiteral("Uncheck boxes related to confirmations messages you do not want to be shown:"));
    // The controls sit on their pages.
    EXPECT_TRUE(dlg->pnlGeneral->isAncestorOf(dlg->chkUseThemes));
    EXPECT_TRUE(dlg->pnlExclusions->isAncestorOf(dlg->lstExclusions));
    EXPECT_TRUE(dlg->pnlPathsMain->isAncestorOf(dlg->btnOpenFileTxtEditor));
    EXPECT_TRUE(dlg->pnlConfirms->isAncestorOf(dlg->chkConfirmExit));

    EXPECT_TRUE(dlg->btnOK->isDefault());
    EXPECT_FALSE(dlg->btnCancel->isDefault());

    // Each showing names the skin the main window recorded.
    Show(0, [&] {
        EXPECT_EQ(dlg->chkUseThemes->text(), QStringLiteral("Skin user interface (Charcoal Dark Slate)"));
        dlg->btnCancel->click();
    });
}

TEST_F(OptionsWindow, ShowsTheAskedPageAfterSelectingMain)
{
    QWidget* const vetPanels[] = {dlg->pnlGeneral, dlg->pnlExclusions, dlg->pnlPathsMain, dlg->pnlConfirms};
    // From the last page, so that every showing moves the selection.
    dlg->tvOptions->setCurrentItem(dlg->tvOptions->topLevelItem(3));
    for (int intNode : {1, 2, 3, 0}) {
        SCOPED_TRACE(intNode);
        QSignalSpy spy(dlg->tvOptions, &QTreeWidget::currentItemChanged);
        const quint32 crdResult = Show(intNode, [&] {
            EXPECT_EQ(dlg->tvOptions->indexOfTopLevelItem(dlg->tvOptions->currentItem()), intNode);
            EXPECT_EQ(dlg->pnlPages->currentWidget(), vetPanels[intNode]);
            // Main, Paths and Confirmations: only the chosen one enabled.
            for (int p : {0, 2, 3})
                EXPECT_EQ(vetPanels[p]->isEnabled(), p == intNode) << p;
            EXPECT_EQ(dlg->focusWidget(), dlg->btnCancel);
            dlg->btnCancel->click();
        });
        EXPECT_EQ(crdResult, 2u);
        // Node 0 first, then the asked one.
        QList<int> selected;
        for (const QList<QVariant>& args : spy)
            selected << dlg->tvOptions->indexOfTopLevelItem(args[0].value<QTreeWidgetItem*>());
        EXPECT_EQ(selected, intNode == 0 ? QList<int>{0} : QList<int>({0, intNode}));
        dlg->tvOptions->setCurrentItem(dlg->tvOptions->topLevelItem(3));
    }

    // The user's own choice in the tree shows the page, too.
    Show(0, [&] {
        dlg->tvOptions->setCurrentItem(dlg->tvOptions->topLevelItem(2));
        EXPECT_EQ(dlg->pnlPages->currentWidget(), dlg->pnlPathsMain);
        EXPECT_FALSE(dlg->pnlGeneral->isEnabled());
        EXPECT_TRUE(dlg->pnlPathsMain->isEnabled());
        dlg->btnCancel->click();
    });
}

TEST_F(OptionsWindow, ExclusionsPageIsShownButDoesNothing)
{
    Show(1, [&] {
        EXPECT_EQ(dlg->pnlPages->currentWidget(), dlg->pnlExclusions);
        EXPECT_TRUE(dlg->pnlExclusions->isEnabled());
        for (QWidget* pControl : std::initializer_list<QWidget*>{dlg->grpExclusions, dlg->labExclusions,
                                                                 dlg->lstExclusions, dlg->btnExcAdd,
                                                                 dlg->btnExcDel, dlg->btnExcClear})
            EXPECT_FALSE(pControl->isEnabled()) << pControl->objectName().toStdString();
        EXPECT_EQ(dlg->lstExclusions->count(), 0);
        dlg->btnCancel->click();
    });
}

TEST_F(OptionsWindow, NodeOutOfRangeIsReportedAndNothingShows)
{
    for (qint32 intNode : {4, -1}) {
        g.presenter.boxes.clear();
        bool fShown = false;
        QTimer::singleShot(0, dlg.get(), [&] {
            fShown = dlg->isVisible();
            if (fShown)
                dlg->done(1);
        });
        EXPECT_EQ(dlg->ShowWin(frm.get(), intNode), 2u);
        QApplication::processEvents();
        EXPECT_FALSE(fShown);
        ASSERT_EQ(g.presenter.boxes.size(), 1);
        EXPECT_EQ(g.presenter.boxes[0].strText,
                  kBoxMain + QStringLiteral("List index out of bounds (%1).").arg(intNode));
        EXPECT_EQ(g.presenter.boxes[0].crdStyle, 16u);
    }
}

TEST_F(OptionsWindow, OkWritesTheSettingsEvenWhenNothingChanged)
{
    ASSERT_EQ(Show(0, [&] { dlg->btnOK->click(); }), 1u);
    const QByteArray written = ReadBytes(ConfigFile());
    ASSERT_EQ(Lines(written).size(), 29); // 28 lines, each with CR LF
    EXPECT_EQ(Lines(written)[6], "ShowVersion = True\r");
    WriteBytes(ConfigFile(), "stale");
    EXPECT_EQ(Show(0, [&] { dlg->btnOK->click(); }), 1u);
    EXPECT_EQ(ReadBytes(ConfigFile()), written);
}

TEST_F(OptionsWindow, OkWritesExactlyTheChangedSetting)
{
    const QString strEditor = MakeFile(QStringLiteral("bin/my editor"));
    Show(0, [&] { dlg->btnOK->click(); }); // the whole file in the writer's form
    struct Case {
        QCheckBox* TFormOptions::*pCheck; // nothing: the editor path
        bool TConfig::*pSetting;
        int intLine; // 0-based
        const char* szKey;
    };
    const Case cases[] = {
        {&TFormOptions::chkShowVersion, &TConfig::fShowVersion, 6, "ShowVersion"},
        {&TFormOptions::chkAlwaysOnTop, &TConfig::fAlwaysOnTop, 7, "AlwaysOnTop"},
        {&TFormOptions::chkCheckUpdates, &TConfig::fAutoCheckUpdates, 8, "CheckUpdatesOnStartup"},
        {&TFormOptions::chkMakeBackup, &TConfig::fMakeBackupCopy, 9, "MakeBackupCopy"},
        {&TFormOptions::chkCheckDBIntegrity, &TConfig::fCheckDBIntegrity, 10, "CheckDBIntegrity"},
        {&TFormOptions::chkUseThemes, &TConfig::fUseThemes, 11, "UseSkinnedGUI"},
        {&TFormOptions::chkConfirmExit, &TConfig::fConfirmExit, 25, "ConfirmExit"},
        {nullptr, nullptr, 18, "PathNotepad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szKey);
        const QList<QByteArray> before = Lines(ReadBytes(ConfigFile()));
        QByteArray expected;
        const quint32 crdResult = Show(0, [&] {
            if (c.pCheck) {
                QCheckBox* pCheck = dlg.get()->*c.pCheck;
                pCheck->click();
                expected = QByteArray(c.szKey) + " = " + (pCheck->isChecked() ? "True" : "False") + "\r";
            } else {
                dlg->labedtTxtEditor->setText(strEditor);
                expected = "PathNotepad = " + strEditor.toUtf8() + "\r";
            }
            dlg->btnOK->click();
        });
        EXPECT_EQ(crdResult, 1u);
        const QList<QByteArray> after = Lines(ReadBytes(ConfigFile()));
        ASSERT_EQ(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            if (i == c.intLine)
                EXPECT_EQ(after[i], expected);
            else
                EXPECT_EQ(after[i], before[i]) << "line " << i + 1;
        }
        if (c.pSetting)
            EXPECT_EQ(Cfg().*c.pSetting, expected.endsWith("True\r"));
        else
            EXPECT_EQ(Cfg().strPathNotepad, strEditor);
    }
    // Applied to the main window at once: no version after the title, not on top.
    EXPECT_EQ(frm->labTitle->text(), QStringLiteral("Hourvane"));
    EXPECT_FALSE(frm->mnuToolsAlwaysOnTop->isChecked());
    EXPECT_FALSE(frm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(OptionsWindow, TheEditorTextIsStoredUntrimmed)
{
    const QString strEditor = MakeFile(QStringLiteral("editor"));
    Show(2, [&] {
        dlg->labedtTxtEditor->setText(u' ' + strEditor + u' ');
        dlg->btnOK->click();
    });
    EXPECT_EQ(Cfg().strPathNotepad, u' ' + strEditor + u' ');
}

TEST_F(OptionsWindow, CancelEscAndCloseStoreAndChangeNothing)
{
    const QString strEditor = MakeFile(QStringLiteral("editor"));
    const QList<QPair<const char*, std::function<void()>>> closers = {
        {"Cancel", [&] { dlg->btnCancel->click(); }},
        {"Esc", [&] { QTest::keyClick(dlg->chkShowVersion, Qt::Key_Escape); }},
        {"close box", [&] { dlg->close(); }},
    };
    Show(0, [&] { dlg->btnOK->click(); });
    const QDateTime old = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
    for (const auto& [szCloser, fnClose] : closers) {
        SCOPED_TRACE(szCloser);
        {
            QFile file(ConfigFile());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        const QByteArray bytes = ReadBytes(ConfigFile());
        const QString strTitle = frm->labTitle->text();
        const int intRows = frm->LogModel()->rowCount();
        const quint32 crdResult = Show(0, [&] {
            for (QCheckBox* pCheck : {dlg->chkShowVersion, dlg->chkAlwaysOnTop, dlg->chkMakeBackup,
                                      dlg->chkCheckDBIntegrity, dlg->chkCheckUpdates, dlg->chkUseThemes,
                                      dlg->chkConfirmExit})
                pCheck->click();
            dlg->labedtTxtEditor->setText(strEditor);
            fnClose();
        });
        EXPECT_EQ(crdResult, 2u);
        EXPECT_EQ(ReadBytes(ConfigFile()), bytes);
        EXPECT_EQ(QFileInfo(ConfigFile()).lastModified(), old);
        const TConfig& cfg = Cfg();
        for (bool fFlag : {cfg.fShowVersion, cfg.fAlwaysOnTop, cfg.fMakeBackupCopy, cfg.fCheckDBIntegrity,
                           cfg.fUseThemes, cfg.fConfirmExit})
            EXPECT_TRUE(fFlag);
        EXPECT_FALSE(cfg.fAutoCheckUpdates);
        EXPECT_NE(cfg.strPathNotepad, strEditor);
        EXPECT_EQ(TStyleManager::ActiveStyleName(), TStyleManager::kDarkStyle);
        EXPECT_EQ(frm->labTitle->text(), strTitle);
        EXPECT_EQ(frm->LogModel()->rowCount(), intRows);
        EXPECT_TRUE(g.presenter.boxes.isEmpty());
        // The next showing has forgotten the cancelled changes.
        Show(0, [&] {
            EXPECT_TRUE(dlg->chkShowVersion->isChecked());
            EXPECT_FALSE(dlg->chkCheckUpdates->isChecked());
            EXPECT_EQ(dlg->labedtTxtEditor->text(), cfg.strPathNotepad);
            dlg->btnCancel->click();
        });
    }
}

TEST_F(OptionsWindow, EnterIsOkUnlessTheFocusIsOnAnotherButton)
{
    // Enter on a check box presses OK.
    EXPECT_EQ(Show(0, [&] {
                  dlg->chkShowVersion->setFocus();
                  dlg->chkShowVersion->click();
                  QTest::keyClick(dlg->chkShowVersion, Qt::Key_Return);
              }),
              1u);
    EXPECT_FALSE(Cfg().fShowVersion);
    // The focus starts on Cancel: Enter there presses Cancel.
    EXPECT_EQ(Show(0, [&] {
                  dlg->chkShowVersion->click();
                  QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
              }),
              2u);
    EXPECT_FALSE(Cfg().fShowVersion);
}

TEST_F(OptionsWindow, EditorPathCheck)
{
    const QString strHome = QDir::homePath();
    const QString strEditor = MakeFile(QStringLiteral("editor"));
    // Names that exist, yet are no legal path.
    const QString strQuestion = MakeFile(QStringLiteral("ed?it"));
    const QString strBar = MakeFile(QStringLiteral("ed|it"));
    const QString strMissingDefault = strHome + QStringLiteral("/gone/notepad");
    Cfg().strPathNotepad = strMissingDefault;
    dlg->ApplyConfigOnOptions();
    EXPECT_TRUE(dlg->btnOK->isEnabled()) << "the untouched setting holds nothing back";

    const QList<QPair<QString, bool>> cases = {
        {QString(), false},
        {QStringLiteral("   "), false},
        {strHome + QStringLiteral("/missing"), false},
        {strQuestion, false},
        {strBar, false},
        {strHome, false}, // a folder
        {QStringLiteral("editor"), false}, // no folder part
        {strEditor, true},
        {QStringLiteral("  ") + strEditor + QStringLiteral("\t"), true},
        {strMissingDefault + u' ', false},
        {strMissingDefault, true}, // back to the setting as it was filled in
    };
    for (const auto& [strText, fEnabled] : cases) {
        dlg->labedtTxtEditor->setText(strText);
        EXPECT_EQ(dlg->btnOK->isEnabled(), fEnabled) << '"' << strText.toStdString() << '"';
    }

    // Filled with a legal, existing path and changed to an illegal one: OK waits, Cancel still closes.
    Cfg().strPathNotepad = strEditor;
    const QByteArray bytes = ReadBytes(ConfigFile());
    const quint32 crdResult = Show(2, [&] {
        EXPECT_TRUE(dlg->btnOK->isEnabled());
        dlg->labedtTxtEditor->setFocus();
        QTest::keyClicks(dlg->labedtTxtEditor, QStringLiteral("?"));
        EXPECT_FALSE(dlg->btnOK->isEnabled());
        QTest::keyClick(dlg->labedtTxtEditor, Qt::Key_Return);
        QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
        EXPECT_TRUE(dlg->isVisible());
        dlg->btnCancel->click();
    });
    EXPECT_EQ(crdResult, 2u);
    EXPECT_EQ(Cfg().strPathNotepad, strEditor);
    EXPECT_EQ(ReadBytes(ConfigFile()), bytes);
}

TEST_F(OptionsWindow, BrowseFillsTheEditFromTheChosenFile)
{
    const QString strHome = QDir::homePath();
    const QString strChosen = MakeFile(QStringLiteral("bin/vi"));
    QDir().mkpath(strHome + QStringLiteral("/tools"));
    struct Case {
        const char* szName;
        std::optional<QString> choice;
        QString strStart;      // the edit's text before
        QString strInitialDir; // asked of the dialog
        bool fFilled;
    };
    const QList<Case> cases = {
        {"chosen", strChosen, strHome + QStringLiteral("/tools/old-editor"), strHome + QStringLiteral("/tools/"),
         true},
        {"cancelled", std::nullopt, strHome + QStringLiteral("/tools/old-editor"),
         strHome + QStringLiteral("/tools/"), false},
        {"missing file", strHome + QStringLiteral("/bin/none"), QStringLiteral("plain"), QString(), false},
        {"missing folder", strChosen, strHome + QStringLiteral("/nowhere/ed"), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        g.fileDialogs.fileRequests.clear();
        g.fileDialogs.fileChoices = {c.choice};
        Show(2, [&] {
            dlg->labedtTxtEditor->setText(c.strStart);
            dlg->btnOpenFileTxtEditor->click();
            EXPECT_EQ(dlg->labedtTxtEditor->text(), c.fFilled ? strChosen : c.strStart);
            if (c.fFilled) {
                EXPECT_EQ(dlg->focusWidget(), dlg->labedtTxtEditor);
                EXPECT_TRUE(dlg->btnOK->isEnabled());
            }
            dlg->btnCancel->click();
        });
        ASSERT_EQ(g.fileDialogs.fileRequests.size(), 1);
        const IFileDialogs::FileRequest& request = g.fileDialogs.fileRequests[0];
        EXPECT_TRUE(request.fOpen);
        EXPECT_EQ(request.strTitle, QStringLiteral("Text editor path:"));
        EXPECT_EQ(request.slFilters, QStringList({QStringLiteral("Applications (*)"), QStringLiteral("*")}));
        EXPECT_EQ(request.strDefExt, QString());
        EXPECT_EQ(request.strInitialDir, c.strInitialDir);
        EXPECT_EQ(request.strFileName, QString());
    }
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

namespace {

// A log of intLines lines, so that a reload of the last 3,000 shows.
QByteArray LogOf(int intLines)
{
    QByteArray content;
    for (int i = 0; i < intLines; ++i)
        content += "p" + QByteArray::number(i) +
                   "\xC2\xA4/bin\xC2\xA4" "c\xC2\xA4" "06/03/2024\xC2\xA4" "10:00:00\xC2\xA4" "1\xC2\xA4" "1 s\r\n";
    return content;
}

} // namespace

TEST_F(OptionsWindow, StyleBoxSwitchesTheStyleAndReloadsTheLog)
{
    WriteBytes(frm->DBApps()->DBFileName(), LogOf(3500));
    struct Case {
        const char* szName;
        bool fToggleStyle;
        bool fMonitoring;
        int intRows;
        const QString& strStyle;
    };
    const Case cases[] = {
        {"style off, monitoring on", true, true, 3000, TStyleManager::kPlainStyle},
        {"style on, monitoring off", true, false, 3000, TStyleManager::kDarkStyle},
        {"style unchanged", false, true, 1000, TStyleManager::kDarkStyle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        frm->mnuViewLast1->trigger();
        ASSERT_EQ(frm->LogModel()->rowCount(), 1000);
        frm->TimingControl(c.fMonitoring, true);
        QSignalSpy resets(frm->LogModel(), &QAbstractItemModel::modelReset);
        const quint32 crdResult = Show(0, [&] {
            if (c.fToggleStyle)
                dlg->chkUseThemes->click();
            else
                dlg->chkConfirmExit->click();
            dlg->btnOK->click();
        });
        EXPECT_EQ(crdResult, 1u);
        EXPECT_EQ(TStyleManager::ActiveStyleName(), c.strStyle);
        EXPECT_EQ(frm->LogModel()->rowCount(), c.intRows);
        EXPECT_EQ(resets.isEmpty(), !c.fToggleStyle);
        EXPECT_EQ(frm->sbMain[1]->text(),
                  QStringLiteral("Displayed windows: ") + (c.intRows == 3000 ? "3,000" : "1,000"));
        EXPECT_EQ(frm->Monitor()->IsActive(), c.fMonitoring);
        EXPECT_TRUE(frm->TrayIcon());
    }
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(OptionsWindow, PageListTakesTheStyleColoursAndTheSelectedPictureStaysClear)
{
    // The dialog was made under the dark skin; each showing follows the style in use.
    struct Case {
        const QString& strStyle;
        QColor clrGround;
        QColor clrText;
    };
    const Case cases[] = {
        {TStyleManager::kPlainStyle, QColor(Qt::white), QColor(Qt::black)},
        {TStyleManager::kDarkStyle, QColor(0x1f, 0x23, 0x27), QColor(0xe4, 0xe7, 0xea)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strStyle.toStdString());
        ASSERT_TRUE(TStyleManager::TrySetStyle(c.strStyle));
        Show(2, [&] {
            EXPECT_EQ(dlg->pnlTree->palette().color(QPalette::Window), c.clrGround);
            const QImage picture = dlg->tvOptions->grab().toImage();
            // Below the four rows, and at the panel's edge beside the tree.
            EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() - 3), c.clrGround);
            const QImage panel = dlg->pnlTree->grab().toImage();
            EXPECT_EQ(panel.pixelColor(1, panel.height() / 2), c.clrGround);
            EXPECT_EQ(dlg->tvOptions->topLevelItem(2)->isSelected(), true);
            // The selected row "Paths" shows its picture as it is, the others theirs.
            for (int intImage : {4, 0, 1, 2})
                EXPECT_TRUE(ShowsImage(picture, dlg->ilOptions.value(intImage).pixmap(16, 16).toImage()))
                    << intImage;
            // Its text is the list's own, or the selection's.
            const QRect row = dlg->tvOptions->visualItemRect(dlg->tvOptions->topLevelItem(0));
            bool fText = false;
            for (int x = row.left(); x <= row.right() && !fText; ++x)
                for (int y = row.top(); y <= row.bottom() && !fText; ++y)
                    fText = picture.pixelColor(x, y) == c.clrText;
            EXPECT_TRUE(fText) << "no text in the list's colour";
            dlg->btnCancel->click();
        });
    }
}
