/*
 * A modal options dialog built entirely in code. A four-node tree on the left selects one of four
 * stacked panels, and the node's position is the panel's index. ShowWin loads the configuration
 * into the controls through the kCheckSettings table and the editor path, then runs the dialog. On
 * OK (result 1) it writes the controls back, saves, and has the calling main window apply the
 * changes. The editor path is validated on every edit, and that check decides whether OK is
 * enabled. The exclusions page is built but fully disabled.
 */
#include "frmOptions.h"
#include "WindowParts.h"

#include "MainIcons.h"
#include "StyleManager.h"
#include "frmMain.h"
#include "untConfig.h"

#include "untGlobal.h"

#include "platform/Error.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <initializer_list>
#include <iterator>
#include <utility>

namespace {

using winparts::Named;

// Fixed pixel sizes: the dialog's client area, the title band, the tree column, the title picture
// and the push buttons.
constexpr int kClientWidth = 628, kClientHeight = 423;
constexpr int kTitleHeight = 67, kTreeWidth = 140, kPicture = 48;
constexpr int kButtonWidth = 75, kButtonHeight = 25;

// The settings behind the check boxes, in the order of the controls.
const std::pair<QCheckBox* TFormOptions::*, bool TConfig::*> kCheckSettings[] = {
    {&TFormOptions::chkShowVersion, &TConfig::fShowVersion},
    {&TFormOptions::chkAlwaysOnTop, &TConfig::fAlwaysOnTop},
    {&TFormOptions::chkMakeBackup, &TConfig::fMakeBackupCopy},
    {&TFormOptions::chkCheckDBIntegrity, &TConfig::fCheckDBIntegrity},
    {&TFormOptions::chkCheckUpdates, &TConfig::fAutoCheckUpdates},
    {&TFormOptions::chkUseThemes, &TConfig::fUseThemes},
    {&TFormOptions::chkConfirmExit, &TConfig::fConfirmExit},
};

// A page panel whose content is one group, at the top unless it stretches.
QGroupBox* AddGroup(QWidget* pPanel, QVBoxLayout* pPanelLayout, const char* szName, bool fStretch = false)
{
    // A stretch of 1 lets the group take the panel's spare height; 0 leaves it at its size hint.
    auto* pGroup = Named(new QGroupBox(pPanel), szName);
    pPanelLayout->addWidget(pGroup, fStretch ? 1 : 0);
    return pGroup;
}

// The panel's layout is returned through the reference, so the caller can add groups and a closing
// stretch to it.
QWidget* AddPanel(QStackedWidget* pStack, const char* szName, QVBoxLayout*& pLayout)
{
    auto* pPanel = Named(new QWidget(pStack), szName);
    pLayout = new QVBoxLayout(pPanel);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(8);
    pStack->addWidget(pPanel);
    return pPanel;
}

// The same pictures for a selected row: the style would otherwise tint them
// with the selection colour, and a picture on the selection would fade into it.
QIcon Unfaded(const QIcon& icon)
{
    // Each available size is taken at a device pixel ratio of 1.0 and registered for both the
    // Normal and the Selected mode.
    QIcon result;
    for (const QSize& size : icon.availableSizes()) {
        const QPixmap picture = icon.pixmap(size, 1.0);
        result.addPixmap(picture, QIcon::Normal);
        result.addPixmap(picture, QIcon::Selected);
    }
    return result;
}

// Everything up to and including the last folder separator; empty without one.
QString FolderPart(const QString& strPath)
{
    // The loop walks back from the end to the last boundary character. For example, if '/' counts
    // as a boundary, "a/b/c" gives "a/b/".
    qsizetype cut = strPath.size();
    while (cut > 0 && !platform::IsPathBoundary(strPath[cut - 1]))
        --cut;
    return strPath.left(cut);
}

} // namespace

// The controls must exist before FormCreate, which sets the font, centres the dialog and writes
// the captions onto them.
TFormOptions::TFormOptions(QWidget* pParent)
    : QDialog(pParent)
{
    setObjectName(QStringLiteral("frmOptions"));
    CreateControls();
    FormCreate();
}

