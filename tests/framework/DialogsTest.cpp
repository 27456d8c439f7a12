// File dialogs, folder browser, mail and web links.
#include "ScopedGlobal.h"

#include "FileDialogs.h"
#include "untConfig.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <string_view>

using namespace std::string_view_literals;
using testing_support::ScopedGlobal;

namespace {

// A text that may hold NUL characters.
QString N(std::u16string_view str)
{
    // The length is passed explicitly, so NUL characters inside the view stay in the string
    // instead of ending it. The NUL-separated lists of NulListAndPairs, which end in two NULs,
    // depend on this.
    return QString(reinterpret_cast<const QChar*>(str.data()), static_cast<qsizetype>(str.size()));
}

QString Q(const char* str)
{
    return QString::fromUtf8(str);
}

// Opening write-only creates the file, or empties one that exists. A failed fatal gtest assertion
// returns only from this helper, so the calling test keeps running after the failure is recorded,
// with the path in the message.
void MakeFile(const QString& strPath)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << strPath;
}

} // namespace

// --- the filter list and the request the dialogs receive ---

TEST(DialogsFilter, NulListAndPairs)
{
    // Each case holds three forms of one filter: the bar-separated text the callers pass, the
    // NUL-separated list FilterList must build from it, and the description and pattern pairs the
    // dialog service must receive.
    struct Case {
        QString filter;
        QString list;
        QStringList pairs;
    };
    const Case cases[] = {
        {Q("Log file (*.log)|*.log"), N(u"Log file (*.log)\0*.log\0\0"sv), {Q("Log file (*.log)"), Q("*.log")}},
        {Q("Text (*.txt)|*.txt|All files (*.*)|*.*"), N(u"Text (*.txt)\0*.txt\0All files (*.*)\0*.*\0\0"sv),
         {Q("Text (*.txt)"), Q("*.txt"), Q("All files (*.*)"), Q("*.*")}},
        // A closing bar adds an empty entry, which ends the list as the final NULs would.
        {Q("Text|*.txt|"), N(u"Text\0*.txt\0\0\0"sv), {Q("Text"), Q("*.txt")}},
        // A description without a pattern is no pair.
        {Q("Text|*.txt|Orphan"), N(u"Text\0*.txt\0Orphan\0\0"sv), {Q("Text"), Q("*.txt")}},
        {QString(), N(u"\0\0"sv), {}},
    };
    // Each filter is checked twice: directly through FilterList, and through the request that
    // OpenSaveFileDialog hands to the recording dialog service. That service gives no choice here,
    // so the call must return false.
    for (const Case& c : cases) {
        EXPECT_EQ(dialogs::FilterList(c.filter), c.list) << c.filter;
        // A fresh global for every case, so the recorded request list holds only this case's
        // request.
        ScopedGlobal g;
        QString strName;
        EXPECT_FALSE(g->OpenSaveFileDialog(nullptr, QString(), c.filter, QString(), QString(), strName, true));
        ASSERT_EQ(g.fileDialogs.fileRequests.size(), 1);
        EXPECT_EQ(g.fileDialogs.fileRequests[0].slFilters, c.pairs) << c.filter;
    }
}

