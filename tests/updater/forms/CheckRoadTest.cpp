// The check for updates on its own road: the window's downloads against a
// local HTTP server (what is fetched, what is left in the folder, how many
// requests it costs), the progress and status on screen, the comparison
// applied to rows, labels, images, buttons and timers, and the silent check
// with its verdict file.
#include "Fixtures.h"
#include "MainWindowFixture.h"

#include "UpdaterIcons.h"
#include "untModuleList.h"
#include "untVersionDef.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <utility>

using testing_support::TestHttpServer;
using vu_testing::CheckRoadTest;
using vu_testing::DownloadFolder;

namespace {

using CheckRoad = CheckRoadTest;

const QString kLog = QStringLiteral("SilentCheck.log");

QByteArray ReadAll(const QString& strFile)
{
    QFile file(strFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file of the folder with its bytes.
QMap<QString, QByteArray> FolderContent(const QString& strFolder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(strFolder);
    for (const QString& strName : dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        files.insert(strName, ReadAll(dir.filePath(strName)));
    return files;
}

void WriteFile(const QString& strFile, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(strFile).path());
    vu_test::WriteBytes(strFile, bytes);
}

bool SameImage(const QLabel* pImage, const QIcon& icon)
{
    return !pImage->pixmap().isNull() && pImage->pixmap().toImage() == icon.pixmap(16, 16).toImage();
}

QString App(const QString& strName = QString())
{
    const QString strApp = QDir::homePath() + QStringLiteral("/app");
    return strName.isEmpty() ? strApp : strApp + u'/' + strName;
}

// A command file whose definition file lies on the server; Hourvane (a suite
// row, 1.4.0.12) and the updater (1.2.3.45) are installed.
void WriteCommandFile(const TestHttpServer& server, const QString& strSuiteFull = QStringLiteral("full.exe"))
{
    vu_testing::WriteModuleFile(App(QStringLiteral("Hourvane")), QStringLiteral("1.4.0.12"));
    QStringList slLines{
        QStringLiteral("SOFTWARE_NAME=Hourvane"),
        QStringLiteral("SERVER_NAME=Vanta server"),
        QStringLiteral("VERSIGN_DEF_FILE_URL=") + server.Url(QStringLiteral("/hv/versions.def")),
        QStringLiteral("SUITE_UPGRADE=") + server.Url(QStringLiteral("/hv/upgrade.exe")),
        QStringLiteral("MODULE=Hourvane|") + App(QStringLiteral("Hourvane")) + QStringLiteral("|") +
            server.Url(QStringLiteral("/hv/Hourvane")) + QStringLiteral("|True"),
        QStringLiteral("MODULE=VantaUpdater|") + vu_testing::UpdaterProgramPath() + QStringLiteral("|") +
            server.Url(QStringLiteral("/hv/VantaUpdater")) + QStringLiteral("|False"),
    };
    if (!strSuiteFull.isEmpty())
        slLines.insert(3, QStringLiteral("SUITE_FULL=") + server.Url(u'/' + strSuiteFull));
    vu_testing::WriteCommandFileBytes(vu_test::MakeFile(slLines));
}

QByteArray Definitions(const QByteArray& hourvane, const QByteArray& updater, const QByteArray& extra = {})
{
    return "MODULE=Hourvane|" + hourvane + "|01/02/2025\r\nMODULE=VantaUpdater|" + updater + "|15/01/2025\r\n" +
           extra;
}

// The text of the box "Download fallito" for a definition file at strUrl:
// the connection is blamed only when the server gave no answer.
QString DefinitionFileNotDownloaded(const QString& strUrl, const QString& strReason, bool fConnection)
{
    QString strText = QStringLiteral("Impossibile scaricare il file di definizione versioni dal server (") + strUrl +
                      QStringLiteral(").");
    if (fConnection)
        strText += QStringLiteral("\r\n\r\nNon è attiva una connessione, il firewall ha bloccato l'accesso, oppure "
                                  "il server non è disponibile.");
    return strText + QStringLiteral("\r\n\r\n") + strReason;
}

// The same for the definition file of WriteCommandFile, which the server refuses or does not have.
QString DefinitionFileRefused(const TestHttpServer& server, const QString& strReason)
{
    return DefinitionFileNotDownloaded(server.Url(QStringLiteral("/hv/versions.def")), strReason, false);
}

QString DefinitionFileUrl(const TestHttpServer& server)
{
    return server.Url(QStringLiteral("/hv/versions.def"));
}

} // namespace

// --- downloads ---

TEST_F(CheckRoad, DownloadFileTable)
{
    // The body holds a CRLF, a NUL and a 0xff byte, so comparing the saved file shows it is
    // written byte for byte, with no text conversion and no cut at the NUL.
    const QByteArray body = QByteArrayLiteral("NEW CONTENT\r\n\x00\xff");
    // The body for the cases that end early; only the shown framing decides how much of it the
    // server sends.
    const QByteArray big(1000, 'b');
    server.Serve("/new.bin", body);
    server.Redirect("/moved.bin", "/new.bin");
    server.ServeAs("/nolength.bin", body, TestHttpServer::Send::NoLength);
    // Closed a moment later: Qt asks again more often when the close comes with the data.
    server.ServeAs("/short.bin", big, TestHttpServer::Send::Truncate, 100, 100);
    server.ServeAs("/stall.bin", big, TestHttpServer::Send::Stall, 100);
    // The port has nothing listening on it, so a request to it is refused before any HTTP
    // exchange; that is why the case expects no path on the test server.
    const TestHttpServer::ClosedPort closed;
    const QString strClosed = QStringLiteral("http://127.0.0.1:%1/new.bin").arg(closed.Port());
    const QString strHostPort = server.Url(QStringLiteral("/new.bin")).mid(7);
    const QString strFolder = DownloadFolder();
    // Each case writes these bytes under its target name first; a case that must leave the folder
    // alone expects "OLD" there afterwards.
    const QByteArray old = "OLD";
    // other.txt sits beside the target in every case, to show that a download touches only the
    // file named by its own address.
    const QByteArray other = "OTHER";

    // One row of the table: the address, the connection state, the expected result, the file named
    // by the address, the folder afterwards and the paths the server must see, in order.
    struct Case {
        const char* szName;
        QString strUrl;
        bool fConnected;
        bool fOk;
        QString strTarget;                 // the file of the address, "OLD" before the download
        QMap<QString, QByteArray> after;   // besides other.txt, which is never touched
        QList<QByteArray> requested;
        bool fMayRetry = false;            // Qt may ask again after a connection closed early
    };
    const QString strNew = QStringLiteral("new.bin");
    // Cases that reach the server and fail expect an empty after map, so the old file must be gone
    // too. Cases turned down before any request (blank, dot paths, control character, other
    // schemes, offline) keep "OLD" and ask for nothing. The redirect saves under moved.bin, the
    // requested name, not the target's.
    const Case cases[] = {
        {"200 replaces the old file", server.Url(QStringLiteral("/new.bin")), true, true, strNew, {{strNew, body}},
         {"/new.bin"}},
        {"redirect", server.Url(QStringLiteral("/moved.bin")), true, true, QStringLiteral("moved.bin"),
         {{QStringLiteral("moved.bin"), body}}, {"/moved.bin", "/new.bin"}},
        {"no length", server.Url(QStringLiteral("/nolength.bin")), true, false, QStringLiteral("nolength.bin"), {},
         {"/nolength.bin"}},
        {"404", server.Url(QStringLiteral("/missing.bin")), true, false, QStringLiteral("missing.bin"), {},
         {"/missing.bin"}},
        {"truncated", server.Url(QStringLiteral("/short.bin")), true, false, QStringLiteral("short.bin"), {},
         {"/short.bin"}, true},
        {"stall", server.Url(QStringLiteral("/stall.bin")), true, false, QStringLiteral("stall.bin"), {},
         {"/stall.bin"}},
        {"closed port", strClosed, true, false, strNew, {}, {}},
        {"capital scheme", QStringLiteral("HTTP://") + strHostPort, true, true, strNew, {{strNew, body}},
         {"/new.bin"}},
        {"no scheme", strHostPort, true, true, strNew, {{strNew, body}}, {"/new.bin"}},
        // Nothing is asked for and nothing is deleted.
        {"blank address", QStringLiteral(" \t "), true, false, strNew, {{strNew, old}}, {}},
        {"\".\"", server.Url(QStringLiteral("/.")), true, false, strNew, {{strNew, old}}, {}},
        {"\"..\"", server.Url(QStringLiteral("/..")), true, false, strNew, {{strNew, old}}, {}},
        {"no file name", server.Url(QStringLiteral("/")), true, false, strNew, {{strNew, old}}, {}},
        {"control character", server.Url(QStringLiteral("/new\x01.bin")), true, false, strNew, {{strNew, old}}, {}},
        {"file scheme", QStringLiteral("file://") + strFolder + QStringLiteral("/new.bin"), true, false, strNew,
         {{strNew, old}}, {}},
        {"file scheme without slashes", QStringLiteral("file:") + strFolder + QStringLiteral("/new.bin"), true,
         false, strNew, {{strNew, old}}, {}},
        {"ftp", QStringLiteral("ftp://") + strHostPort, true, false, strNew, {{strNew, old}}, {}},
        {"data", QStringLiteral("data:text/plain,new.bin"), true, false, strNew, {{strNew, old}}, {}},
        {"offline", server.Url(QStringLiteral("/new.bin")), false, false, strNew, {{strNew, old}}, {}},
    };
    // What Qt may send again, also during a later case.
    QList<QByteArray> resendable;
    // The paths of every case that may retry are gathered before the loop, so a late resend that
    // arrives during a later case can be recognised there too.
    for (const Case& c : cases) {
        if (c.fMayRetry)
            resendable += c.requested;
    }
    // Each case starts from an empty folder holding only other.txt and the old target.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        QDir(strFolder).removeRecursively();
        WriteFile(strFolder + QStringLiteral("/other.txt"), other);
        WriteFile(strFolder + u'/' + c.strTarget, old);
        pConnectivity->fConnected = c.fConnected;
        // A stale speed is put in panel 1 so that the connected cases can show DownloadFile
        // empties it.
        frm->sbStatusPanels[1]->setText(QStringLiteral("9 byte/s"));
        // Requests are counted before the call, so Paths(intBefore) holds only what this case
        // caused.
        const qsizetype intBefore = server.Requests().size();

        EXPECT_EQ(frm->DownloadFile(c.strUrl, strFolder), c.fOk);

        QMap<QString, QByteArray> expected = c.after;
        expected.insert(QStringLiteral("other.txt"), other);
        EXPECT_EQ(FolderContent(strFolder), expected);
        // WithoutResends drops repeats of resendable paths. A retry of the truncated download,
        // even one landing in a later case, then does not break the expected order.
        EXPECT_EQ(testing_support::WithoutResends(server.Paths(intBefore), c.requested, resendable,
                                                  c.fMayRetry),
                  c.requested);
        if (c.fConnected) {
            EXPECT_TRUE(frm->sbStatusPanels[1]->text().isEmpty());
        }
    }
    // No case in this table opens a box or a task dialog: here DownloadFile reports only by its
    // result.
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
}

TEST_F(CheckRoad, DownloadFileMakesItsFolderAndSaysWhenItCannot)
{
    server.Serve("/new.bin", "abc");
    // Three levels of this path do not exist yet and it ends with a slash; the first call must
    // create them all before saving new.bin.
    const QString strDeep = QDir::homePath() + QStringLiteral("/a/b/c/");
    EXPECT_TRUE(frm->DownloadFile(server.Url(QStringLiteral("/new.bin")), strDeep));
    EXPECT_EQ(ReadAll(strDeep + QStringLiteral("new.bin")), QByteArray("abc"));

    // A file stands where the folder should be.
    WriteFile(QDir::homePath() + QStringLiteral("/plain"), "x");
    // "plain" is a regular file, so no folder can be made at plain/sub.
    const QString strBlocked = QDir::homePath() + QStringLiteral("/plain/sub");
    const qsizetype intBefore = server.Requests().size();
    // The folder is passed with a trailing slash, while the expected box text names it without
    // one.
    EXPECT_FALSE(frm->DownloadFile(server.Url(QStringLiteral("/new.bin")), strBlocked + u'/'));
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strText, QStringLiteral("La cartella destinazione ") + strBlocked +
                                                QStringLiteral(" non esiste. Impossibile scaricare il file."));
    EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("VantaUpdater"));
    EXPECT_EQ(g.presenter.boxes[0].crdStyle, 48u);
    // The request count is unchanged: when the folder cannot be made, nothing is asked of the
    // server.
    EXPECT_EQ(server.Requests().size(), intBefore);
}