void TFormOptions::CreateControls()
{
    // QList::value gives an empty icon for an index the image list lacks, instead of failing.
    const QList<QIcon> ilMain = mainicons::ImageList();
    // By node image: Main a gear, Exclusions a stop sign, Confirmations an
    // information mark, Paths a text page; index 3 belongs to no node.
    ilOptions = {Unfaded(ilMain.value(16)), Unfaded(ilMain.value(9)), Unfaded(ilMain.value(7)),
                 Unfaded(ilMain.value(13)), Unfaded(ilMain.value(6))};
    setWindowIcon(mainicons::AppIcon());
    setSizeGripEnabled(false);

    auto* pRoot = new QVBoxLayout(this);
    pRoot->setContentsMargins(0, 0, 0, 0);
    pRoot->setSpacing(0);

    // Title panel: picture, title and subtitle.
    pnlTitle = Named(new QWidget(this), "pnlTitle");
    pnlTitle->setFixedHeight(kTitleHeight);
    auto* pTitleLayout = new QHBoxLayout(pnlTitle);
    pTitleLayout->setContentsMargins(10, 0, 12, 0);
    pTitleLayout->setSpacing(12);
    imgTitle = Named(new QLabel(pnlTitle), "imgTitle");
    imgTitle->setFixedSize(kPicture, kPicture);
    // The title shows the same image, index 16, as the Main node.
    imgTitle->setPixmap(ilMain.value(16).pixmap(kPicture, kPicture));
    pTitleLayout->addWidget(imgTitle, 0, Qt::AlignVCenter);
    auto* pTextLayout = new QVBoxLayout();
    pTextLayout->setContentsMargins(0, 0, 0, 0);
    pTextLayout->setSpacing(4);
    labTitle = Named(new QLabel(pnlTitle), "labTitle");
    labTitle->setTextFormat(Qt::PlainText);
    QFont fntTitle = labTitle->font();
    fntTitle.setBold(true);
    labTitle->setFont(fntTitle);
    labSubTitle = Named(new QLabel(pnlTitle), "labSubTitle");
    labSubTitle->setTextFormat(Qt::PlainText);
    labSubTitle->setWordWrap(true);
    labSubTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pTextLayout->addStretch(1);
    pTextLayout->addWidget(labTitle);
    pTextLayout->addWidget(labSubTitle);
    pTextLayout->addStretch(1);
    pTitleLayout->addLayout(pTextLayout, 1);
    pRoot->addWidget(pnlTitle);
    auto* bvlTitle = Named(new QFrame(this), "bvlTitle");
    bvlTitle->setFrameShape(QFrame::HLine);
    bvlTitle->setFrameShadow(QFrame::Sunken);
    pRoot->addWidget(bvlTitle);

    auto* pBody = new QHBoxLayout();
    pBody->setContentsMargins(0, 0, 0, 0);
    pBody->setSpacing(0);
    pRoot->addLayout(pBody, 1);

    // The tree in its own panel, coloured for the visual style.
    pnlTree = Named(new QWidget(this), "pnlTree");
    pnlTree->setFixedWidth(kTreeWidth);
    // Auto-fill makes the panel paint the Window colour that ApplyTreeColours sets, around the
    // tree's margins.
    pnlTree->setAutoFillBackground(true);
    auto* pTreeLayout = new QVBoxLayout(pnlTree);
    pTreeLayout->setContentsMargins(4, 6, 2, 4);
    tvOptions = Named(new QTreeWidget(pnlTree), "tvOptions");
    tvOptions->setColumnCount(1);
    tvOptions->setHeaderHidden(true);
    tvOptions->setRootIsDecorated(false); // no expand buttons
    tvOptions->setItemsExpandable(false);
    tvOptions->setIndentation(0);
    tvOptions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvOptions->setSelectionMode(QAbstractItemView::SingleSelection);
    tvOptions->setFrameShape(QFrame::NoFrame);
    tvOptions->setIconSize(QSize(16, 16));
    tvOptions->setMouseTracking(true); // hot tracking
    tvOptions->setAttribute(Qt::WA_Hover);
    // Called only after both pnlTree and tvOptions exist, because it sets colours on both.
    ApplyTreeColours();
    pTreeLayout->addWidget(tvOptions);
    pBody->addWidget(pnlTree);

    auto* pRight = new QVBoxLayout();
    pRight->setContentsMargins(10, 8, 10, 10);
    pRight->setSpacing(10);
    pBody->addLayout(pRight, 1);

    // The page panels, stacked in one place.
    pnlPages = Named(new QStackedWidget(this), "pnlPages");
    pRight->addWidget(pnlPages, 1);
    // Each AddPanel call points this at the new panel's layout, so the groups and stretch that
    // follow go into that panel.
    QVBoxLayout* pPage = nullptr;

    pnlGeneral = AddPanel(pnlPages, "pnlGeneral", pPage);
    grpMain = AddGroup(pnlGeneral, pPage, "grpMain");
    auto* pMain = new QVBoxLayout(grpMain);
    chkShowVersion = Named(new QCheckBox(grpMain), "chkShowVersion");
    chkAlwaysOnTop = Named(new QCheckBox(grpMain), "chkAlwaysOnTop");
    chkMakeBackup = Named(new QCheckBox(grpMain), "chkMakeBackup");
    chkCheckDBIntegrity = Named(new QCheckBox(grpMain), "chkCheckDBIntegrity");
    chkCheckUpdates = Named(new QCheckBox(grpMain), "chkCheckUpdates");
    for (QCheckBox* pCheck : {chkShowVersion, chkAlwaysOnTop, chkMakeBackup, chkCheckDBIntegrity, chkCheckUpdates})
        pMain->addWidget(pCheck);
    grpVisualEffects = AddGroup(pnlGeneral, pPage, "grpVisualEffects");
    auto* pEffects = new QVBoxLayout(grpVisualEffects);
    chkUseThemes = Named(new QCheckBox(grpVisualEffects), "chkUseThemes");
    pEffects->addWidget(chkUseThemes);
    // The stretch keeps the groups at the top of the page.
    pPage->addStretch(1);

    // Shown but without any action: every control is disabled.
    pnlExclusions = AddPanel(pnlPages, "pnlExclusions", pPage);
    grpExclusions = AddGroup(pnlExclusions, pPage, "grpExclusions", true);
    auto* pExclusions = new QGridLayout(grpExclusions);
    pExclusions->setHorizontalSpacing(8);
    labExclusions = Named(new QLabel(grpExclusions), "labExclusions");
    labExclusions->setTextFormat(Qt::PlainText);
    labExclusions->setWordWrap(true);
    pExclusions->addWidget(labExclusions, 0, 0, 1, 2);
    lstExclusions = Named(new QListWidget(grpExclusions), "lstExclusions");
    pExclusions->addWidget(lstExclusions, 1, 0);
    auto* pExcButtons = new QVBoxLayout();
    btnExcAdd = Named(new QPushButton(grpExclusions), "btnExcAdd");
    btnExcDel = Named(new QPushButton(grpExclusions), "btnExcDel");
    btnExcClear = Named(new QPushButton(grpExclusions), "btnExcClear");
    for (QPushButton* pButton : {btnExcAdd, btnExcDel, btnExcClear}) {
        pButton->setFixedSize(kButtonWidth, kButtonHeight);
        pButton->setAutoDefault(false);
        pExcButtons->addWidget(pButton);
    }
    pExcButtons->addStretch(1);
    pExclusions->addLayout(pExcButtons, 1, 1);
    pExclusions->setRowStretch(1, 1);
    // The element type is spelled out because the list mixes several widget types, which a braced
    // list cannot deduce on its own.
    for (QWidget* pControl : std::initializer_list<QWidget*>{grpExclusions, labExclusions, lstExclusions, btnExcAdd,
                                                             btnExcDel, btnExcClear})
        pControl->setEnabled(false);

    pnlPathsMain = AddPanel(pnlPages, "pnlPathsMain", pPage);
    grpPaths = AddGroup(pnlPathsMain, pPage, "grpPaths");
    auto* pPaths = new QVBoxLayout(grpPaths);
    pPaths->setSpacing(3);
    labedtTxtEditorLabel = Named(new QLabel(grpPaths), "labedtTxtEditorLabel");
    labedtTxtEditorLabel->setTextFormat(Qt::PlainText);
    labedtTxtEditor = Named(new QLineEdit(grpPaths), "labedtTxtEditor");
    labedtTxtEditorLabel->setBuddy(labedtTxtEditor);
    btnOpenFileTxtEditor = Named(new QPushButton(grpPaths), "btnOpenFileTxtEditor");
    btnOpenFileTxtEditor->setAutoDefault(false);
    // The browse button is kButtonHeight wide and exactly as tall as the line edit beside it.
    btnOpenFileTxtEditor->setFixedSize(kButtonHeight, labedtTxtEditor->sizeHint().height());
    auto* pEditorRow = new QHBoxLayout();
    pEditorRow->setSpacing(4);
    pEditorRow->addWidget(labedtTxtEditor, 1);
    pEditorRow->addWidget(btnOpenFileTxtEditor);
    pPaths->addWidget(labedtTxtEditorLabel);
    pPaths->addLayout(pEditorRow);
    pPage->addStretch(1);

    pnlConfirms = AddPanel(pnlPages, "pnlConfirms", pPage);
    grpConfirms = AddGroup(pnlConfirms, pPage, "grpConfirms");
    auto* pConfirms = new QVBoxLayout(grpConfirms);
    labConfirms = Named(new QLabel(grpConfirms), "labConfirms");
    labConfirms->setTextFormat(Qt::PlainText);
    labConfirms->setWordWrap(true);
    chkConfirmExit = Named(new QCheckBox(grpConfirms), "chkConfirmExit");
    pConfirms->addWidget(labConfirms);
    pConfirms->addWidget(chkConfirmExit);
    pPage->addStretch(1);

    // The pages in tree order: a node's index is its position.
    const int vetImages[] = {0, 1, 4, 2};
    for (int intImage : vetImages) {
        auto* pNode = new QTreeWidgetItem(tvOptions);
        pNode->setIcon(0, ilOptions.value(intImage));
    }

    auto* pButtons = new QHBoxLayout();
    pButtons->setSpacing(8);
    pButtons->addStretch(1);
    btnOK = Named(new QPushButton(this), "btnOK");
    btnCancel = Named(new QPushButton(this), "btnCancel");
    for (QPushButton* pButton : {btnOK, btnCancel}) {
        pButton->setFixedSize(kButtonWidth, kButtonHeight);
        pButtons->addWidget(pButton);
    }
    btnOK->setDefault(true); // Enter; Esc is the dialog's own cancel
    pRight->addLayout(pButtons);

    setFixedSize(kClientWidth, kClientHeight);

    // Only the new current item is forwarded; the previous one is not used.
    connect(tvOptions, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* pCurrent) { tvOptionsChange(pCurrent); });
    connect(labedtTxtEditor, &QLineEdit::textChanged, this, &TFormOptions::labedtTxtEditorChange);
    connect(btnOpenFileTxtEditor, &QPushButton::clicked, this, &TFormOptions::btnOpenFileTxtEditorClick);
    connect(btnOK, &QPushButton::clicked, this, &TFormOptions::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFormOptions::btnCancelClick);
}