TEST(DialogsRequest, TitleFolderExtNameAndOwner)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString strDir = tmp.path();
    MakeFile(strDir + Q("/old.log"));
    ASSERT_TRUE(QDir(strDir).mkdir(Q("sub")));

    // The initial folder comes from the initial path: an existing file gives its folder plus a
    // closing separator, an existing folder gives itself, and anything else leaves the folder
    // empty.
    struct Case {
        QString initPath;
        QString initialDir;
    };
    const Case cases[] = {
        {strDir + Q("/old.log"), strDir + Q("/")}, // an existing file: its folder, with the separator
        {strDir + Q("/sub"), strDir + Q("/sub")},  // an existing folder: itself
        {strDir + Q("/gone/x.log"), QString()},    // missing: the dialog's own choice
        {QString(), QString()},
    };
    // The owner is shown and activated, and the wait confirms the activation happened, because the
    // request's parent must be the active window.
    QWidget owner;
    owner.show();
    QApplication::setActiveWindow(&owner);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    for (const Case& c : cases) {
        // Open and save build the same request, so each case runs through both; only the accept
        // mode and the title differ.
        for (const bool fOpen : {true, false}) {
            ScopedGlobal g;
            const QString strResult =
                fOpen ? g->OpenFileDialog(Q("Pick"), Q("Log file (*.log)|*.log"), Q("*.log"), c.initPath, Q("a.log"))
                      : g->SaveFileDialog(Q("Keep"), Q("Log file (*.log)|*.log"), Q("*.log"), c.initPath, Q("a.log"));
            // No choice is set on the recording service, so each dialog ends as cancelled and
            // gives an empty name.
            EXPECT_EQ(strResult, QString()); // cancelled
            ASSERT_EQ(g.fileDialogs.fileRequests.size(), 1);
            const IFileDialogs::FileRequest& r = g.fileDialogs.fileRequests[0];
            EXPECT_EQ(r.pParent, &owner);
            EXPECT_EQ(r.fOpen, fOpen);
            EXPECT_EQ(r.strTitle, fOpen ? Q("Pick") : Q("Keep"));
            EXPECT_EQ(r.strInitialDir, c.initialDir) << c.initPath;
            EXPECT_EQ(r.strDefExt, Q("*.log"));
            EXPECT_EQ(r.strFileName, Q("a.log"));
            EXPECT_EQ(r.slFilters, QStringList({Q("Log file (*.log)"), Q("*.log")}));
            // A cancel is not an error, so no message box may appear.
            EXPECT_TRUE(g.presenter.boxes.isEmpty());
        }
    }
}

TEST(DialogsRequest, OwnerIsTheMainWindowWhenNoWindowIsActive)
{
    QMainWindow main;
    main.show();
    // With no active window, both file requests and the folder browser take the main window as
    // parent. The folder browser records its parents in a separate list, so the test expects two
    // file requests and one folder parent.
    QApplication::setActiveWindow(nullptr);
    ScopedGlobal g;
    g->OpenFileDialog(Q("Pick"), QString(), QString(), QString(), QString());
    g->SaveFileDialog(Q("Keep"), QString(), QString(), QString(), QString());
    QString strSel;
    g->BrowseForFolders(Q("Where?"), strSel);
    ASSERT_EQ(g.fileDialogs.fileRequests.size(), 2);
    EXPECT_EQ(g.fileDialogs.fileRequests[0].pParent, &main);
    EXPECT_EQ(g.fileDialogs.fileRequests[1].pParent, &main);
    EXPECT_EQ(g.fileDialogs.folderParents, QList<QWidget*>{&main});
}

TEST(DialogsRequest, NameShownFirstFitsTheBuffer)
{
    ScopedGlobal g;
    // The request carries only the first 521 characters of this 600-character name, while the
    // caller's variable keeps all 600 after a cancel.
    const QString strLong(600, u'n');
    QString strName = strLong;
    EXPECT_FALSE(g->OpenSaveFileDialog(nullptr, QString(), QString(), QString(), QString(), strName, false));
    ASSERT_EQ(g.fileDialogs.fileRequests.size(), 1);
    EXPECT_EQ(g.fileDialogs.fileRequests[0].strFileName, strLong.left(521));
    EXPECT_EQ(strName, strLong); // cancel leaves it
}

// --- what the dialogs give back ---

TEST(DialogsResult, OpenNeedsAnExistingFileSaveTakesAnyChoice)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString strExisting = tmp.path() + Q("/there.log");
    const QString strMissing = tmp.path() + Q("/typed.log");
    MakeFile(strExisting);

    // Each case queues one answer from the dialog: a path, or nullopt for a cancel. Open accepts
    // only an existing file, so a missing file or a folder gives an empty result; save returns
    // whatever was chosen.
    struct Case {
        bool fOpen;
        std::optional<QString> choice;
        QString result;
    };
    const Case cases[] = {
        {true, strExisting, strExisting},
        {true, strMissing, QString()},
        {true, tmp.path(), QString()}, // a folder is no file
        {true, std::nullopt, QString()},
        {false, strExisting, strExisting}, // no overwrite question: the caller asks
        {false, strMissing, strMissing},
        {false, std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        ScopedGlobal g;
        // The queued answer is what the next dialog call returns.
        g.fileDialogs.fileChoices = {c.choice};
        const QString strResult = c.fOpen ? g->OpenFileDialog(Q("T"), QString(), QString(), QString(), QString())
                                          : g->SaveFileDialog(Q("T"), QString(), QString(), QString(), QString());
        // value_or only labels the failure message, where a cancel prints as "<cancel>".
        EXPECT_EQ(strResult, c.result) << c.fOpen << " " << c.choice.value_or(Q("<cancel>"));
        EXPECT_TRUE(g.presenter.boxes.isEmpty());
    }
}