TEST_F(CheckRoad, DownloadShowsItsProgressSpeedAndStatus)
{
    const QByteArray body(4096, 'd');
    // 4096 bytes are sent in 1024-byte drips 250 ms apart. The progress can therefore stop at 25,
    // 50 and 75 percent before reaching 100 percent.
    server.ServeAs("/drip.bin", body, TestHttpServer::Send::Drip, 1024, 250);
    frm->strDownloadFolder = DownloadFolder();
    // A 20 ms speed timer ticks several times during the drips, so panel 3 is updated while the
    // download is still running.
    frm->Timer->setInterval(20);
    // The flags start true and are ANDed at every pump. A single pump that sees the panel hidden
    // or the timer stopped turns them false.
    struct Seen {
        bool fPanelShown = true;
        bool fTimerRunning = true;
        QString strStatus;
        QStringList slCaptions;
        QStringList slTotals;
    } seen;
    bool fFirst = true;
    // The hook runs whenever the window pumps events while it waits for the download. The first
    // call records the status text as it stood after the download started.
    g.fnOnPump = [&] {
        if (fFirst) {
            fFirst = false;
            seen.strStatus = frm->sbStatusPanels[0]->text();
        }
        seen.fPanelShown = seen.fPanelShown && !frm->pnlProgress->isHidden();
        seen.fTimerRunning = seen.fTimerRunning && frm->Timer->isActive();
        if (!seen.slCaptions.contains(frm->windowTitle()))
            seen.slCaptions << frm->windowTitle();
        // Panel 3 is sampled at each pump; the expected "4,00 KB totali" is 4096 / 1024 = 4
        // written with a decimal comma and two decimals.
        if (!seen.slTotals.contains(frm->sbStatusPanels[3]->text()))
            seen.slTotals << frm->sbStatusPanels[3]->text();
    };

    // DownloadWithStatus takes only the address and saves into strDownloadFolder, set above.
    EXPECT_TRUE(frm->DownloadWithStatus(server.Url(QStringLiteral("/drip.bin"))));

    EXPECT_FALSE(fFirst);
    EXPECT_EQ(seen.strStatus, QStringLiteral("Download in corso . . ."));
    EXPECT_TRUE(seen.fPanelShown);
    EXPECT_TRUE(seen.fTimerRunning);
    // A part of the file, then all of it; a busy machine may take two parts at once.
    const QStringList slParts{QStringLiteral("25% - VantaUpdater"), QStringLiteral("50% - VantaUpdater"),
                              QStringLiteral("75% - VantaUpdater")};
    // At least one caption between 0% and 100% must have been seen, without needing every step.
    EXPECT_TRUE(std::any_of(slParts.cbegin(), slParts.cend(),
                            [&](const QString& str) { return seen.slCaptions.contains(str); }))
        << seen.slCaptions.join(u'|').toStdString();
    EXPECT_TRUE(seen.slCaptions.contains(QStringLiteral("100% - VantaUpdater")))
        << seen.slCaptions.join(u'|').toStdString();
    // Any caption seen must be the plain title, a percentage from the list, or 0% or 100%, so no
    // other value shows up during the drips.
    for (const QString& strCaption : std::as_const(seen.slCaptions))
        EXPECT_TRUE(strCaption == QStringLiteral("VantaUpdater") || slParts.contains(strCaption) ||
                    strCaption == QStringLiteral("0% - VantaUpdater") ||
                    strCaption == QStringLiteral("100% - VantaUpdater"))
            << strCaption.toStdString();
    // The speed timer ticked during the download.
    EXPECT_TRUE(seen.slTotals.contains(QStringLiteral("4,00 KB totali"))) << seen.slTotals.join(u'|').toStdString();
    EXPECT_EQ(ReadAll(DownloadFolder() + QStringLiteral("/drip.bin")), body);
    EXPECT_EQ(frm->sbStatusPanels[0]->text(), QStringLiteral("Download completato con successo."));
    EXPECT_TRUE(frm->pnlProgress->isHidden());
    EXPECT_FALSE(frm->Timer->isActive());
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("VantaUpdater"));
    EXPECT_EQ(frm->labPerc->text(), QStringLiteral("100%"));
    // Once all 4096 bytes are in, the bar stands at 1000 and both byte counters equal the body
    // size.
    EXPECT_EQ(frm->pbDownload->value(), 1000);
    EXPECT_EQ(frm->i64LastProgress, 4096);
    EXPECT_EQ(frm->i64TotSize, 4096);

    // The hook is cleared so that the old lambda, with its references to the locals above, does
    // not sample the failing download.
    g.fnOnPump = {};
    // The title is set to "x" first, so a title of "VantaUpdater" afterwards shows that the
    // failure path also puts the title back.
    frm->setWindowTitle(QStringLiteral("x"));
    EXPECT_FALSE(frm->DownloadWithStatus(server.Url(QStringLiteral("/missing.bin"))));
    EXPECT_EQ(frm->sbStatusPanels[0]->text(), QStringLiteral("Download fallito!!!"));
    EXPECT_TRUE(frm->pnlProgress->isHidden());
    EXPECT_FALSE(frm->Timer->isActive());
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("VantaUpdater"));
    // A 404 through DownloadWithStatus is reported only in the status bar, with no box.
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