// Re-reads the active style each time it is called, and sets both the panel's background and the
// tree's style sheet from it.
void TFormOptions::ApplyTreeColours()
{
    // White as the plain look has it; under the dark skin its own ground and
    // text, as every other list has them.
    const bool fDark = TStyleManager::ActiveStyleName() == TStyleManager::kDarkStyle;
    const QPalette palApp = QApplication::palette();
    const QColor clrGround = fDark ? palApp.color(QPalette::Base) : QColor(Qt::white);
    const QColor clrText = fDark ? palApp.color(QPalette::Text) : QColor(Qt::black);
    // The colour an item's text takes under the mouse, which works with the hover tracking set on
    // the tree.
    const QColor clrHot = fDark ? palApp.color(QPalette::Link) : QColor(0x06, 0x45, 0xad);
    QPalette palPanel = pnlTree->palette();
    palPanel.setColor(QPalette::Window, clrGround);
    pnlTree->setPalette(palPanel);
    tvOptions->setStyleSheet(
        QStringLiteral("QTreeWidget { background: %1; color: %2; border: none; }"
                       "QTreeWidget::item { padding: 2px 1px; }"
                       "QTreeWidget::item:hover { color: %3; }"
                       "QTreeWidget::item:selected { background: %4; color: %5; }")
            .arg(clrGround.name(), clrText.name(), clrHot.name(), palApp.color(QPalette::Highlight).name(),
                 palApp.color(QPalette::HighlightedText).name()));
}