TEST(DialogsResult, OpenSaveSetsNameOnlyOnChoice)
{
    ScopedGlobal g;
    // Answers are taken in order. The first call gets the cancel and must leave the name
    // unchanged; the second gets the path and writes it into the name.
    g.fileDialogs.fileChoices = {std::nullopt, Q("/tmp/chosen.log")};
    QString strName = Q("first.log");
    EXPECT_FALSE(g->OpenSaveFileDialog(nullptr, QString(), QString(), QString(), QString(), strName, true));
    EXPECT_EQ(strName, Q("first.log"));
    EXPECT_TRUE(g->OpenSaveFileDialog(nullptr, QString(), QString(), QString(), QString(), strName, true));
    EXPECT_EQ(strName, Q("/tmp/chosen.log"));
}

TEST(DialogsFolder, ChoiceOrCancel)
{
    ScopedGlobal g;
    // This queue works like the file queue but belongs to the folder browser. The titles of both
    // calls are recorded in order, which checks that each call passes its own title.
    g.fileDialogs.folderChoices = {std::nullopt, Q("/srv/data")};
    QString strSel = Q("/keep/me");
    EXPECT_FALSE(g->BrowseForFolders(Q("Where?"), strSel));
    EXPECT_EQ(strSel, Q("/keep/me"));
    EXPECT_TRUE(g->BrowseForFolders(Q("Where now?"), strSel));
    EXPECT_EQ(strSel, Q("/srv/data"));
    EXPECT_EQ(g.fileDialogs.folderTitles, QStringList({Q("Where?"), Q("Where now?")}));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST(DialogsFolder, CallbackCentresOnStartOnly)
{
    QWidget window;
    window.resize(301, 201);
    window.move(7, 9);
    const QSize work = QGuiApplication::primaryScreen()->availableGeometry().size();

    // Message 2 leaves the window where move put it. Every call returns 0, and a null window is
    // accepted.
    EXPECT_EQ(TGlobalBase::BrowseDlgCallback(&window, 2), 0);
    EXPECT_EQ(window.pos(), QPoint(7, 9));
    // Message 1 centres the window on the primary screen's available area. On a 1920 by 1040 area
    // the 301 by 201 window lands at (960 - 150, 520 - 100), which is (810, 420).
    EXPECT_EQ(TGlobalBase::BrowseDlgCallback(&window, 1), 0);
    // Each half is truncated on its own: 301 div 2 = 150.
    EXPECT_EQ(window.pos(), QPoint(work.width() / 2 - 150, work.height() / 2 - 100));
    // Centring moves the window but keeps its size.
    EXPECT_EQ(window.size(), QSize(301, 201));
    EXPECT_EQ(TGlobalBase::BrowseDlgCallback(nullptr, 1), 0);
}

// --- mail and web ---

TEST(DialogsMail, AddressEscapesSubjectAndBody)
{
    ScopedGlobal g;
    // The subject and body are percent-escaped into a mailto address. Double quotes become single
    // quotes, each CRLF pair becomes %0d%0a in lower case, and a lone LF is escaped as %0A.
    const QString strBody = Q("He said \"hi\"\r\nA&B #1? 100%\nend");
    g->SendEMail(Q("dev+hv@example.com"), Q("Bug & crash"), strBody);
    const QString strAddress = Q("mailto:dev+hv@example.com?Subject=Bug%20%26%20crash"
                                 "&body=He%20said%20%27hi%27%0d%0aA%26B%20%231%3F%20100%25%0Aend");
    ASSERT_EQ(g.urlOpener.urls, QStringList({strAddress}));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());

    // The address the desktop receives reads back as the user's texts.
    const QUrl url = platform::UrlToOpen(strAddress);
    EXPECT_EQ(url.scheme(), Q("mailto"));
    EXPECT_EQ(url.path(), Q("dev+hv@example.com"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(Q("Subject"), QUrl::FullyDecoded), Q("Bug & crash"));
    EXPECT_EQ(query.queryItemValue(Q("body"), QUrl::FullyDecoded), Q("He said 'hi'\r\nA&B #1? 100%\nend"));
    // Qt writes hex digits in upper case; nothing else changes.
    EXPECT_EQ(QString::fromLatin1(url.toEncoded()), QString(strAddress).replace(Q("%0d%0a"), Q("%0D%0A")));
}

TEST(DialogsMail, TextToMailAndBack)
{
    // FormatTextToEMail only swaps double quotes for single ones and CRLF pairs for %0d%0a. A lone
    // LF or CR and the characters %, &, # and ? are left for the later escaping.
    const std::pair<QString, QString> toMail[] = {
        {Q("a\"b\"\r\nc\r\n"), Q("a'b'%0d%0ac%0d%0a")},
        {Q("lone\nLF\rCR %&#?"), Q("lone\nLF\rCR %&#?")},
    };
    // FormatEMailToText turns a %0D%0A or %0d%0a pair back into CRLF, in either case. A lone %0d
    // or %0a, or a pair split by a space, is left as it is.
    const std::pair<QString, QString> toText[] = {
        {Q("a%0D%0Ab%0d%0ac%0D%0ad"), Q("a\r\nb\r\nc\r\nd")},
        {Q("%0d %0a%0d"), Q("%0d %0a%0d")},
    };
    ScopedGlobal g;
    for (const auto& [in, out] : toMail)
        EXPECT_EQ(g->FormatTextToEMail(in), out) << in;
    for (const auto& [in, out] : toText)
        EXPECT_EQ(g->FormatEMailToText(in), out) << in;
}

TEST(DialogsWeb, AddressPassesWhole)
{
    ScopedGlobal g;
    // A 3000-character tail, a space, an escaped ampersand and a fragment must all reach the
    // opener unchanged.
    const QString strUrl = Q("https://example.com/p?a=1&b=%26#frag ") + QString(3000, u'x');
    g->NavigateUrl(strUrl);
    EXPECT_EQ(g.urlOpener.urls, QStringList({strUrl}));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST(DialogsWeb, UrlTheDesktopReceives)
{
    struct Case {
        QString address;
        QString encoded;
    };
    // A text with a scheme stays as it is, an absolute path becomes a file URL, and a text
    // starting with www gets http in front.
    const Case cases[] = {
        {Q("https://example.com/a?b=1&c=%26#frag"), Q("https://example.com/a?b=1&c=%26#frag")},
        // A path is a file even when it holds characters that end a URL's path.
        {Q("/tmp/a b#c?.txt"), Q("file:///tmp/a%20b%23c%3F.txt")},
        {Q("www.example.com"), Q("http://www.example.com")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QString::fromLatin1(platform::UrlToOpen(c.address).toEncoded()), c.encoded) << c.address;
    // Reading the file URL back gives exactly the same path, so escaping the space, # and ? does
    // not change which file opens.
    EXPECT_EQ(platform::UrlToOpen(Q("/tmp/a b#c?.txt")).toLocalFile(), Q("/tmp/a b#c?.txt"));
}

// --- errors on the way are reported with each operation's phrase ---

namespace {

// Both choosers throw instead of answering, so every dialog call on the global goes through its
// error path.
class FailingFileDialogs final : public IFileDialogs {
public:
    std::optional<QString> ChooseFile(const FileRequest&) override { throw platform::Error(Q("No display")); }
    std::optional<QString> ChooseFolder(QWidget*, const QString&) override
    {
        throw platform::Error(Q("No display"));
    }
};

// The opener throws too, which drives the error path of mail and web.
class FailingUrlOpener final : public platform::IUrlOpener {
public:
    bool Open(const QString&) override { throw platform::Error(Q("No desktop")); }
};

// The global object with services that raise.
class FailingGlobal {
public:
    // Builds a global with the system's folders and registry but with the failing dialogs and
    // opener. It is stored in objGlobal, which the case lambdas below call through. Members are
    // constructed before the constructor body runs, so the member presenter already exists when
    // the forwarding presenter is pointed at it.
    FailingGlobal()
    {
        TServices services;
        services.presenter = std::make_unique<testing_support::ForwardingPresenter>(presenter);
        services.clock = std::make_unique<testing_support::FixedClock>();
        services.folders = platform::CreateSystemFolders();
        services.registry = platform::CreateRegistry();
        services.formats = testing_support::TestFormats();
        services.fileDialogs = std::make_unique<FailingFileDialogs>();
        services.urlOpener = std::make_unique<FailingUrlOpener>();
        services.launcher = std::make_unique<testing_support::RecordingLauncher>();
        services.fnPump = [] {};
        objGlobal = new TGlobal(std::move(services));
        // Runs only once objGlobal is set.
        objGlobal->objAppConfig->InitVarsAfterConstruction();
    }
    // Deletes the global and clears the pointer, so the next case starts from nothing. Copies are
    // forbidden because two copies would delete the same global.
    ~FailingGlobal()
    {
        delete objGlobal;
        objGlobal = nullptr;
    }
    FailingGlobal(const FailingGlobal&) = delete;
    FailingGlobal& operator=(const FailingGlobal&) = delete;

    // Receives every box shown through the forwarding presenter.
    testing_support::RecordingPresenter presenter;
};

} // namespace

TEST(DialogsErrors, ReportedWithThePhrase)
{
    struct Case {
        const char* szName;
        std::function<bool()> fnRun; // true when the result is the one on failure
        QString box;
    };
    // Every failing call must end the same way a cancel does and show exactly one box in style 16.
    // The box holds the operation's phrase, CRLF, the error text and a period. Mail and web return
    // no result to check, so their lambdas only run the call.
    const Case cases[] = {
        {"open",
         [] { return objGlobal->OpenFileDialog(Q("T"), QString(), QString(), QString(), Q("n")).isEmpty(); },
         Q("Following error has occured displaying open/save file dialog window:\r\nNo display.")},
        {"save",
         [] { return objGlobal->SaveFileDialog(Q("T"), QString(), QString(), QString(), Q("n")).isEmpty(); },
         Q("Following error has occured displaying open/save file dialog window:\r\nNo display.")},
        {"folder",
         [] {
             QString strSel = Q("/keep");
             // The folder call must return false and leave the selection untouched.
             return !objGlobal->BrowseForFolders(Q("T"), strSel) && strSel == Q("/keep");
         },
         Q("Following error has occured showing \"Browse for folders\" system window:\r\nNo display.")},
        {"mail",
         [] {
             objGlobal->SendEMail(Q("a@b.c"), Q("S"), Q("B"));
             return true;
         },
         Q("Following error has occured sending email message to address \"a@b.c\":\r\nNo desktop.")},
        {"web",
         [] {
             objGlobal->NavigateUrl(Q("https://x.y/"));
             return true;
         },
         Q("Following error has occured opening default browser to address \"https://x.y/\":\r\nNo desktop.")},
    };
    for (const Case& c : cases) {
        // A new failing global per case, so the box list holds only this case's report.
        FailingGlobal g;
        EXPECT_TRUE(c.fnRun()) << c.szName;
        ASSERT_EQ(g.presenter.boxes.size(), 1) << c.szName;
        EXPECT_EQ(g.presenter.boxes[0].strText, c.box) << c.szName;
        EXPECT_EQ(g.presenter.boxes[0].crdStyle, 16u);
    }
}

// --- the real Qt dialogs ---

namespace {

// Acts on the file dialog once it shows. Any message box that opens on top
// fails the test and is closed, and a dialog left open is rejected, so that
// no test waits for a user.
class DialogDriver {
public:
    // The timer fires every 10 ms in whatever event loop is running, including the dialog's modal
    // loop. That is why a driver is created before the blocking call it is meant to act in.
    explicit DialogDriver(std::function<void(QFileDialog&)> fnAct) : m_fnAct(std::move(fnAct))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start();
    }
    // True once the action has run. Tests check it to confirm that a dialog actually appeared.
    bool fActed = false;

private:
    // On each tick, looks at the current modal widget. A message box counts as a failure and is
    // closed; a visible file dialog gets the action once. If the action leaves the dialog open, it
    // is rejected so that the blocking call returns.
    void Tick()
    {
        QWidget* pModal = QApplication::activeModalWidget();
        if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
            ADD_FAILURE() << "a message box opened: " << pBox->text().toStdString();
            pBox->reject();
            return;
        }
        auto* pDlg = qobject_cast<QFileDialog*>(pModal);
        // The flag limits the action to one run, even though the timer keeps firing until the
        // driver is destroyed.
        if (fActed || !pDlg || !pDlg->isVisible())
            return;
        fActed = true;
        m_fnAct(*pDlg);
        if (pDlg->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            pDlg->reject();
        }
    }

    std::function<void(QFileDialog&)> m_fnAct;
    // The timer is declared last, so it is destroyed first and cannot fire into an action that is
    // already gone.
    QTimer m_timer;
};

void TypeAndAccept(QFileDialog& dlg, const QString& strName)
{
    // The name field is found by its object name, which the widget-based Qt dialog gives it. A
    // failed assertion ends only this helper; the dialog then stays open, and the driver records a
    // failure and rejects it.
    auto* pEdit = dlg.findChild<QLineEdit*>(Q("fileNameEdit"));
    ASSERT_NE(pEdit, nullptr);
    // As a user types: into the focused name field, which replaces the selection in the list.
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    pEdit->setFocus();
    pEdit->selectAll();
    // keyClicks sends each character as a key event, so the dialog sees typing rather than a text
    // set directly.
    QTest::keyClicks(pEdit, strName);
    // What the dialog's accept button does.
    static_cast<QDialog&>(dlg).accept();
}

} // namespace

TEST(DialogsReal, OpenShowsTheRequestAndGivesTheTypedName)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The canonical path is compared with the folder the dialog reports, so links inside the
    // temporary path cannot make the two differ.
    const QString strDir = QFileInfo(tmp.path()).canonicalFilePath();
    MakeFile(strDir + Q("/notes.txt"));
    MakeFile(strDir + Q("/plain"));

    IFileDialogs::FileRequest request;
    request.fOpen = true;
    request.strTitle = Q("Pick a file");
    request.strInitialDir = strDir + Q("/");
    request.strDefExt = Q("*.txt");
    request.strFileName = Q("notes.txt");
    // Qt filter strings are built from these pairs. Semicolons between patterns become spaces, *.*
    // becomes *, and a description with no patterns in parentheses gets them appended.
    request.slFilters = {Q("Applications (*.exe; *.com; *.bat)"), Q("*.exe;*.com;*.bat"),
                         Q("Log file (*.log)"), Q("*.log"),
                         Q("All files (*.*)"), Q("*.*"),
                         Q("Text"), Q("*.txt")};

    struct Case {
        QString typed;
        QString chosen;
    };
    // The default extension is added only to a typed name that has none and is not an existing
    // file.
    const Case cases[] = {
        {Q("plain"), strDir + Q("/plain")},         // an existing file without extension stays as it is
        {Q("notes"), strDir + Q("/notes.txt")},     // a name without extension takes the default one
        {Q("missing.txt"), strDir + Q("/missing.txt")}, // a missing file comes back; the caller decides
    };
    // One widget file-dialog service serves every case.
    const auto fileDialogs = CreateWidgetFileDialogs();
    for (const Case& c : cases) {
        // The driver lives for one case. Its action checks what the dialog shows before typing the
        // case's name.
        DialogDriver driver([&](QFileDialog& dlg) {
            EXPECT_EQ(dlg.windowTitle(), Q("Pick a file"));
            EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptOpen);
            EXPECT_EQ(dlg.fileMode(), QFileDialog::AnyFile);
            EXPECT_EQ(dlg.directory().absolutePath(), strDir);
            EXPECT_EQ(dlg.nameFilters(), QStringList({Q("Applications (*.exe *.com *.bat)"), Q("Log file (*.log)"),
                                                      Q("All files (*)"), Q("Text (*.txt)")}));
            auto* pEdit = dlg.findChild<QLineEdit*>(Q("fileNameEdit"));
            ASSERT_NE(pEdit, nullptr);
            EXPECT_EQ(pEdit->text(), Q("notes.txt"));
            TypeAndAccept(dlg, c.typed);
        });
        // The chosen path comes back whole: the folder joined with the typed name.
        EXPECT_EQ(fileDialogs->ChooseFile(request), std::optional<QString>(c.chosen)) << c.typed;
        EXPECT_TRUE(driver.fActed);
    }
}

