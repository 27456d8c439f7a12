// Hourvane's options window: the settings on pages chosen in a tree, the
// check of the text-editor path, and on OK the settings stored and applied.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QShowEvent;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TFormMain;

class TFormOptions : public QDialog {
    Q_OBJECT
public:
    explicit TFormOptions(QWidget* pParent = nullptr);

    // Shows the dialog at page intNodeId; 1 after OK, 2 after Cancel or an error.
    quint32 ShowWin(TFormMain* frmCaller, qint32 intNodeId);
    // Copies the settings into the controls.
    void ApplyConfigOnOptions();

    // --- behaviour (the names the program gives its handlers) ---
    void tvOptionsChange(QTreeWidgetItem* Node);
    void ShowOptionsPanel(QWidget* pnlPanel);
    void labedtTxtEditorChange();
    void btnOpenFileTxtEditorClick();
    void btnOKClick();
    void btnCancelClick();

    // --- controls (the names the program gives them) ---
    QWidget* pnlTitle = nullptr;
    QLabel *imgTitle = nullptr, *labTitle = nullptr, *labSubTitle = nullptr;
    QWidget* pnlTree = nullptr;
    QTreeWidget* tvOptions = nullptr;
    QStackedWidget* pnlPages = nullptr; // the place where the page panels stack

    QWidget* pnlGeneral = nullptr;
    QGroupBox *grpMain = nullptr, *grpVisualEffects = nullptr;
    QCheckBox *chkShowVersion = nullptr, *chkAlwaysOnTop = nullptr, *chkMakeBackup = nullptr;
    QCheckBox *chkCheckDBIntegrity = nullptr, *chkCheckUpdates = nullptr, *chkUseThemes = nullptr;

    QWidget* pnlExclusions = nullptr;
    QGroupBox* grpExclusions = nullptr;
    QLabel* labExclusions = nullptr;
    QListWidget* lstExclusions = nullptr;
    QPushButton *btnExcAdd = nullptr, *btnExcDel = nullptr, *btnExcClear = nullptr;

    QWidget* pnlPathsMain = nullptr;
    QGroupBox* grpPaths = nullptr;
    QLabel* labedtTxtEditorLabel = nullptr; // the label of the labelled edit labedtTxtEditor
    QLineEdit* labedtTxtEditor = nullptr;
    QPushButton* btnOpenFileTxtEditor = nullptr;

    QWidget* pnlConfirms = nullptr;
    QGroupBox* grpConfirms = nullptr;
    QLabel* labConfirms = nullptr;
    QCheckBox* chkConfirmExit = nullptr;

    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

    // The images of the tree's nodes, by index.
    QList<QIcon> ilOptions;

public slots:
    // Esc and the window's close box end with Cancel's result.
    void reject() override;

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void FormCreate();
    void FormActivate();
    // Builds the controls with their names, places and sizes.
    void CreateControls();
    // Every text of the window.
    void SetCaptions();
    // The page list's colours for the visual style in use.
    void ApplyTreeColours();
    // The open-file dialog that fills a labelled edit.
    void BrowseForFile(QLineEdit* edtEdit, QLabel* labLabel, const QString& strFilter, const QString& strDefExt);
    // The page panel of a node's index; none for any other index.
    QWidget* PanelOfNode(int intIndex) const;

    // The editor path the dialog put in the edit: OK does not wait for it to be valid.
    QString strFilledTxtEditor;
};