// Each topLevelItem(i) exists because CreateControls made four nodes and vetNodes has four names.
void TFormOptions::SetCaptions()
{
    setWindowTitle(QStringLiteral("Options"));
    labTitle->setText(QStringLiteral("Customization settings of ") + objGlobal->AppTitle());
    labSubTitle->setText(QStringLiteral("These settings will allow you to customize the software to your needs."));

    const char* vetNodes[] = {"Main", "Exclusions", "Paths", "Confirmations"};
    for (int i = 0; i < int(std::size(vetNodes)); ++i)
        tvOptions->topLevelItem(i)->setText(0, QString::fromLatin1(vetNodes[i]));

    grpMain->setTitle(QStringLiteral(" Main "));
    chkShowVersion->setText(QStringLiteral("Show version"));
    chkAlwaysOnTop->setText(QStringLiteral("Always on top"));
    chkMakeBackup->setText(QStringLiteral("Make backup copy of the application log at start-up"));
    chkCheckDBIntegrity->setText(QStringLiteral("Check DB integrity at start-up"));
    chkCheckUpdates->setText(QStringLiteral("Check for updates at start-up"));
    grpVisualEffects->setTitle(QStringLiteral(" Visual effects "));
    chkUseThemes->setText(QStringLiteral("Skin user interface"));

    grpExclusions->setTitle(QStringLiteral(" Exclusions list "));
    labExclusions->setText(QStringLiteral("The following list shows applications that you neither want to be timed "
                                          "nor included in the application log:"));
    btnExcAdd->setText(QStringLiteral("Add"));
    btnExcDel->setText(QStringLiteral("Remove"));
    btnExcClear->setText(QStringLiteral("Clear"));

    grpPaths->setTitle(QStringLiteral(" Paths "));
    labedtTxtEditorLabel->setText(QStringLiteral("Text editor path:"));
    btnOpenFileTxtEditor->setText(QStringLiteral("..."));

    grpConfirms->setTitle(QStringLiteral(" Confirmations "));
    labConfirms->setText(
        QStringLiteral("Uncheck boxes related to confirmations messages you do not want to be shown:"));
    chkConfirmExit->setText(QStringLiteral("Confirm exit"));

    btnOK->setText(QStringLiteral("OK"));
    btnCancel->setText(QStringLiteral("Cancel"));
}

