// The global error handler: box, title, log line, and its bounds on nesting.
#include "ScopedGlobal.h"

#include "untConfig.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>

#include <functional>
#include <stdexcept>

using testing_support::ReadBytes;
using testing_support::ScopedGlobal;

namespace {

// Drives the global object's error reporting through ScopedGlobal, whose recording presenter
// collects each message box (text, title, style) instead of showing it, while the message-log file
// is read back to check the line each report writes. MsgErrHandler takes the place, description,
// style, the texts before and after, and the lead sentence kMain that every box text starts with.
// ReportError is expected to give the same box as MsgErrHandler with style 16. The presenter's
// failure counter and its fnWhileShown hook drive the nested cases, and ThrowingObject checks that
// an error thrown out of an event handler becomes a report.
const QString kMain = QStringLiteral("Following error has occured");

// Reads the whole log file at the path the current global config gives, decoded as UTF-8; it goes
// through objGlobal, so the global of the running case must be in place when it is called.
QString LogText()
{
    return QString::fromUtf8(ReadBytes(objGlobal->objAppConfig->LogFile()));
}

// The prefix of every message-log line at the fixed clock and formats.
QString Prefix()
{
    // The version is the short form, and the run of spaces on both sides of the second separator
    // is matched exactly, so any change to the logger's line layout must be repeated here.
    return QStringLiteral("07/03/2024 09:05:30 > Hourvane ") + objGlobal->GetAppVersion(true) +
           QStringLiteral("        >        ");
}

// An object whose handler of one event type lets an error out.
class ThrowingObject final : public QObject {
public:
    // QEvent::User is the first type left free for applications, so Qt's own event types never
    // reach fnThrow and are passed on to QObject::event.
    static constexpr QEvent::Type kThrowing = QEvent::User;
    std::function<void()> fnThrow;
    // Counts entries into the handler before the throw, so a case can see that the handler ran
    // even though it never returns normally.
    int intHandled = 0;

protected:
    // Returns true only if fnThrow comes back without throwing, which none of the cases here
    // allow.
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != kThrowing)
            return QObject::event(pEvent);
        ++intHandled;
        fnThrow();
        return true;
    }
};

} // namespace

// Each style runs on a fresh ScopedGlobal with the log removed, so the box list holds only this
// call's box and the log only its one line. Styles 36 and 0 both fall back to the bare program
// name as title.
TEST(ErrorHandler, TitleFollowsStyle)
{
    struct Case {
        quint32 crdStyle;
        const char* szTitle;
    };
    const Case cases[] = {
        {16, "Hourvane- Critical error"}, {48, "Hourvane- Error"}, {64, "Hourvane- Warning"},
        {36, "Hourvane"},                 {0, "Hourvane"},
    };
    for (const Case& c : cases) {
        ScopedGlobal g;
        QFile::remove(g->objAppConfig->LogFile());
        // Empty texts before and after, so the box holds only kMain, the place and the
        // description.
        g->MsgErrHandler(QStringLiteral("doing x"), QStringLiteral("E"), c.crdStyle, QString(), QString(), kMain);
        ASSERT_EQ(g.presenter.boxes.size(), 1) << c.crdStyle;
        EXPECT_EQ(g.presenter.boxes[0].strTitle, QString::fromLatin1(c.szTitle));
        EXPECT_EQ(g.presenter.boxes[0].crdStyle, c.crdStyle);
        // The log line reads the same whatever the style.
        EXPECT_EQ(LogText(), Prefix() + QStringLiteral("[!!!] Critical error [!!!] --> doing x: E.\r\n"));
    }
}

TEST(ErrorHandler, BoxTextAndLogLine)
{
    ScopedGlobal g;
    // The leading spaces and trailing tab are trimmed and a full stop is added, so "  Access
    // denied\t" becomes "Access denied." in both the box and the log line.
    g->ReportError(QStringLiteral("searching Windows folder"), QStringLiteral("  Access denied\t"));
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    // kMain and the place are joined by a space, then a colon and CRLF come before the
    // description.
    EXPECT_EQ(g.presenter.boxes[0].strText,
              QStringLiteral("Following error has occured searching Windows folder:\r\nAccess denied."));
    EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("Hourvane- Critical error"));
    EXPECT_EQ(g.presenter.boxes[0].crdStyle, 16u);
    EXPECT_EQ(LogText(),
              Prefix() + QStringLiteral("[!!!] Critical error [!!!] --> searching Windows folder: Access denied.\r\n"));
}