TEST(DialogsReal, SaveAddsTheExtensionAndAsksNothing)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString strDir = QFileInfo(tmp.path()).canonicalFilePath();
    MakeFile(strDir + Q("/old.log"));

    IFileDialogs::FileRequest request;
    request.fOpen = false;
    request.strTitle = Q("Save list");
    // Given without a trailing separator here, unlike the open test.
    request.strInitialDir = strDir;
    request.strDefExt = Q("*.log");
    request.slFilters = {Q("Log file (*.log)"), Q("*.log")};

    // The default suffix is the pattern minus its "*.". Accepting an existing name must not raise
    // an overwrite question, because the driver counts any message box as a failure.
    const std::pair<QString, QString> cases[] = {
        {Q("out"), strDir + Q("/out.log")},
        {Q("old.log"), strDir + Q("/old.log")}, // an existing file: no question
    };
    const auto fileDialogs = CreateWidgetFileDialogs();
    for (const auto& [typed, chosen] : cases) {
        DialogDriver driver([&](QFileDialog& dlg) {
            EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(dlg.defaultSuffix(), Q("log"));
            TypeAndAccept(dlg, typed);
        });
        EXPECT_EQ(fileDialogs->ChooseFile(request), std::optional<QString>(chosen)) << typed;
        EXPECT_TRUE(driver.fActed);
    }
}