void TFormOptions::FormCreate()
{
    // Before the main window has read the desktop's font there is none to apply.
    if (!objGlobal->fntSysFont.isEmpty())
        objGlobal->SetFont(this, objGlobal->fntSysFont);
    objGlobal->CenterForm(this);
    SetCaptions();
}

// Only shows that come from the application, such as exec, move the focus; shows that come from
// the window system leave it alone.
void TFormOptions::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    if (!pEvent->spontaneous())
        FormActivate();
}

void TFormOptions::FormActivate()
{
    btnCancel->setFocus();
}

// Returns 1 when OK was pressed and 2 otherwise. That includes an error, including a node index
// that does not exist; in that case the message is reported and the dialog never opens.
quint32 TFormOptions::ShowWin(TFormMain* frmCaller, qint32 intNodeId)
{
    quint32 crdResult = 2;
    try {
        TConfig& cfg = *objGlobal->objAppConfig;
        // The style may have changed since the last showing.
        ApplyTreeColours();
        chkUseThemes->setText(QStringLiteral("Skin user interface (") + cfg.DefThemeName() + u')');
        const auto selectNode = [this](qint32 intIndex) {
            QTreeWidgetItem* pNode = tvOptions->topLevelItem(intIndex);
            if (!pNode)
                throw platform::Error(QStringLiteral("List index out of bounds (%1)").arg(intIndex));
            tvOptions->setCurrentItem(pNode);
        };
        // Starting from node 0 gives every showing a defined panel, and a request for any other
        // node then still changes the current item and fires the panel switch.
        selectNode(0);
        ApplyConfigOnOptions();
        for (int i = 0; i < tvOptions->topLevelItemCount(); ++i)
            tvOptions->expandItem(tvOptions->topLevelItem(i));
        objGlobal->CenterForm(this);
        selectNode(intNodeId);

        // exec returns the code given to done: 1 from OK, and 2 from Cancel, Esc or closing the
        // window.
        if (exec() == 1) {
            crdResult = 1;
            // The same table that filled the check boxes writes them back, so a box and its
            // setting are paired in one place only.
            for (const auto& [pCheck, pSetting] : kCheckSettings)
                cfg.*pSetting = (this->*pCheck)->isChecked();
            cfg.strPathNotepad = labedtTxtEditor->text();
            // A failed write is reported by the settings object; the settings apply all the same.
            cfg.Save();
            bool fThemeChanged = false;
            // Without a caller, the settings are saved but not applied to any window; a changed
            // theme also reloads the application list.
            if (frmCaller) {
                frmCaller->ApplyConfigOnGUI(false, fThemeChanged);
                if (fThemeChanged)
                    frmCaller->LoadAppsFromDB(3000);
            }
        }
    } catch (const std::exception& e) {
        objGlobal->ReportError(QStringLiteral("showing Options window"), ExceptionText(e));
    }
    return crdResult;
}

