// The main window reads the command file beside the program: its rows, its
// labels, the boxes of a refused file and of missing modules, and the check
// button that only an accepted file enables.
#include "Fixtures.h"
#include "MainWindowFixture.h"

#include "untCommandFile.h"
#include "untCommandFileWriter.h"
#include "untModuleList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

using vu::TModuleListModel;
using vu_testing::MainWindowTest;

namespace {

// Builds paths under the "app" folder in the home directory. An empty argument returns the folder
// itself; otherwise the relative part is joined with one slash, so App("Tools/Edit_ITA") gives the
// home path plus "/app/Tools/Edit_ITA".
QString App(const QString& strRelative = QString())
{
    const QString strApp = QDir::homePath() + QStringLiteral("/app");
    return strRelative.isEmpty() ? strApp : strApp + u'/' + strRelative;
}

// The title label's text after an accepted file. It is compared verbatim, so any change to the
// window's wording must be copied here.
const QString kExplanation = QStringLiteral(
    "Cliccare su \"Rileva\" per visualizzare le versioni locali e quelle presenti sul server. Se presente un "
    "eventuale aggiornamento, il pulsante \"Aggiorna\" sarà abilitato. L'installazione dei vari moduli sarà "
    "automaticamente eseguita a fine download.");

// The lines signed with this token, enciphered as the writer stores them.
QByteArray SignedWithToken(const QStringList& slPlain, const QString& strToken)
{
    // The token line is appended first, and only then is the digest computed and prepended. The
    // checksum therefore covers the token line but not itself, so a file signed with another token
    // still passes the digest check and fails only on the token.
    QStringList slLines = slPlain;
    slLines.append(vu::kKeyIdSignature + u'=' + strToken);
    slLines.prepend(vu::kKeyMD5Signature + u'=' + vu::CommandDigest(slLines));
    return vu::EncipherCommandLines(slLines);
}

// The fixture's SetUp writes only the first sample module with version 1.4.0.12. Tests that need
// another module on disk write it themselves before loading.
class LoadCommandFile : public MainWindowTest {
protected:
    // The sample's two modules: Hourvane beside the updater's folder, and the updater itself.
    void SetUp() override { vu_testing::WriteModuleFile(App(QStringLiteral("Hourvane")), QStringLiteral("1.4.0.12")); }
    // Returns one row as its caption followed by seven sub-items, matching the eight-entry lists
    // below. Sub-item 0 is the path found, 1 is the local version, 2 to 4 are empty after loading,
    // 5 is the download address and 6 is the flag shown as "sì" or "no".
    QStringList Rows(int intRow) const
    {
        QStringList sl{frm->Modules()->Caption(intRow)};
        for (int i = 0; i < 7; ++i)
            sl << frm->Modules()->SubItem(intRow, i);
        return sl;
    }
};

} // namespace