TEST(DialogsReal, FolderChooserCentresAndGivesTheFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString strDir = QFileInfo(tmp.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(strDir).mkdir(Q("sub")));

    const auto fileDialogs = CreateWidgetFileDialogs();
    // The chooser shows folders only and is centred on the primary screen's available area using
    // its frame size. Typing a subfolder's name and accepting returns that subfolder.
    DialogDriver driver([&](QFileDialog& dlg) {
        EXPECT_EQ(dlg.windowTitle(), Q("Choose a folder"));
        EXPECT_EQ(dlg.fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dlg.testOption(QFileDialog::ShowDirsOnly));
        const QSize work = QGuiApplication::primaryScreen()->availableGeometry().size();
        const QSize size = dlg.frameGeometry().size();
        EXPECT_EQ(dlg.pos(), QPoint(work.width() / 2 - size.width() / 2, work.height() / 2 - size.height() / 2));
        // The folder is set here because the chooser is given only a title.
        dlg.setDirectory(strDir);
        TypeAndAccept(dlg, Q("sub"));
    });
    EXPECT_EQ(fileDialogs->ChooseFolder(nullptr, Q("Choose a folder")), std::optional<QString>(strDir + Q("/sub")));
    EXPECT_TRUE(driver.fActed);
}

TEST(DialogsReal, RejectGivesNothing)
{
    const auto fileDialogs = CreateWidgetFileDialogs();
    for (const bool fOpen : {true, false}) {
        // A rejected dialog gives nullopt for open, save and folder alike. The file name in the
        // request does not turn a cancel into a result.
        DialogDriver driver([](QFileDialog& dlg) { dlg.reject(); });
        IFileDialogs::FileRequest request;
        request.fOpen = fOpen;
        request.strFileName = Q("any.log");
        EXPECT_EQ(fileDialogs->ChooseFile(request), std::nullopt) << fOpen;
        EXPECT_TRUE(driver.fActed);
    }
    DialogDriver driver([](QFileDialog& dlg) { dlg.reject(); });
    EXPECT_EQ(fileDialogs->ChooseFolder(nullptr, Q("Folder")), std::nullopt);
    EXPECT_TRUE(driver.fActed);
}