// Trimming comes before the full-stop check: "   " and an empty string both become a lone ".",
// "Done. \r\n" loses its space and break and keeps its one stop, and "x..." already ends in a
// stop, so nothing is added.
TEST(ErrorHandler, DescriptionAlwaysEndsWithOneFullStop)
{
    const QPair<QString, QString> cases[] = {
        {QStringLiteral("   "), QStringLiteral(".")},
        {QString(), QStringLiteral(".")},
        {QStringLiteral("Done."), QStringLiteral("Done.")},
        {QStringLiteral("Done. \r\n"), QStringLiteral("Done.")},
        {QStringLiteral("x..."), QStringLiteral("x...")},
    };
    for (const auto& c : cases) {
        ScopedGlobal g;
        g->ReportError(QStringLiteral("p"), c.first);
        ASSERT_EQ(g.presenter.boxes.size(), 1);
        EXPECT_EQ(g.presenter.boxes[0].strText, kMain + QStringLiteral(" p:\r\n") + c.second) << c.first;
    }
}

TEST(ErrorHandler, TextsBeforeAndAfterAreSetApart)
{
    ScopedGlobal g;
    // The texts before and after are set apart from the report by a blank line on each side (two
    // CRLF pairs), so X and Y frame the report.
    g->MsgErrHandler(QStringLiteral("p"), QStringLiteral("E"), 16, QStringLiteral("X"), QStringLiteral("Y"), kMain);
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strText,
              QStringLiteral("X\r\n\r\nFollowing error has occured p:\r\nE.\r\n\r\nY"));
    // The log line carries neither.
    EXPECT_EQ(LogText(), Prefix() + QStringLiteral("[!!!] Critical error [!!!] --> p: E.\r\n"));
}

// Each ReportError gives two boxes, first the log failure and then the report itself, so two
// reports give four boxes with the log failure at indexes 0 and 2; a failure in the first report
// does not stop the second from trying the log again.
TEST(ErrorHandler, UnwritableLogShowsItsOwnBoxThenTheReport)
{
    ScopedGlobal g;
    // A folder where the log file should be: it can never be opened for writing.
    ASSERT_TRUE(QDir().mkpath(g->objAppConfig->LogFile()));
    g->ReportError(QStringLiteral("doing x"), QStringLiteral("E"));
    g->ReportError(QStringLiteral("doing y"), QStringLiteral("F"));

    ASSERT_EQ(g.presenter.boxes.size(), 4);
    for (int i : {0, 2}) {
        // Only the start is compared; the rest of the text is left open.
        EXPECT_TRUE(g.presenter.boxes[i].strText.startsWith(
            QStringLiteral("Following error has occured writing debug log file:\r\n")))
            << g.presenter.boxes[i].strText.toStdString();
        EXPECT_EQ(g.presenter.boxes[i].strTitle, QStringLiteral("Hourvane- Critical error"));
    }
    EXPECT_EQ(g.presenter.boxes[1].strText, kMain + QStringLiteral(" doing x:\r\nE."));
    EXPECT_EQ(g.presenter.boxes[3].strText, kMain + QStringLiteral(" doing y:\r\nF."));
}

// A LogToFile call on its own still shows the write-failure box, so a plain log entry gives
// exactly one box.
TEST(ErrorHandler, FailingLogWriteOutsideAReportIsNotLogged)
{
    ScopedGlobal g;
    ASSERT_TRUE(QDir().mkpath(g->objAppConfig->LogFile()));
    g->LogToFile(QStringLiteral("Log activated"));
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_TRUE(g.presenter.boxes[0].strText.startsWith(
        QStringLiteral("Following error has occured writing debug log file:\r\n")));
}

// With 1000 failures queued, only two show attempts happen: the report's box fails, that failure
// is reported, its box fails too, and the nesting stops there, so 998 failures stay unused and no
// box is recorded.
TEST(ErrorHandler, FailingPresenterEndsAfterOneNestedAttempt)
{
    ScopedGlobal g;
    g.presenter.intFailures = 1000;
    g->ReportError(QStringLiteral("doing x"), QStringLiteral("E"));
    // The report's own box and the box of its failure were tried; nothing more.
    EXPECT_EQ(g.presenter.intFailures, 998);
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
    // Only the report itself reached the log.
    EXPECT_EQ(LogText(), Prefix() + QStringLiteral("[!!!] Critical error [!!!] --> doing x: E.\r\n"));

    // Afterwards reports work as before.
    g.presenter.intFailures = 0;
    // The nesting state does not outlast the failed report, so a later report shows its one box
    // once the presenter works again.
    g->ReportError(QStringLiteral("doing y"), QStringLiteral("F"));
    EXPECT_EQ(g.presenter.boxes.size(), 1);
}