// The sample file read from scratch should give two rows in file order, every field taken from the
// file, the labels filled and no message of either kind.
TEST_F(LoadCommandFile, AcceptedFileFillsRowsFieldsAndLabels)
{
    vu_testing::WriteCommandFileBytes(vu_test::MakeFile(vu_test::SampleLines(App())));

    EXPECT_TRUE(frm->LoadCommandFile());

    TModuleListModel& rows = *frm->Modules();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(Rows(0), (QStringList{QStringLiteral("Hourvane"), App(QStringLiteral("Hourvane")),
                                    QStringLiteral("1.4.0.12"), QString(), QString(), QString(),
                                    QStringLiteral("http://updates.example.org/hv/Hourvane.exe"), QStringLiteral("sì")}));
    // The second row shows the path with the _ENG suffix, the name the window was started with,
    // rather than the bare module name.
    EXPECT_EQ(Rows(1), (QStringList{QStringLiteral("VantaUpdater"), App(QStringLiteral("Updater/VantaUpdater_ENG")),
                                    QStringLiteral("1.2.3.45"), QString(), QString(), QString(),
                                    QStringLiteral("http://updates.example.org/hv/VantaUpdater.exe"),
                                    QStringLiteral("no")}));
    // Both rows start with image index 0, and loading leaves no row selected.
    EXPECT_EQ(rows.ImageIndex(0), 0);
    EXPECT_EQ(rows.ImageIndex(1), 0);
    EXPECT_FALSE(frm->lvModules->selectionModel()->hasSelection());

    // The command file is looked up in the Updater folder under the app folder, not in the current
    // directory.
    EXPECT_EQ(frm->strCommandFile, App(QStringLiteral("Updater/VantaUpdater_command.dat")));
    EXPECT_EQ(frm->strSoftwareName, QStringLiteral("Hourvane"));
    EXPECT_EQ(frm->strServer, QStringLiteral("Vanta server"));
    EXPECT_EQ(frm->strDefFileUrl, QStringLiteral("http://updates.example.org/hv/versions.def"));
    EXPECT_EQ(frm->strUrlSuiteFull, QStringLiteral("http://updates.example.org/hv/HourvaneFull.exe"));
    EXPECT_EQ(frm->strUrlSuiteUpgrade,
              QStringLiteral("https://updates.example.org/hv/HourvaneUpgrade.exe?channel=stable"));
    // The download folder is derived from the home directory's .config folder and is independent
    // of the command file's contents.
    EXPECT_EQ(frm->strDownloadFolder, QDir::homePath() + QStringLiteral("/.config/VantaUpdater"));

    EXPECT_EQ(frm->labCaption->text(), QStringLiteral("Aggiornamenti on-line per Hourvane"));
    EXPECT_EQ(frm->labTitle->text(), kExplanation);
    EXPECT_EQ(frm->labAuthor->text(), QStringLiteral("Hourvane"));
    EXPECT_EQ(frm->labServer->text(), QStringLiteral("Vanta server"));
    // An accepted file enables the check button, while the download button stays disabled after
    // loading.
    EXPECT_TRUE(frm->btnChkVer->isEnabled());
    EXPECT_FALSE(frm->btnDownload->isEnabled());
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
    // The download folder is made only when something is stored in it.
    EXPECT_FALSE(QDir(frm->strDownloadFolder).exists());
}

TEST_F(LoadCommandFile, ModuleFoundUnderItsFallbackName)
{
    // Only the _ITA variant exists on disk. The MODULE line below names Tools/EditorX, which is
    // absent.
    vu_testing::WriteModuleFile(App(QStringLiteral("Tools/Edit_ITA")), QStringLiteral("3.0.1.7"));
    QStringList slLines = vu_test::SampleLines(App());
    // A MODULE line holds name, path, download address and flag, separated by pipes. Here the flag
    // "0" is shown as "no".
    slLines << QStringLiteral("MODULE=Edit|") + App(QStringLiteral("Tools/EditorX")) + QStringLiteral("|http://u/e|0");
    vu_testing::WriteCommandFileBytes(vu_test::MakeFile(slLines));

    EXPECT_TRUE(frm->LoadCommandFile());
    ASSERT_EQ(frm->Modules()->rowCount(), 3);
    // The row reports the file actually found, which is the declared folder joined with the
    // module's name and "_ITA", together with that file's version. No missing-module box is
    // raised.
    EXPECT_EQ(Rows(2), (QStringList{QStringLiteral("Edit"), App(QStringLiteral("Tools/Edit_ITA")),
                                    QStringLiteral("3.0.1.7"), QString(), QString(), QString(),
                                    QStringLiteral("http://u/e"), QStringLiteral("no")}));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

// Two absent modules are listed in file order in a single box, each as its name followed by the
// declared path in brackets. The flags "1" and "false" are both accepted as booleans.
TEST_F(LoadCommandFile, MissingModulesAreNamedInOneBoxAndTheFileIsAccepted)
{
    QStringList slLines = vu_test::SampleLines(App());
    slLines << QStringLiteral("MODULE=Stats|") + App(QStringLiteral("Stats/HvStats")) + QStringLiteral("|http://u/s|1")
            << QStringLiteral("MODULE=Report|/nowhere/Report|http://u/r|false");
    vu_testing::WriteCommandFileBytes(vu_test::MakeFile(slLines));

    EXPECT_TRUE(frm->LoadCommandFile());
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strText,
              QStringLiteral("I seguenti moduli non sono stati trovati: \r\n\r\nStats [") +
                  App(QStringLiteral("Stats/HvStats")) +
                  QStringLiteral("]\r\nReport [/nowhere/Report]\r\n\r\nUna nuova installazione di \"Hourvane\" "
                                 "potrebbe risolvere il problema."));
    EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("VantaUpdater - Moduli mancanti"));
    EXPECT_EQ(g.presenter.boxes[0].crdStyle, 48u);
    ASSERT_EQ(frm->Modules()->rowCount(), 4);
    EXPECT_EQ(frm->Modules()->SubItem(2, 0), App(QStringLiteral("Stats/HvStats")));
    EXPECT_EQ(frm->Modules()->SubItem(2, 1), QStringLiteral("???"));
    EXPECT_EQ(frm->Modules()->SubItem(3, 1), QStringLiteral("???"));
    EXPECT_TRUE(frm->btnChkVer->isEnabled());
    EXPECT_EQ(frm->labCaption->text(), QStringLiteral("Aggiornamenti on-line per Hourvane"));
}