// An answer without a length is refused before its body: the window shows
// no progress of it and says that the download failed.
TEST_F(CheckRoad, NoLengthShowsNoProgressAndFails)
{
    TestHttpServer::Answer answer;
    answer.body = QByteArray(3000, 'n');
    answer.send = TestHttpServer::Send::Drip;
    // Chunked framing sends no Content-Length, so the total size is unknown when the body starts.
    answer.framing = TestHttpServer::Framing::Chunked;
    answer.i64Sent = 1000;
    answer.intDripMs = 100;
    server.Set("/nolength.bin", answer);
    frm->strDownloadFolder = DownloadFolder();
    QStringList slPercents;
    QList<int> bars;
    g.fnOnPump = [&] {
        // A label value is recorded only when it changes, with the bar value beside it, so each
        // state shown appears once.
        if (slPercents.isEmpty() || slPercents.last() != frm->labPerc->text()) {
            slPercents << frm->labPerc->text();
            bars << frm->pbDownload->value();
        }
    };
    EXPECT_FALSE(frm->DownloadWithStatus(server.Url(QStringLiteral("/nolength.bin"))));
    // Only the initial 0% was ever shown, and the bar never moved.
    EXPECT_EQ(slPercents, QStringList{QStringLiteral("0%")});
    EXPECT_EQ(bars, QList<int>{0});
    EXPECT_EQ(frm->sbStatusPanels[0]->text(), QStringLiteral("Download fallito!!!"));
    // The folder is empty afterwards, with no partial file left behind.
    EXPECT_EQ(FolderContent(DownloadFolder()).keys(), QStringList());
}

// --- the check ---