void TFormOptions::ApplyConfigOnOptions()
{
    objGlobal->Guarded([] { return QStringLiteral("making config settings effective"); }, [] {},
                       [&] {
                           const TConfig& cfg = *objGlobal->objAppConfig;
                           for (const auto& [pCheck, pSetting] : kCheckSettings)
                               (this->*pCheck)->setChecked(cfg.*pSetting);
                           // The loaded path is remembered so that the editor check can let an
                           // untouched value pass.
                           strFilledTxtEditor = cfg.strPathNotepad;
                           // The same text changes nothing, yet the check must see the new setting.
                           if (labedtTxtEditor->text() == cfg.strPathNotepad)
                               labedtTxtEditorChange();
                           else
                               labedtTxtEditor->setText(cfg.strPathNotepad);
                       });
}

// With no item, the index is -1; PanelOfNode then gives no panel and the page stays as it was.
void TFormOptions::tvOptionsChange(QTreeWidgetItem* Node)
{
    if (QWidget* pPanel = PanelOfNode(Node ? tvOptions->indexOfTopLevelItem(Node) : -1))
        ShowOptionsPanel(pPanel);
}

// The cases follow the node order set up in CreateControls.
QWidget* TFormOptions::PanelOfNode(int intIndex) const
{
    switch (intIndex) {
    case 0:
        return pnlGeneral;
    case 1:
        return pnlExclusions;
    case 2:
        return pnlPathsMain;
    case 3:
        return pnlConfirms;
    default:
        return nullptr;
    }
}

void TFormOptions::ShowOptionsPanel(QWidget* pnlPanel)
{
    // The exclusions panel is not in this list; its controls stay disabled on their own, even when
    // its panel is the one enabled.
    for (QWidget* pPanel : {pnlGeneral, pnlPathsMain, pnlConfirms})
        pPanel->setEnabled(false);
    pnlPanel->setEnabled(true);
    pnlPages->setCurrentWidget(pnlPanel);
}

// OK is enabled when the trimmed path is non-empty, legal and names an existing file, or when the
// text still equals the loaded value. For example, a loaded path that is missing on this machine
// leaves OK on, but changing one character of it turns OK off. The comparison uses the text before
// trimming.
void TFormOptions::labedtTxtEditorChange()
{
    const QString strPath = txt::Trim(labedtTxtEditor->text());
    const bool fValid =
        !strPath.isEmpty() && objGlobal->IsLegalFilePath(strPath) && objGlobal->FileExists(strPath, true);
    // A setting the user did not touch, say a default editor this machine lacks,
    // does not hold back the changes of the other pages.
    btnOK->setEnabled(fValid || labedtTxtEditor->text() == strFilledTxtEditor);
}

void TFormOptions::btnOpenFileTxtEditorClick()
{
    // Programs on Linux have no extension: every file is offered.
    if (platform::kExeSuffix.isEmpty())
        BrowseForFile(labedtTxtEditor, labedtTxtEditorLabel, QStringLiteral("Applications (*)|*"), QString());
    else
        BrowseForFile(labedtTxtEditor, labedtTxtEditorLabel,
                      QStringLiteral("Applications (*.exe; *.com; *.bat)|*.exe;*.com;*.bat"), QStringLiteral("*.exe"));
}

// The dialog starts in the folder part of the current text. An empty or all-blank result, such as
// a cancelled dialog, leaves the edit untouched. Setting the text fires textChanged, which runs
// the path check again.
void TFormOptions::BrowseForFile(QLineEdit* edtEdit, QLabel* labLabel, const QString& strFilter,
                                 const QString& strDefExt)
{
    objGlobal->Guarded([] { return QStringLiteral("displaying open file dialog window"); }, [] {},
                       [&] {
                           const QString strFile = objGlobal->OpenFileDialog(
                               labLabel->text(), strFilter, strDefExt, FolderPart(edtEdit->text()), QString());
                           if (!txt::Trim(strFile).isEmpty()) {
                               edtEdit->setText(strFile);
                               edtEdit->setFocus();
                           }
                       });
}

void TFormOptions::btnOKClick()
{
    // Code 1 is the value ShowWin treats as accepted.
    done(1);
}

void TFormOptions::btnCancelClick()
{
    done(2);
}

// Esc and closing the window end with 2, the same code as the Cancel button.
void TFormOptions::reject()
{
    done(2);
}