// Each refusal must raise exactly one box, titled with the window caption current at that moment.
// It must also clear the software name, caption label and download folder, leave no rows and keep
// the check button disabled.
TEST_F(LoadCommandFile, RefusedFileShowsItsBoxUnderTheWindowCaption)
{
    const QStringList slPlain = vu_test::SampleLines(App());
    QStringList slTampered = vu_test::SignedLines(slPlain);
    // One letter is changed after signing, so the stored checksum no longer matches the content.
    slTampered[1].replace(QStringLiteral("Hourvane"), QStringLiteral("Hourvame"));
    struct Case {
        const char* szName;
        std::optional<QByteArray> file; // none: no command file
        QString strText;
    };
    // "no checksum" carries a valid token line but no digest line, and it is reported with the
    // same text as a wrong digest. Only a valid digest with a foreign token gives the tampering
    // text.
    const Case cases[] = {
        {"missing", std::nullopt,
         QStringLiteral("Il file di comando non è stato trovato.\r\nNon sarà possibile utilizzare VantaUpdater.")},
        {"one letter changed", vu::EncipherCommandLines(slTampered),
         QStringLiteral("Il file di comando è corrotto (hash MD5 errato).\r\nNon sarà possibile utilizzare "
                        "VantaUpdater.")},
        {"no checksum", vu::EncipherCommandLines(slPlain + QStringList{vu::kKeyIdSignature + u'=' + vu::kIdToken}),
         QStringLiteral("Il file di comando è corrotto (hash MD5 errato).\r\nNon sarà possibile utilizzare "
                        "VantaUpdater.")},
        {"another token", SignedWithToken(slPlain, QStringLiteral("ID40612-QARNELWOPZZ-K71X")),
         QStringLiteral("Il file di comando è corrotto oppure la sua firma è stata manomessa.\r\nNon sarà possibile "
                        "utilizzare VantaUpdater.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // A fresh window is made for each case so that no state carries over. Boxes are cleared
        // afterwards so that only those raised by this load are counted.
        MakeWindow({QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/nochkmods")});
        g.presenter.boxes.clear();
        // Removes any command file left by the fixture or an earlier case before this case's file,
        // if any, is written.
        QFile::remove(vu::CommandFilePath(vu_testing::UpdaterFolder()));
        if (c.file)
            vu_testing::WriteCommandFileBytes(*c.file);
        // A download may have changed the caption.
        frm->setWindowTitle(QStringLiteral("42% - VantaUpdater"));
        // A stale name is seeded so the test can see that a refused load clears it.
        frm->strSoftwareName = QStringLiteral("old");

        EXPECT_FALSE(frm->LoadCommandFile());
        ASSERT_EQ(g.presenter.boxes.size(), 1);
        EXPECT_EQ(g.presenter.boxes[0].strText, c.strText);
        EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("42% - VantaUpdater"));
        EXPECT_EQ(g.presenter.boxes[0].crdStyle, 16u);
        EXPECT_TRUE(g.presenter.tasks.isEmpty());
        EXPECT_FALSE(frm->btnChkVer->isEnabled());
        EXPECT_EQ(frm->Modules()->rowCount(), 0);
        EXPECT_TRUE(frm->strSoftwareName.isEmpty());
        EXPECT_TRUE(frm->labCaption->text().isEmpty());
        EXPECT_TRUE(frm->strDownloadFolder.isEmpty());
        // The command line is not evaluated.
        EXPECT_TRUE(frm->slCalls.isEmpty());
        EXPECT_FALSE(frm->fSilent);
    }
}

// A start-up check finds no command file wherever updates were never set up:
// it ends without a word and leaves no verdict of an earlier set-up. A file
// that is there but refused is still reported.
TEST_F(LoadCommandFile, SilentCheckWithoutCommandFileSaysNothing)
{
    // The log file holding "True" stands for the verdict the test expects to survive or vanish.
    const QString strLog = vu_testing::DownloadFolder() + QStringLiteral("/SilentCheck.log");
    const QStringList slPlain = vu_test::SampleLines(App());
    QStringList slTampered = vu_test::SignedLines(slPlain);
    slTampered[1].replace(QStringLiteral("Hourvane"), QStringLiteral("Hourvame"));
    struct Case {
        const char* szName;
        QString strSwitch;
        std::optional<QByteArray> file; // none: no command file
        bool fBox;
    };
    // Only a silent start with no file at all stays quiet. A tampered file under /silentchk, or a
    // missing one under /nochkmods, still raises a box.
    const Case cases[] = {
        {"silent, missing", QStringLiteral("/silentchk"), std::nullopt, false},
        {"silent, tampered", QStringLiteral("/silentchk"), vu::EncipherCommandLines(slTampered), true},
        {"from the menu, missing", QStringLiteral("/nochkmods"), std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        MakeWindow({QStringLiteral("VantaUpdater_ENG"), c.strSwitch});
        g.presenter.boxes.clear();
        QFile::remove(vu::CommandFilePath(vu_testing::UpdaterFolder()));
        if (c.file)
            vu_testing::WriteCommandFileBytes(*c.file);
        // The download folder is created first because the log is written into it.
        QDir().mkpath(vu_testing::DownloadFolder());
        vu_test::WriteBytes(strLog, "True\r\n");

        EXPECT_FALSE(frm->LoadCommandFile());
        EXPECT_EQ(g.presenter.boxes.size(), c.fBox ? 1 : 0);
        EXPECT_TRUE(g.presenter.tasks.isEmpty());
        EXPECT_TRUE(frm->slCalls.isEmpty());
        // Only the silent start without a file takes the old verdict away.
        EXPECT_EQ(QFileInfo::exists(strLog), c.fBox);
    }
}

TEST_F(LoadCommandFile, ModuleFlagThatIsNoBooleanIsAnError)
{
    // The flag "sì" is how a true flag is displayed in a row, yet it is not accepted as input.
    const QStringList slPlain{QStringLiteral("SOFTWARE_NAME=Hourvane"),
                              QStringLiteral("MODULE=Hourvane|") + App(QStringLiteral("Hourvane")) +
                                  QStringLiteral("|http://u/h|sì")};
    vu_testing::WriteCommandFileBytes(vu::EncipherCommandLines(vu_test::SignedLines(slPlain)));

    // A flag that fails to parse is reported through the task dialog, not a box. The refused value
    // is quoted in the error text, and no rows, caption or check button are set.
    EXPECT_FALSE(frm->LoadCommandFile());
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(g.presenter.tasks[0].strTitle, QStringLiteral("VantaUpdater - Errore critico"));
    EXPECT_EQ(g.presenter.tasks[0].strContent,
              QStringLiteral("Si è verificato il seguente errore durante il caricamento e la decriptazione del file "
                             "di comando :\r\n'sì' non è un valore booleano valido."));
    // The icon value is checked as it stands.
    EXPECT_EQ(g.presenter.tasks[0].intIcon, 98);
    EXPECT_FALSE(frm->btnChkVer->isEnabled());
    EXPECT_EQ(frm->Modules()->rowCount(), 0);
    EXPECT_TRUE(frm->labCaption->text().isEmpty());
}

TEST_F(LoadCommandFile, ReadingAgainRebuildsTheRowsAndAMissingFileKeepsThem)
{
    vu_testing::WriteCommandFileBytes(vu_test::MakeFile(vu_test::SampleLines(App())));
    ASSERT_TRUE(frm->LoadCommandFile());
    // The installer has put a new version in place.
    vu_testing::WriteModuleFile(App(QStringLiteral("Hourvane")), QStringLiteral("1.5.0.1"));
    // Sets a non-zero image index so the reload's reset to 0 can be observed.
    frm->Modules()->SetImageIndex(0, 4);
    ASSERT_TRUE(frm->LoadCommandFile());
    ASSERT_EQ(frm->Modules()->rowCount(), 2);
    EXPECT_EQ(frm->Modules()->SubItem(0, 1), QStringLiteral("1.5.0.1"));
    EXPECT_EQ(frm->Modules()->ImageIndex(0), 0);

    // Without a file the list stays as it was.
    QFile::remove(vu::CommandFilePath(vu_testing::UpdaterFolder()));
    // A missing file leaves the earlier rows in place but still disables the check button.
    EXPECT_FALSE(frm->LoadCommandFile());
    EXPECT_EQ(frm->Modules()->rowCount(), 2);
    EXPECT_FALSE(frm->btnChkVer->isEnabled());
}

TEST_F(LoadCommandFile, PackageAddressesStayUntilALineSetsThem)
{
    // The file sets only the upgrade address, and it does so without a scheme.
    const QStringList slPlain{QStringLiteral("SOFTWARE_NAME=Hourvane"), QStringLiteral("SERVER_NAME=S"),
                              QStringLiteral("SUITE_UPGRADE=updates.example.org/upg.exe")};
    vu_testing::WriteCommandFileBytes(vu_test::MakeFile(slPlain));
    frm->strUrlSuiteFull = QStringLiteral("http://earlier/full.exe");
    frm->strUrlSuiteUpgrade = QStringLiteral("http://earlier/upg.exe");
    frm->strDefFileUrl = QStringLiteral("http://earlier/versions.def");
    ASSERT_TRUE(frm->LoadCommandFile());
    EXPECT_EQ(frm->strUrlSuiteFull, QStringLiteral("http://earlier/full.exe"));
    EXPECT_EQ(frm->strUrlSuiteUpgrade, QStringLiteral("http://updates.example.org/upg.exe"));
    EXPECT_TRUE(frm->strDefFileUrl.isEmpty());
    // With no MODULE lines there are no rows, and no missing-module box is raised.
    EXPECT_EQ(frm->Modules()->rowCount(), 0);
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(LoadCommandFile, CommandLineIsEvaluatedAfterTheRowsAndBeforeTheLabels)
{
    MakeWindow({QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silentchk"), QStringLiteral("/nochkmods")});
    vu_testing::WriteCommandFileBytes(vu_test::MakeFile(vu_test::SampleLines(App())));
    int intRows = -1;
    QString strCaption = QStringLiteral("unset");
    QString strFolder;
    bool fSilent = false;
    // The hook records the window's state at the moment the silent check runs and then reports
    // success.
    frm->fnSilentCheck = [&] {
        fSilent = frm->fSilent;
        intRows = frm->Modules()->rowCount();
        strCaption = frm->labCaption->text();
        strFolder = frm->strDownloadFolder;
        return true;
    };
    // The silent check runs after the rows are built and after the download folder is set, but
    // before the caption label is filled. Only "silent" is recorded in slCalls, although
    // /nochkmods is also passed.
    EXPECT_TRUE(frm->LoadCommandFile());
    EXPECT_EQ(frm->slCalls, QStringList{QStringLiteral("silent")});
    EXPECT_TRUE(fSilent);
    EXPECT_EQ(intRows, 2);
    EXPECT_TRUE(strCaption.isEmpty());
    EXPECT_EQ(strFolder, QDir::homePath() + QStringLiteral("/.config/VantaUpdater"));
    EXPECT_EQ(frm->labCaption->text(), QStringLiteral("Aggiornamenti on-line per Hourvane"));
}

TEST_F(LoadCommandFile, DuringALongerOperationTheCheckButtonWaitsForItsEnd)
{
    vu_testing::WriteCommandFileBytes(vu_test::MakeFile(vu_test::SampleLines(App())));
    // While a busy operation is running, an accepted file must not enable the check button.
    // EndBusy(true, false) is what enables it afterwards.
    frm->BeginBusy();
    EXPECT_TRUE(frm->LoadCommandFile());
    EXPECT_FALSE(frm->btnChkVer->isEnabled());
    frm->EndBusy(true, false);
    EXPECT_TRUE(frm->btnChkVer->isEnabled());
}