// With one failure the report's box fails and the nested report of that failure succeeds, so the
// only box describes the presenter failure, while the log holds only the first report: the nested
// failure is shown but not logged.
TEST(ErrorHandler, PresenterFailingOnceShowsTheFailureUnlogged)
{
    ScopedGlobal g;
    g.presenter.intFailures = 1;
    g->ReportError(QStringLiteral("doing x"), QStringLiteral("E"));
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_EQ(g.presenter.boxes[0].strText,
              QStringLiteral("Following error has occured showing the messagebox:\r\nThe box cannot be shown."));
    EXPECT_EQ(LogText(), Prefix() + QStringLiteral("[!!!] Critical error [!!!] --> doing x: E.\r\n"));
}

// The second report nests inside the first while its box is shown, yet it is not held back by the
// nesting bound: both boxes are recorded, and because the first line is written before its box
// opens, the log keeps the order x then y.
TEST(ErrorHandler, ErrorWhileABoxIsOpenIsAReportOfItsOwn)
{
    ScopedGlobal g;
    // A timer firing while the first box waits reports a new error.
    g.presenter.fnWhileShown = [] { objGlobal->ReportError(QStringLiteral("doing y"), QStringLiteral("F")); };
    g->ReportError(QStringLiteral("doing x"), QStringLiteral("E"));
    ASSERT_EQ(g.presenter.boxes.size(), 2);
    EXPECT_EQ(LogText(), Prefix() + QStringLiteral("[!!!] Critical error [!!!] --> doing x: E.\r\n") + Prefix() +
                             QStringLiteral("[!!!] Critical error [!!!] --> doing y: F.\r\n"));
}

// With fInitConfigPaths off the log path stays empty, so the report still shows its box but writes
// no file, not even at the usual per-user config location checked below.
TEST(ErrorHandler, ReportBeforeTheSettingsPathsIsShownNotLogged)
{
    ScopedGlobal::Options options;
    options.fInitConfigPaths = false;
    ScopedGlobal g(std::move(options));
    g->ReportError(QStringLiteral("initializing Hourvane"), QStringLiteral("E"));
    ASSERT_EQ(g.presenter.boxes.size(), 1);
    EXPECT_TRUE(g->objAppConfig->LogFile().isEmpty());
    EXPECT_FALSE(QFile::exists(QDir::homePath() + QStringLiteral("/.config/Hourvane/HVN_AppMessage.log")));
}

// The event guard catches what escapes a handler both for sendEvent and for events taken from the
// posted queue, and turns each into a report with place "handling event". A platform::Error gets a
// full stop added, a std::runtime_error text already ending in one keeps it, and any other thrown
// value is described as "Unknown error."
TEST(EventGuard, ErrorLeavingAnEventHandlerIsReportedAndGoesNoFurther)
{
    struct Case {
        const char* szWhat;
        std::function<void()> fnThrow;
        QString strDescr;
    };
    const Case cases[] = {
        {"platform error", [] { throw platform::Error(QStringLiteral("No such file or directory")); },
         QStringLiteral("No such file or directory.")},
        {"standard error", [] { throw std::runtime_error("bad value."); }, QStringLiteral("bad value.")},
        {"anything else", [] { throw 42; }, QStringLiteral("Unknown error.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        ScopedGlobal g;
        // Removes any log left at this path, so LogText holds only this case's two lines.
        QFile::remove(g->objAppConfig->LogFile());
        ThrowingObject target;
        target.fnThrow = c.fnThrow;
        // Sent at once, and posted to the event loop.
        QEvent event(ThrowingObject::kThrowing);
        // The guard makes delivery return false, since the handler never reaches its own return
        // true.
        EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
        QCoreApplication::postEvent(&target, new QEvent(ThrowingObject::kThrowing));
        // Delivers only this object's kThrowing events from the queue, so no event loop has to
        // run.
        QCoreApplication::sendPostedEvents(&target, ThrowingObject::kThrowing);
        EXPECT_EQ(target.intHandled, 2);
        ASSERT_EQ(g.presenter.boxes.size(), 2);
        for (const auto& box : g.presenter.boxes) {
            EXPECT_EQ(box.strText, QStringLiteral("Following error has occured handling event:\r\n") + c.strDescr);
            EXPECT_EQ(box.strTitle, QStringLiteral("Hourvane- Critical error"));
            EXPECT_EQ(box.crdStyle, 16u);
        }
        const QString strLine = Prefix() + QStringLiteral("[!!!] Critical error [!!!] --> handling event: ") +
                                c.strDescr + QStringLiteral("\r\n");
        // Both deliveries write identical lines, one per caught error.
        EXPECT_EQ(LogText(), strLine + strLine);
    }
}

// With no ScopedGlobal alive the guard has nowhere to report: the error is dropped, delivery
// returns false, and the exception does not reach the caller.
TEST(EventGuard, WithoutAGlobalObjectTheErrorIsDropped)
{
    ThrowingObject target;
    target.fnThrow = [] { throw std::runtime_error("late"); };
    QEvent event(ThrowingObject::kThrowing);
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
    EXPECT_EQ(target.intHandled, 1);
}