TEST_F(CheckRoad, WindowAfterACheck)
{
    WriteCommandFile(server);
    ASSERT_TRUE(frm->LoadCommandFile());
    ASSERT_EQ(frm->Modules()->rowCount(), 2);
    // The window must be shown and active: hasFocus, checked below for the download button, is
    // true only in the active window.
    frm->show();
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    const QList<QIcon>& icons = frm->ilIcons;

    // Column 2 holds the sign comparing the installed version with the server's, column 3 the
    // server version and column 4 its date.
    struct Row {
        QString strServer;
        QString strDate;
        QString strSign;
        int intImage;
    };
    struct Case {
        const char* szName;
        QByteArray definitions;
        Row hourvane;
        Row updater;
        QString strFull;
        QString strMods;
        bool fUpdate;
        int intSuiteRow; // -1: none
        bool fFull, fUpgrade, fOwn;
        bool fAllCompared = true; // else no "up to date" message
    };
    const QString strDate1 = QStringLiteral("01/02/2025"), strDate2 = QStringLiteral("15/01/2025");
    const QString strUnknown = QStringLiteral("[sconosciuta]");
    const QString strNotNeeded = QStringLiteral("Aggiornamento software completo non necessario.");
    const Case cases[] = {
        {"nothing new", Definitions("1.4.0.12", "1.2.3.45"), {"1.4.0.12", strDate1, "=", 1},
         {"1.2.3.45", strDate2, "=", 1}, strNotNeeded, QStringLiteral("Moduli da aggiornare: nessuno."), false, -1,
         false, false, false},
        {"a module", Definitions("1.4.0.12", "1.2.4.0"), {"1.4.0.12", strDate1, "=", 1},
         {"1.2.4.0", strDate2, "<", 2}, strNotNeeded, QStringLiteral("Moduli da aggiornare: VantaUpdater."), true, -1,
         false, false, false},
        {"the full package", Definitions("2.0.0.0", "1.2.3.45"), {"2.0.0.0", strDate1, "<", 2},
         {"1.2.3.45", strDate2, "=", 1}, QStringLiteral("Nuova versione software completo disponibile!"),
         QStringLiteral("Moduli da aggiornare: Hourvane."), true, 0, true, false, false},
        {"the upgrade package", Definitions("1.5.0.0", "1.0.0.0"), {"1.5.0.0", strDate1, "<", 2},
         {"1.0.0.0", strDate2, ">", 1}, QStringLiteral("Aggiornamento software completo richiesto!"),
         QStringLiteral("Moduli da aggiornare: Hourvane."), true, 0, false, true, false},
        {"the suite's build", Definitions("1.4.0.13", "1.2.3.46"), {"1.4.0.13", strDate1, "<", 2},
         {"1.2.3.46", strDate2, "<", 2}, strNotNeeded, QStringLiteral("Moduli da aggiornare: Hourvane, VantaUpdater."),
         true, -1, false, false, true},
        {"unknown", "MODULE=Hourvane||01/02/2025\r\n", {strUnknown, strDate1, "=", 0}, {strUnknown, strUnknown, "=", 0},
         strNotNeeded, QStringLiteral("Moduli da aggiornare: nessuno."), false, -1, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // Tasks are cleared for each case so that each case sees only its own message. Boxes are
        // left to collect and are checked once after the loop.
        g.presenter.tasks.clear();
        // The no-update key has spaces around its "=", and the expected message still comes from
        // it.
        const QByteArray definitions =
            c.definitions + "UsrMsg_on_NoUpdateAvailable = Nulla di nuovo.\r\nUsrMsg_on_UpdateAvailable=Novità!\r\n";
        server.Serve("/hv/versions.def", definitions);
        // The click drives the whole check: download, comparison, labels, buttons and the message.
        frm->btnChkVer->click();

        // Row 0 is the suite module and row 1 the updater, in command-file order.
        for (const auto& [intRow, row] : {std::pair{0, c.hourvane}, std::pair{1, c.updater}}) {
            SCOPED_TRACE(intRow);
            EXPECT_EQ(frm->Modules()->SubItem(intRow, 3), row.strServer);
            EXPECT_EQ(frm->Modules()->SubItem(intRow, 4), row.strDate);
            EXPECT_EQ(frm->Modules()->SubItem(intRow, 2), row.strSign);
            EXPECT_EQ(frm->Modules()->ImageIndex(intRow), row.intImage);
        }
        EXPECT_EQ(frm->labFullSuiteDownload->text(), c.strFull);
        EXPECT_EQ(frm->labModsToUpg->text(), c.strMods);
        EXPECT_FALSE(frm->imgFullSuiteDownload->isHidden());
        // The full-suite image is the information icon in every case, including when the full
        // package is not needed.
        EXPECT_TRUE(SameImage(frm->imgFullSuiteDownload, icons[vu::icons::kInformation]));
        EXPECT_FALSE(frm->imgModsToUpg->isHidden());
        EXPECT_TRUE(SameImage(frm->imgModsToUpg, icons[c.fUpdate ? vu::icons::kInformation : vu::icons::kUpToDate]));
        // The definition file's size in the status bar.
        const QString strSize = QString::number(definitions.size()) + QStringLiteral(" byte");
        EXPECT_EQ(frm->sbStatusPanels[0]->text(), QStringLiteral("Download completato con successo."));
        EXPECT_EQ(frm->sbStatusPanels[1]->text(), strSize + QStringLiteral("/s"));
        EXPECT_EQ(frm->sbStatusPanels[2]->text(), strSize);
        EXPECT_EQ(frm->sbStatusPanels[3]->text(), strSize);
        EXPECT_EQ(frm->btnDownload->isEnabled(), c.fUpdate);
        EXPECT_TRUE(frm->btnChkVer->isEnabled());
        EXPECT_TRUE(frm->btnExit->isEnabled());
        // Focus moves to the download button only when something is to be updated.
        EXPECT_EQ(frm->btnDownload->hasFocus(), c.fUpdate);
        EXPECT_EQ(frm->TimerBlink->isActive(), c.fUpdate);
        EXPECT_EQ(frm->fAtLeastOneToUpdate, c.fUpdate);
        // An invalid index stands for "no suite row", written as -1 to match the table.
        EXPECT_EQ(frm->liSuiteModule.isValid() ? frm->liSuiteModule.row() : -1, c.intSuiteRow);
        EXPECT_EQ(frm->fNeedSuiteFull, c.fFull);
        EXPECT_EQ(frm->fNeedSuiteUpgrade, c.fUpgrade);
        EXPECT_EQ(frm->fNeedMainModuleUpdate, c.fOwn);
        // The server's message is shown only when every row was compared. In the unknown case
        // there is no task at all.
        ASSERT_EQ(g.presenter.tasks.size(), c.fAllCompared ? 1 : 0);
        if (c.fAllCompared) {
            EXPECT_EQ(g.presenter.tasks[0].strContent,
                      c.fUpdate ? QStringLiteral("Novità!") : QStringLiteral("Nulla di nuovo."));
            EXPECT_EQ(g.presenter.tasks[0].strInstruction, QStringLiteral("Hourvane informa"));
        }
        // Leaves the focus where a later check finds it unset.
        frm->btnChkVer->setFocus();
    }
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

// A module whose file is missing cannot be compared: the server's "up to
// date" message would tell what nobody checked, at every start.
TEST_F(CheckRoad, MissingModuleFileGetsNoUpToDateMessage)
{
    WriteCommandFile(server);
    // The suite module's file is removed after WriteCommandFile wrote it, so loading finds it
    // missing.
    QFile::remove(App(QStringLiteral("Hourvane")));
    server.Serve("/hv/versions.def",
                 Definitions("1.4.0.12", "1.2.3.45", "UsrMsg_on_NoUpdateAvailable=Hourvane is up to date.\r\n"));
    ASSERT_TRUE(frm->LoadCommandFile());
    // The missing module is reported while loading, before any check.
    ASSERT_EQ(g.presenter.boxes.size(), 1); // "Moduli mancanti"
    frm->btnChkVerClick();
    EXPECT_EQ(frm->Modules()->ImageIndex(0), vu::icons::kUnknown);
    EXPECT_EQ(frm->Modules()->ImageIndex(1), vu::icons::kUpToDate);
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
    // The check adds no box of its own for the missing file.
    EXPECT_EQ(g.presenter.boxes.size(), 1);
}

TEST_F(CheckRoad, WithoutFullPackageAddressAMajorChangeTakesTheUpgrade)
{
    // An empty name leaves out the SUITE_FULL line altogether.
    WriteCommandFile(server, QString());
    ASSERT_TRUE(frm->LoadCommandFile());
    // The first part goes from 1 to 2, which with a full address would take the full package, as
    // in the table above.
    server.Serve("/hv/versions.def", Definitions("2.0.0.0", "1.2.3.45"));
    frm->btnChkVerClick();
    EXPECT_EQ(frm->labFullSuiteDownload->text(), QStringLiteral("Aggiornamento software completo richiesto!"));
    EXPECT_FALSE(frm->fNeedSuiteFull);
    EXPECT_TRUE(frm->fNeedSuiteUpgrade);
    EXPECT_EQ(frm->liSuiteModule.row(), 0);
}

TEST_F(CheckRoad, CheckStoresTheSixMessagesAndTheLastLineWins)
{
    WriteCommandFile(server);
    ASSERT_TRUE(frm->LoadCommandFile());
    // A value left from before. The key below is written in lower case, so this only becomes empty
    // if the check resets the message itself.
    frm->strUsrMsgAfterUpdating = QStringLiteral("from an earlier check");
    // The no-update key comes twice. The second value has leading spaces and a later "=", and the
    // expected value keeps everything after the first "=" with the leading spaces dropped.
    server.Serve("/hv/versions.def",
                 Definitions("1.4.0.12", "1.2.3.45",
                             "UsrMsg_on_NoUpdateAvailable=primo\r\n"
                             "UsrMsg_on_NoUpdateAvailable=  <b>Nulla</b> di nuovo = davvero\r\n"
                             "UsrMsg_on_UpdateAvailable=B\r\nUsrMsg_before_Downloading=C\r\n"
                             "usrmsg_after_updating=not this one\r\n"
                             "UsrMsg_on_closing_UpdateAvailable=E\r\nUsrMsg_on_closing_NoUpdateAvailable=F\r\n"));
    frm->btnChkVerClick();
    // A value is everything after the first "=".
    EXPECT_EQ(frm->strUsrMsgOnNoUpdateAvailable, QStringLiteral("<b>Nulla</b> di nuovo = davvero"));
    EXPECT_EQ(frm->strUsrMsgOnUpdateAvailable, QStringLiteral("B"));
    EXPECT_EQ(frm->strUsrMsgBeforeDownloading, QStringLiteral("C"));
    EXPECT_EQ(frm->strUsrMsgAfterUpdating, QString());
    EXPECT_EQ(frm->strUsrMsgOnClosingUpdateAvailable, QStringLiteral("E"));
    EXPECT_EQ(frm->strUsrMsgOnClosingNoUpdateAvailable, QStringLiteral("F"));
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    // The server's text goes to the dialog as it is; the dialog shows it as plain text.
    EXPECT_EQ(g.presenter.tasks[0].strContent, QStringLiteral("<b>Nulla</b> di nuovo = davvero"));
}

// A check that could not compare leaves nothing of the check before it: the
// window does not claim a result the server did not give.
TEST_F(CheckRoad, FailedChecksForgetTheEarlierResult)
{
    WriteCommandFile(server);
    ASSERT_TRUE(frm->LoadCommandFile());
    frm->show();
    struct Case {
        const char* szName;
        bool fConnected;
        QString strBox;
    };
    // With no connection the box says so. With a connection, the 404 reason names the address that
    // failed.
    const Case cases[] = {
        {"no connection", false, QStringLiteral("Non si è connessi a Internet, impossibile comunicare con il server.")},
        {"no definition file", true,
         DefinitionFileRefused(server, QStringLiteral("Il server ha risposto con il codice 404: ") +
                                           DefinitionFileUrl(server))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // A check that finds nothing new, then one that finds an update.
        for (const QByteArray& definitions : {Definitions("1.4.0.12", "1.2.3.45"), Definitions("1.4.0.12", "1.2.4.0")}) {
            // The connection is restored for the earlier checks, whatever the previous case left.
            pConnectivity->fConnected = true;
            server.Serve("/hv/versions.def", definitions + "UsrMsg_on_closing_UpdateAvailable=Ciao.\r\n");
            frm->btnChkVerClick();
        }
        ASSERT_TRUE(frm->fAtLeastOneToUpdate);
        g.presenter.boxes.clear();
        g.presenter.tasks.clear();

        pConnectivity->fConnected = c.fConnected;
        // The same address now answers 404, so a connected check fails at the download.
        server.Status("/hv/versions.def", 404, "gone");
        frm->btnChkVerClick();

        ASSERT_EQ(g.presenter.boxes.size(), 1);
        EXPECT_EQ(g.presenter.boxes[0].strText, c.strBox);
        EXPECT_TRUE(g.presenter.tasks.isEmpty());
        // Both rows lose their image and columns 2 to 4, not just the row that changed.
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(frm->Modules()->ImageIndex(i), vu::icons::kUnknown);
            for (const int intSubItem : {2, 3, 4})
                EXPECT_EQ(frm->Modules()->SubItem(i, intSubItem), QString());
        }
        EXPECT_EQ(frm->labFullSuiteDownload->text(),
                  QStringLiteral("Aggiornamento moduli sconosciuto (cliccare sul pulsante \"Rileva\")"));
        EXPECT_EQ(frm->labModsToUpg->text(), QStringLiteral("Moduli da aggiornare: (cliccare sul pulsante \"Rileva\")"));
        EXPECT_TRUE(frm->imgFullSuiteDownload->isHidden());
        EXPECT_TRUE(frm->imgModsToUpg->isHidden());
        // Status panels 1 to 3 are emptied. Panel 0 keeps whatever text the failed download left
        // there.
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(frm->sbStatusPanels[i]->text(), QString());
        EXPECT_FALSE(frm->btnDownload->isEnabled());
        EXPECT_TRUE(frm->btnChkVer->isEnabled());
        EXPECT_FALSE(frm->TimerBlink->isActive());
        EXPECT_FALSE(frm->fAtLeastOneToUpdate);
        EXPECT_FALSE(frm->liSuiteModule.isValid());
        // No message of the forgotten check at closing.
        EXPECT_TRUE(frm->strUsrMsgOnClosingUpdateAvailable.isEmpty());
    }
    // The old definition file went with the failed download.
    EXPECT_FALSE(QFileInfo::exists(DownloadFolder() + QStringLiteral("/versions.def")));
}

TEST_F(CheckRoad, VersionThatIsNoNumberIsReportedAndTheRowIsUnknown)
{
    WriteCommandFile(server);
    ASSERT_TRUE(frm->LoadCommandFile());
    // The suite row has a newer last part, while the updater's third part is not a number.
    server.Serve("/hv/versions.def", Definitions("1.4.0.13", "1.2.x.0"));
    frm->btnChkVerClick();
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(g.presenter.tasks[0].strTitle, QStringLiteral("VantaUpdater - Errore critico"));
    EXPECT_EQ(g.presenter.tasks[0].strContent,
              QStringLiteral("Si è verificato il seguente errore durante il confronto tra la versione locale e quella "
                             "del server:\r\n'x' non è una parte di versione valida."));
    // The row that cannot be compared gets image 0 and "=" even though its versions differ.
    EXPECT_EQ(frm->Modules()->ImageIndex(1), 0);
    EXPECT_EQ(frm->Modules()->SubItem(1, 2), QStringLiteral("="));
    // The other row goes on.
    EXPECT_EQ(frm->Modules()->ImageIndex(0), 2);
    // The error does not stop the loop: the suite row is still compared and listed.
    EXPECT_EQ(frm->labModsToUpg->text(), QStringLiteral("Moduli da aggiornare: Hourvane."));
}

TEST_F(CheckRoad, UnreadableDefinitionFileIsReportedOnceAndReadsAsEmpty)
{
    WriteCommandFile(server);
    ASSERT_TRUE(frm->LoadCommandFile());
    // A regular file whose reading fails, for every user.
    frm->strDownloadFolder = QStringLiteral("/proc/self");
    frm->strDefFileUrl = QStringLiteral("http://updates.example.org/mem");
    // Only the comparison is called, with no download, so the file is read just as the folder and
    // address point to it.
    EXPECT_FALSE(frm->CompareModuleVersions());
    ASSERT_EQ(g.presenter.tasks.size(), 1);
    EXPECT_EQ(g.presenter.tasks[0].strContent,
              QStringLiteral("Si è verificato il seguente errore durante la ricerca nel file di definizioni versioni "
                             "scaricato:\r\nInput/output error."));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(frm->Modules()->ImageIndex(i), 0);
        EXPECT_EQ(frm->Modules()->SubItem(i, 3), QStringLiteral("[sconosciuta]"));
    }
    // After the error the file is treated as empty: no row has a server version, nothing is to be
    // updated and panel 3 counts 0 bytes.
    EXPECT_EQ(frm->labModsToUpg->text(), QStringLiteral("Moduli da aggiornare: nessuno."));
    EXPECT_EQ(frm->sbStatusPanels[3]->text(), QStringLiteral("0 byte"));
}

// --- the command line and the silent check ---

TEST_F(CheckRoad, EvaluateCmdParamsOverTheArguments)
{
    WriteCommandFile(server);
    server.Serve("/hv/versions.def", Definitions("1.4.0.12", "1.2.3.45"));
    struct Case {
        QStringList slArgs;
        bool fSilentCheck;
    };
    // The first argument is the program path; the flags are looked for in the arguments after it.
    const QString strProgram = QStringLiteral("/opt/hv/Updater/VantaUpdater_ENG");
    // Going by these cases, the silent flag is matched case-sensitively and anywhere inside an
    // argument ("x/silentchkx" counts, "/SILENTCHK" does not). "/nochkmods" alone does not make a
    // silent check, and the order of the two flags does not matter.
    const Case cases[] = {
        {{strProgram}, false},
        {{strProgram, QStringLiteral("/nochkmods")}, false},
        {{strProgram, QStringLiteral("/SILENTCHK")}, false},
        {{strProgram, QStringLiteral("/silentchk")}, true},
        {{strProgram, QStringLiteral("/nochkmods"), QStringLiteral("/silentchk")}, true},
        {{strProgram, QStringLiteral("/silentchk"), QStringLiteral("/nochkmods")}, true},
        {{strProgram, QStringLiteral("x/silentchkx")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slArgs.join(u' ').toStdString());
        // Any verdict left by an earlier case is removed, so the comparison sees only this load's.
        QFile::remove(DownloadFolder() + u'/' + kLog);
        // A new window is built for each argument list, so no flag carries over between cases.
        MakeWindow(c.slArgs);
        const qsizetype intBefore = server.Requests().size();
        ASSERT_TRUE(frm->LoadCommandFile());
        EXPECT_EQ(frm->fSilentChk, c.fSilentCheck);
        // A silent load makes exactly one request, for the definition file; a plain load makes
        // none.
        EXPECT_EQ(server.Requests().size() - intBefore, c.fSilentCheck ? 1 : 0);
        // The served versions equal the installed ones, so a silent check writes the verdict
        // "False".
        EXPECT_EQ(ReadAll(DownloadFolder() + u'/' + kLog),
                  c.fSilentCheck ? QByteArray("False\r\n") : QByteArray("<missing>"));
        EXPECT_FALSE(frm->fSilent);
    }
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST_F(CheckRoad, SilentVerdictIsWrittenReplacedAndRemovedAfterAFailedCheck)
{
    WriteCommandFile(server);
    const QString strLog = DownloadFolder() + u'/' + kLog;
    // One window serves the whole table, so each case also shows how the verdict left by the case
    // before it is replaced or removed.
    MakeWindow({QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silentchk"), QStringLiteral("/nochkmods")});
    struct Case {
        const char* szName;
        bool fConnected;
        QByteArray definitions; // empty: the server has none
        QByteArray log;
        bool fEnd;
        bool fForceExit; // closing needs no confirmation: only after a verdict of nothing new
        bool fAutoCompare;
        int intBoxes;
    };
    // "True" or "False" replaces the earlier verdict. With no connection, the "True" written by
    // the case before is removed and nothing is written. A failed download removes it as well and
    // shows one box. fSilentChk ends true, so the window stays hidden, only for a verdict of
    // "False" or no verdict at all.
    const Case cases[] = {
        {"nothing new", true, Definitions("1.4.0.12", "1.2.3.45"), "False\r\n", true, true, false, 0},
        {"a newer module", true, Definitions("1.4.0.12", "1.2.4.0"), "True\r\n", false, false, true, 0},
        {"nothing new again", true, Definitions("1.4.0.12", "1.2.3.45"), "False\r\n", true, true, false, 0},
        {"a newer module again", true, Definitions("1.4.0.12", "1.2.4.0"), "True\r\n", false, false, true, 0},
        {"no connection", false, Definitions("1.4.0.12", "1.2.4.0"), "<missing>", true, false, true, 0},
        {"newer again", true, Definitions("1.5.0.0", "1.2.3.45"), "True\r\n", false, false, true, 0},
        {"failed download", true, {}, "<missing>", true, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        g.presenter.boxes.clear();
        pConnectivity->fConnected = c.fConnected;
        if (c.definitions.isEmpty())
            server.Status("/hv/versions.def", 404, "gone");
        else
            server.Serve("/hv/versions.def", c.definitions);
        // Both flags are reset before each load, so the expected values come from this load alone.
        frm->fForceExit = false;
        frm->fSilentChk = false;
        ASSERT_TRUE(frm->LoadCommandFile());
        EXPECT_EQ(ReadAll(strLog), c.log);
        EXPECT_EQ(frm->fSilentChk, c.fEnd);
        EXPECT_EQ(frm->fForceExit, c.fForceExit);
        EXPECT_EQ(frm->fAutoCompare, c.fAutoCompare);
        EXPECT_EQ(g.presenter.boxes.size(), c.intBoxes);
        EXPECT_FALSE(frm->fSilent);
    }
    // Boxes are cleared at the start of each case, so only the last case's box is left.
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("VantaUpdater - Download fallito"));
}

// The definition file has a limit, so a server whose body never ends cannot
// fill memory or disk while a silent check shows nothing.
TEST_F(CheckRoad, DefinitionFilePastItsLimitIsAFailedDownload)
{
    WriteCommandFile(server);
    const QString strLog = DownloadFolder() + u'/' + kLog;
    MakeWindow({QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silentchk"), QStringLiteral("/nochkmods")});
    const QByteArray defs = Definitions("1.4.0.12", "1.2.4.0");
    // Blanks after the last line are a line of no kind.
    const QByteArray atLimit = defs + QByteArray(vu::kMaxVersionDefBytes - defs.size(), ' ');
    // Builds an answer from its body, sending mode, amount to send and framing, for the table
    // below.
    const auto fnAnswer = [](const QByteArray& body, TestHttpServer::Send send, qint64 i64Sent,
                             TestHttpServer::Framing framing) {
        TestHttpServer::Answer answer;
        answer.body = body;
        answer.send = send;
        answer.framing = framing;
        answer.i64Sent = i64Sent;
        return answer;
    };
    struct Case {
        const char* szName;
        TestHttpServer::Answer answer;
        QByteArray log;
        QString strReason = {};
    };
    const QString strUrl = DefinitionFileUrl(server);
    // "At the limit again" follows the failure to show that a later good file writes a fresh
    // verdict. The endless stream is chunked, so its reason is the missing length.
    const Case cases[] = {
        {"at the limit", fnAnswer(atLimit, TestHttpServer::Send::Whole, 0, TestHttpServer::Framing::Length),
         "True\r\n"},
        {"a byte more", fnAnswer(atLimit + ' ', TestHttpServer::Send::Whole, 0, TestHttpServer::Framing::Length),
         "<missing>", QStringLiteral("File più grande di 4194304 byte: ") + strUrl},
        {"at the limit again", fnAnswer(atLimit, TestHttpServer::Send::Whole, 0, TestHttpServer::Framing::Length),
         "True\r\n"},
        // Chunks without a length, silent after twice the limit, so that a check without the limit ends too.
        {"without end",
         fnAnswer(defs.repeated(1000), TestHttpServer::Send::Stream, 2 * vu::kMaxVersionDefBytes,
                  TestHttpServer::Framing::Chunked),
         "<missing>", QStringLiteral("Il server non ha indicato la lunghezza del file: ") + strUrl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        g.presenter.boxes.clear();
        server.Set("/hv/versions.def", c.answer);
        ASSERT_TRUE(frm->LoadCommandFile());
        EXPECT_EQ(ReadAll(strLog), c.log);
        // When a verdict was written the check passed, with no box. Otherwise exactly one box and
        // an empty folder are expected.
        if (c.log != "<missing>") {
            EXPECT_TRUE(g.presenter.boxes.isEmpty());
            continue;
        }
        ASSERT_EQ(g.presenter.boxes.size(), 1);
        EXPECT_EQ(g.presenter.boxes[0].strText, DefinitionFileRefused(server, c.strReason));
        EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("VantaUpdater - Download fallito"));
        EXPECT_EQ(FolderContent(DownloadFolder()).keys(), QStringList());
    }
}

// A definition file cut short on the way, compressed as web servers send
// text or not, never passes for whole: its newer line lost would give the
// verdict "False".
TEST_F(CheckRoad, DefinitionFileCutShortIsNeverTakenWhole)
{
    WriteCommandFile(server);
    MakeWindow({QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silentchk"), QStringLiteral("/nochkmods")});
    // Lines of no kind that pack poorly between the modules' lines and the newer one at the end.
    QByteArray filler;
    // The seed is fixed, so the filler is the same in every run. Base-36 text of random 64-bit
    // numbers compresses poorly, which keeps the newer line far into the compressed stream.
    QRandomGenerator generator(7);
    for (int i = 0; i < 100; ++i)
        filler += QByteArray::number(generator.generate64(), 36) + "\r\n";
    TestHttpServer::Answer answer;
    // The line with the newer updater comes last, after the filler.
    answer.body = Definitions("1.4.0.12", "1.2.3.45", filler + "MODULE=VantaUpdater|1.2.4.0|15/01/2025\r\n");
    answer.send = TestHttpServer::Send::Half;
    answer.encoding = "gzip";
    server.Set("/hv/versions.def", answer);

    ASSERT_TRUE(frm->LoadCommandFile());

    EXPECT_EQ(ReadAll(DownloadFolder() + u'/' + kLog), "<missing>");
    EXPECT_EQ(FolderContent(DownloadFolder()).keys(), QStringList());
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("VantaUpdater - Download fallito"));
    // The updater row stays unknown: the check never compares the partial file.
    EXPECT_EQ(frm->Modules()->ImageIndex(1), vu::icons::kUnknown);
}

// A definition file sent without a length could have lost its newer line on
// the way: the check fails as when the server does not give it, silent or not,
// and neither the verdict "False" nor the file is kept.
TEST_F(CheckRoad, DefinitionFileWithoutALengthIsAFailedDownload)
{
    WriteCommandFile(server);
    using Framing = TestHttpServer::Framing;
    // Both framings leave out Content-Length: one sends chunks, the other ends the body by closing
    // the connection.
    for (const auto& [szName, framing] : {std::pair{"chunks", Framing::Chunked}, {"closed", Framing::Close}}) {
        SCOPED_TRACE(szName);
        TestHttpServer::Answer answer;
        answer.body = Definitions("1.4.0.12", "1.2.3.45");
        answer.framing = framing;
        server.Set("/hv/versions.def", answer);
        // A new window for each framing, so that each starts from a silent check.
        MakeWindow({QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silentchk"), QStringLiteral("/nochkmods")});
        g.presenter.boxes.clear();

        ASSERT_TRUE(frm->LoadCommandFile());
        // A second check, from the window, after the failed silent one.
        frm->btnChkVerClick();

        EXPECT_EQ(ReadAll(DownloadFolder() + u'/' + kLog), "<missing>");
        EXPECT_EQ(FolderContent(DownloadFolder()).keys(), QStringList());
        // One box from the silent load and one from the window check, both with the same title and
        // text.
        ASSERT_EQ(g.presenter.boxes.size(), 2);
        for (const auto& box : std::as_const(g.presenter.boxes)) {
            EXPECT_EQ(box.strTitle, QStringLiteral("VantaUpdater - Download fallito"));
            EXPECT_EQ(box.strText,
                      DefinitionFileRefused(server, QStringLiteral("Il server non ha indicato la lunghezza del file: ") + DefinitionFileUrl(server)));
        }
        EXPECT_EQ(frm->Modules()->ImageIndex(1), vu::icons::kUnknown);
        EXPECT_TRUE(g.presenter.tasks.isEmpty());
    }
}

TEST_F(CheckRoad, SilenceCoversOnlyItsOwnEvaluation)
{
    WriteCommandFile(server);
    MakeWindow({QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silentchk")});
    // The silent check finds no connection, asking once; it shows no box and writes no verdict.
    pConnectivity->fConnected = false;
    ASSERT_TRUE(frm->LoadCommandFile());
    EXPECT_TRUE(frm->fSilentChk);
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
    EXPECT_EQ(pConnectivity->intAsked, 1);

    // A check from the window afterwards says that there is no connection.
    frm->btnChkVerClick();
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strText,
              QStringLiteral("Non si è connessi a Internet, impossibile comunicare con il server."));
}

TEST_F(CheckRoad, VerdictThatCannotBeWrittenShowsTheWindow)
{
    WriteCommandFile(server);
    server.Serve("/hv/versions.def", Definitions("1.4.0.12", "1.2.3.45"));
    MakeWindow({QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silentchk")});
    // A folder stands where the verdict file goes.
    QDir().mkpath(DownloadFolder() + u'/' + kLog + QStringLiteral("/inside"));
    ASSERT_TRUE(frm->LoadCommandFile());
    // The verdict could not be written, so the window is shown with no silent exit, no automatic
    // comparison and no box.
    EXPECT_FALSE(frm->fSilentChk);
    EXPECT_FALSE(frm->fForceExit);
    EXPECT_FALSE(frm->fAutoCompare);
    EXPECT_TRUE(QFileInfo(DownloadFolder() + u'/' + kLog).isDir());
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
    EXPECT_TRUE(g.presenter.tasks.isEmpty());
}

TEST_F(CheckRoad, DownloadFolderThatCannotBeMadeIsSaidAndShowsTheWindow)
{
    WriteCommandFile(server);
    MakeWindow({QStringLiteral("VantaUpdater_ENG"), QStringLiteral("/silentchk")});
    // The check itself is scripted here: its download would need the folder too.
    frm->fnDownload = [](const QString&) { return true; };
    frm->fnCompare = [this] {
        frm->fAtLeastOneToUpdate = false;
        frm->fAllCompared = true;
        return false;
    };
    WriteFile(QDir::homePath() + QStringLiteral("/blocked"), "x");
    // The connection hook points the download folder under "blocked", a regular file, so the
    // folder cannot be created.
    frm->fnConnected = [this] {
        // Set once the command file has set the folder.
        frm->strDownloadFolder = QDir::homePath() + QStringLiteral("/blocked/VantaUpdater");
        return true;
    };
    ASSERT_TRUE(frm->LoadCommandFile());
    EXPECT_FALSE(frm->fSilentChk);
    EXPECT_FALSE(frm->fForceExit);
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strText,
              QStringLiteral("Impossibile creare la cartella ") + QDir::homePath() +
                  QStringLiteral("/blocked/VantaUpdater"));
    EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("VantaUpdater"));
    // Unlike the download boxes above, this one carries style 64.
    EXPECT_EQ(g.presenter.boxes[0].crdStyle, 64u);
}

// A server that cannot be reached and one that answers without a length gave
// the same box: the box says which, and blames the connection only for the first.
TEST_F(CheckRoad, FailedDefinitionFileBoxSaysWhy)
{
    WriteCommandFile(server);
    ASSERT_TRUE(frm->LoadCommandFile());
    // The definition file is served with no length, for the second case.
    server.ServeAs("/hv/versions.def", Definitions("1.4.0.12", "1.2.4.0"), TestHttpServer::Send::NoLength);
    const TestHttpServer::ClosedPort closed;
    // Nothing listens on this port, so the connection is refused.
    const QString strUnreachable = QStringLiteral("http://127.0.0.1:%1/hv/versions.def").arg(closed.Port());
    struct Case {
        const char* szName;
        QString strUrl;
        QString strBox;
    };
    const Case cases[] = {
        {"a server that cannot be reached", strUnreachable,
         DefinitionFileNotDownloaded(strUnreachable, QStringLiteral("Connection refused"), true)},
        {"a server that sends no length", DefinitionFileUrl(server),
         DefinitionFileRefused(server, QStringLiteral("Il server non ha indicato la lunghezza del file: ") + DefinitionFileUrl(server))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        g.presenter.boxes.clear();
        // The address is set on the window directly, overriding the one from the command file.
        frm->strDefFileUrl = c.strUrl;
        frm->btnChkVerClick();
        ASSERT_EQ(g.presenter.boxes.size(), 1);
        EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("VantaUpdater - Download fallito"));
        EXPECT_EQ(g.presenter.boxes[0].strText, c.strBox);
        // Both boxes carry style 48, like the box for the missing destination folder.
        EXPECT_EQ(g.presenter.boxes[0].crdStyle, 48u);
    }
}
