// The application log: appends, loads into the log list, and statistics records.
#include "ScopedGlobal.h"

#include "untConfig.h"
#include "untDBApps.h"
#include "untLogModel.h"
#include "untSpecialPaths.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using testing_support::ReadBytes;
using testing_support::ScopedGlobal;

namespace {

// The field separator U+00A4 as UTF-8, joining the fields of a record.
const QByteArray kSep = "\xC2\xA4";

// Unlike the Utf16 of the maintenance tests it writes no mark, and true here means little-endian:
// "a" gives 61 00 when true and 00 61 when false.
QByteArray Utf16(const QString& strText, bool fLittleEndian)
{
    QByteArray bytes;
    for (QChar ch : strText) {
        const char low = char(ch.unicode() & 0xFF);
        const char high = char(ch.unicode() >> 8);
        bytes.append(fLittleEndian ? low : high);
        bytes.append(fLittleEndian ? high : low);
    }
    return bytes;
}

// The lines a load reads from the bytes.
QStringList LinesOf(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QStringList lines;
    if (const auto read = TLogLines::Read(buffer)) {
        for (qsizetype i = 0; i < read->Count(); ++i)
            lines << read->Line(i);
    }
    return lines;
}

// Large files compared without printing megabytes: where they part, and a little of each from there.
testing::AssertionResult SameBytes(const QByteArray& actual, const QByteArray& expected)
{
    // On a mismatch it reports both sizes, the first differing offset and up to 40 bytes of each
    // in hex from there.
    if (actual == expected)
        return testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return testing::AssertionFailure() << actual.size() << " bytes against " << expected.size()
                                       << ", parting at " << at << ": " << actual.mid(at, 40).toHex().constData()
                                       << " against " << expected.mid(at, 40).toHex().constData();
}

// While it lives, no file of this process grows beyond the limit: a write
// across it stops there, the next one fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        // SIGXFSZ is ignored, or crossing the limit would end the process instead of failing the
        // write.
        m_prevHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_prev);
        rlimit lowered = m_prev;
        lowered.rlim_cur = limit;
        // Only the soft limit is lowered; the hard limit is kept from the old values.
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    ~FileSizeLimit()
    {
        // The old limit and handler are put back, so later tests write without a cap.
        setrlimit(RLIMIT_FSIZE, &m_prev);
        std::signal(SIGXFSZ, m_prevHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_prev{};
    void (*m_prevHandler)(int) = nullptr;
};

class ScopedUmask {
public:
    // umask returns the previous mask, which is kept to restore it.
    explicit ScopedUmask(mode_t mask) : m_prev(umask(mask)) {}
    ~ScopedUmask() { umask(m_prev); }

private:
    mode_t m_prev;
};

mode_t ModeOf(const QString& strFile)
{
    struct stat st {};
    EXPECT_EQ(stat(QFile::encodeName(strFile).constData(), &st), 0);
    // Keeps permission, set-id and sticky bits and masks off the file type.
    return st.st_mode & 07777;
}

// Seven fields: file, /usr/bin, caption, date, 10:00:00, seconds and "5 s"; Rec("a", "06/03/2024")
// gives "a¤/usr/bin¤Cap¤06/03/2024¤10:00:00¤5¤5 s" with kSep as ¤.
QByteArray Rec(const QByteArray& file, const QByteArray& date, const QByteArray& secs = "5",
               const QByteArray& caption = "Cap")
{
    return file + kSep + "/usr/bin" + kSep + caption + kSep + date + kSep + "10:00:00" + kSep + secs + kSep + "5 s";
}

class DBAppsFixture {
public:
    DBAppsFixture() : strLog(dir.filePath(QStringLiteral("DBAppReg.dat"))), db(strLog, &model)
    {
        // Today is 07/03/2024 12:00:00, against which date repair and the period filters measure.
        g.clock.now = QDateTime(QDate(2024, 3, 7), QTime(12, 0, 0));
    }
    void Write(const QByteArray& bytes) { testing_support::WriteBytes(strLog, bytes); }
    QStringList Column(int intColumn) const
    {
        QStringList values;
        for (int r = 0; r < model.rowCount(); ++r)
            values << model.data(model.index(r, intColumn)).toString();
        return values;
    }

    ScopedGlobal g;
    QTemporaryDir dir;
    QString strLog;
    TLogListModel model;
    TDBApps db;
};

} // namespace

TEST(DBApps, AppendsKeepTheFileWhole)
{
    struct Case {
        const char* szName;
        QByteArray before;
        QByteArray after;
        QStringList lines; // as a load then reads them
    };
    // UTF-8 text with one non-ASCII letter, so the written bytes show which encoding the file got.
    const QByteArray line = QStringLiteral("caff\u00e8").toUtf8();
    const QString strLine = QString::fromUtf8(line);
    const QByteArray le = "\xFF\xFE";
    const QByteArray be = "\xFE\xFF";
    const QByteArray lineLe = Utf16(strLine + "\r\n", true);
    // SaveApp adds the line in the file's encoding, after a CR LF when the last line has no break;
    // a lone CR or LF already counts as one. UTF-16 is recognised by its mark.
    const Case cases[] = {
        {"new file", QByteArray(), line + "\r\n", {strLine}},
        {"torn last line gets its break first", "half", "half\r\n" + line + "\r\n", {"half", strLine}},
        {"line after a lone LF", "x\n", "x\n" + line + "\r\n", {"x", strLine}},
        {"line after a lone CR", "x\r", "x\r" + line + "\r\n", {"x", strLine}},
        {"UTF-8 with mark", "\xEF\xBB\xBF", "\xEF\xBB\xBF" + line + "\r\n", {strLine}},
        {"UTF-16 LE with mark", le + Utf16("x\r\n", true), le + Utf16("x\r\n", true) + lineLe, {"x", strLine}},
        {"UTF-16 LE torn", le + Utf16("x", true), le + Utf16("x\r\n", true) + lineLe, {"x", strLine}},
        {"UTF-16 LE after a lone CR", le + Utf16("x\r", true), le + Utf16("x\r", true) + lineLe, {"x", strLine}},
        // Half a character at the end: its other half is made up, so the new
        // line starts on a character boundary.
        {"UTF-16 LE of odd length", le + Utf16("x\r\n", true) + "y", le + Utf16("x\r\ny\r\n", true) + lineLe,
         {"x", "y", strLine}},
        {"UTF-16 LE of odd length ending in half a CR", le + Utf16("x", true) + "\r", le + Utf16("x\r", true) + lineLe,
         {"x", strLine}},
        {"UTF-16 BE of odd length", be + Utf16("x\r\n", false) + "\x01",
         be + Utf16(QStringLiteral("x\r\n\u0100\r\n") + strLine + "\r\n", false),
         {"x", QStringLiteral("\u0100"), strLine}},
    };
    for (const Case& c : cases) {
        DBAppsFixture f;
        // A null array means no file at all, so the "new file" case makes SaveApp create it.
        if (!c.before.isNull())
            f.Write(c.before);
        ASSERT_TRUE(f.db.SaveApp(strLine)) << c.szName;
        EXPECT_EQ(ReadBytes(f.strLog), c.after) << c.szName;
        EXPECT_EQ(LinesOf(ReadBytes(f.strLog)), c.lines) << c.szName;
        // Memory holds only the saved line, since the file wasn't loaded.
        EXPECT_EQ(f.db.TotApps(), 1);
        EXPECT_EQ(f.db.Lines()->Line(0), QString::fromUtf8(line));
    }
}

TEST(DBApps, EmptyLineIsNeverWrittenAndFailedLinesStayOutOfMemory)
{
    DBAppsFixture f;
    // An empty line counts as success but creates no file and adds nothing.
    EXPECT_TRUE(f.db.SaveApp(QString()));
    EXPECT_FALSE(QFile::exists(f.strLog));
    EXPECT_EQ(f.db.TotApps(), 0);

    // /dev/full takes no write; the failed line stays out of memory and is shown in a box.
    TDBApps full(QStringLiteral("/dev/full"), &f.model);
    EXPECT_FALSE(full.SaveApp(QStringLiteral("lost")));
    EXPECT_EQ(full.TotApps(), 0);
    ASSERT_EQ(f.g.presenter.boxes.size(), 1);
    EXPECT_TRUE(f.g.presenter.boxes[0].strText.startsWith(
        QStringLiteral("Following error has occured saving application to file /dev/full:\r\n")));
}

TEST(DBApps, FailedAppendLeavesNoPartOfTheLine)
{
    DBAppsFixture f;
    // Every other file of the test stays far below the limit.
    constexpr qsizetype kLimit = 4 * 1024 * 1024;
    QByteArray before;
    while (before.size() < kLimit - 200)
        before += Rec("p", "06/03/2024") + "\r\n";
    // One padding line makes the file exactly kLimit − 26 bytes; the next record, 49 bytes plus CR
    // LF, crosses the limit partway.
    before += QByteArray(kLimit - 26 - before.size() - 2, 'z') + "\r\n"; // 26 bytes short of the limit
    f.Write(before);
    const QString strLine = QString::fromUtf8(Rec("next", "07/03/2024"));
    {
        FileSizeLimit limit(kLimit);
        // The write stops at the limit, and SaveApp must leave the file as before, without the
        // partial line.
        EXPECT_FALSE(f.db.SaveApp(strLine));
    }
    EXPECT_TRUE(SameBytes(ReadBytes(f.strLog), before));
    EXPECT_EQ(f.db.TotApps(), 0);
    ASSERT_EQ(f.g.presenter.boxes.size(), 1);
    // The reason is the system's text for EFBIG.
    EXPECT_EQ(f.g.presenter.boxes[0].strText,
              QStringLiteral("Following error has occured saving application to file ") + f.strLog +
                  QStringLiteral(":\r\nFile too large."));
    // With room again, the next line follows the last whole one.
    ASSERT_TRUE(f.db.SaveApp(strLine));
    EXPECT_TRUE(SameBytes(ReadBytes(f.strLog), before + strLine.toUtf8() + "\r\n"));

    // A full disk names its reason too.
    TDBApps full(QStringLiteral("/dev/full"), &f.model);
    EXPECT_FALSE(full.SaveApp(strLine));
    ASSERT_EQ(f.g.presenter.boxes.size(), 2);
    EXPECT_EQ(f.g.presenter.boxes[1].strText,
              QStringLiteral("Following error has occured saving application to file /dev/full:\r\n"
                             "No space left on device."));
}

TEST(DBApps, NewLogIsTheUsersAloneAndAnOldOneKeepsItsMode)
{
    // Under umask 022 a plain create gives 0644, so 0600 shows SaveApp sets the mode; an existing
    // file's 0644 is then kept.
    ScopedUmask mask(022);
    DBAppsFixture f;
    ASSERT_TRUE(f.db.SaveApp(QStringLiteral("a")));
    EXPECT_EQ(ModeOf(f.strLog), mode_t(0600));
    ASSERT_EQ(chmod(QFile::encodeName(f.strLog).constData(), 0644), 0);
    ASSERT_TRUE(f.db.SaveApp(QStringLiteral("b")));
    EXPECT_EQ(ModeOf(f.strLog), mode_t(0644));
    EXPECT_EQ(ReadBytes(f.strLog), QByteArray("a\r\nb\r\n"));
}

TEST(DBApps, RowsJoinIntoOneRecordWithoutBreaksOrSeparators)
{
    DBAppsFixture f;
    // The caption's separator and line break are dropped and the path splits into file name and
    // folder; a normal row ends with two single spaces.
    const QModelIndex row = f.db.AddToLogList(QStringLiteral("a\u00a4b\r\nc"), QStringLiteral("/opt/x y/tool"),
                                              QDate(2024, 3, 7), QTime(9, 5, 30), false);
    ASSERT_TRUE(row.isValid());
    EXPECT_EQ(f.db.MakeStringFromLVItem(row, QStringLiteral("\u00a4")),
              QStringLiteral("tool\u00a4/opt/x y\u00a4abc\u00a407/03/2024\u00a409:05:30\u00a4 \u00a4 "));
    const QModelIndex marker =
        f.db.AddToLogList(TDBApps::kLockText, QStringLiteral("HVN"), QDate(2024, 3, 7), QTime(9, 6, 0), true);
    EXPECT_EQ(f.db.MakeStringFromLVItem(marker, QStringLiteral("|")),
              QStringLiteral("||") + TDBApps::kLockText + QStringLiteral("|07/03/2024|09:06:00|0|0"));
    // An invalid index gives an empty string.
    EXPECT_EQ(f.db.MakeStringFromLVItem(QModelIndex(), QStringLiteral("|")), QString());
}

TEST(DBApps, LoadShowsTheLastLinesAndKeepsAllInMemory)
{
    DBAppsFixture f;
    QByteArray content;
    for (int i = 0; i < 5000; ++i)
        content += Rec("p" + QByteArray::number(i), "06/03/2024") + "\r\n";
    f.Write(content);
    QWidget parent;
    // Of 5000 lines the list shows the last 3000, p2000 to p4999, while all 5000 stay in memory.
    f.db.LoadDBToLogList(&parent, 3000);
    EXPECT_EQ(f.db.TotApps(), 5000);
    ASSERT_EQ(f.model.rowCount(), 3000);
    EXPECT_EQ(f.model.data(f.model.index(0, 0)).toString(), QStringLiteral("p2000"));
    EXPECT_EQ(f.model.data(f.model.index(2999, 0)).toString(), QStringLiteral("p4999"));
    EXPECT_EQ(f.model.data(f.model.index(2999, 6)).toString(), QStringLiteral("5 s"));
    EXPECT_EQ(parent.windowTitle(), QStringLiteral("Hourvane"));
    EXPECT_FALSE(f.db.Loading());
    // Zero, a negative value and limits at or above the count all show every line.
    for (qint32 intMax : {0, -1, 5000, 7000}) {
        f.db.LoadDBToLogList(nullptr, intMax);
        EXPECT_EQ(f.model.rowCount(), 5000) << intMax;
    }
    EXPECT_TRUE(f.g.presenter.boxes.isEmpty());
}

TEST(DBApps, BrokenDatesAreShownFixed)
{
    DBAppsFixture f;
    // Six lines: one without fields, a good one, an empty one, one dated 31/02, a good one and one
    // of two fields.
    f.Write("junk\r\n" + Rec("a", "05/03/2024") + "\r\n\r\n" + Rec("b", "31/02/2024") + "\r\n" +
            Rec("c", "06/03/2024") + "\r\nshort" + kSep + "x\r\n");
    f.db.LoadDBToLogList(nullptr, 3000);
    EXPECT_EQ(f.db.TotApps(), 6);
    EXPECT_EQ(f.Column(0), (QStringList{"junk", "a", "", "b", "c", "short"}));
    const QString strFixed = QStringLiteral(" [*** date/time_FIXED ***]");
    // Each line whose date can't be used gets the marker appended to its caption.
    EXPECT_EQ(f.Column(2), (QStringList{strFixed, "Cap", strFixed, "Cap" + strFixed, "Cap", strFixed}));
    // The date of the last good line before, today's at first; the time now.
    EXPECT_EQ(f.Column(3),
              (QStringList{"07/03/2024", "05/03/2024", "05/03/2024", "05/03/2024", "06/03/2024", "06/03/2024"}));
    // The repaired time is the clock's current time.
    EXPECT_EQ(f.Column(4).at(0), QStringLiteral("12:00:00"));
    // One entry per repaired line, naming its file and the date it got.
    EXPECT_EQ(testing_support::MessageLogEntries(),
              (QStringList{"[!CORRUPTED!] Fixed corrupted date in application junk --> 07/03/2024",
                           "[!CORRUPTED!] Fixed corrupted date in application  --> 05/03/2024",
                           "[!CORRUPTED!] Fixed corrupted date in application b --> 05/03/2024",
                           "[!CORRUPTED!] Fixed corrupted date in application short --> 06/03/2024"}));
}

TEST(DBApps, LoadReadsEveryEncodingAndLosesNoGoodLine)
{
    struct Case {
        const char* szName;
        QByteArray content;
        QStringList names;
    };
    // A line that isn't valid UTF-8 is read as single-byte text, where E9 is é and A4 the
    // separator; a torn last line still loads, and a NUL stays in the name.
    const Case cases[] = {
        {"empty file", QByteArray(), {}},
        {"mark, Windows code page line and a torn last line",
         "\xEF\xBB\xBF" + Rec("a", "06/03/2024") + "\r\n" + QByteArray("caf\xE9\xA4/x\xA4" "C\xA4" "06/03/2024\xA4t\xA4" "1\xA4" "1 s\r\n") +
             Rec("torn", "06/03/2024"),
         {"a", QStringLiteral("caf\u00e9"), "torn"}},
        {"NUL inside a line", Rec(QByteArray("n\0ul", 4), "06/03/2024") + "\r\n" + Rec("b", "06/03/2024"),
         {QStringLiteral("n") + QChar(0) + QStringLiteral("ul"), "b"}},
    };
    for (const Case& c : cases) {
        DBAppsFixture f;
        f.Write(c.content);
        f.db.LoadDBToLogList(nullptr, -1);
        EXPECT_EQ(f.Column(0), c.names) << c.szName;
        EXPECT_TRUE(f.g.presenter.boxes.isEmpty()) << c.szName;
    }
    DBAppsFixture f;
    const QString strText = QStringLiteral("u\u00a4f\u00a4c\u00a406/03/2024\u00a4t\u00a41\u00a41 s\r\n");
    // UTF-16 LE with its mark, built inline, loads like UTF-8.
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar ch : strText) {
        utf16.append(char(ch.unicode() & 0xFF));
        utf16.append(char(ch.unicode() >> 8));
    }
    f.Write(utf16);
    f.db.LoadDBToLogList(nullptr, -1);
    EXPECT_EQ(f.Column(0), QStringList{"u"});
    EXPECT_EQ(f.Column(3), QStringList{"06/03/2024"});
}

TEST(DBApps, MissingFileLeavesEverythingAsItWas)
{
    DBAppsFixture f;
    // A row already in the list stays when the file is missing; only the warning entry is logged.
    f.db.AddToLogList(QStringLiteral("x"), QStringLiteral("/a/b"), QDate(2024, 3, 7), QTime(9, 0), false);
    f.db.LoadDBToLogList(nullptr, 3000);
    EXPECT_EQ(f.model.rowCount(), 1);
    EXPECT_EQ(testing_support::MessageLogEntries(), QStringList{"[*] Warning: application log does not exist. [*]"});
}

TEST(DBApps, MarkerRowsShowTheSessionIcons)
{
    DBAppsFixture f;
    // Marker icons come from the Media folder of this program's path.
    const QString strMedia = f.g->objSysPaths->PathThisApp() + QStringLiteral("/Media/");
    EXPECT_EQ(f.db.GetLogAppIcon(TDBApps::kLockText, QString(), true, false),
              f.g->GetAppIcon(strMedia + QStringLiteral("winsession_locked.ico")));
    EXPECT_EQ(f.db.GetLogAppIcon(TDBApps::kUnlockText, QStringLiteral("/x"), true, false),
              f.g->GetAppIcon(strMedia + QStringLiteral("winsession_unlocked.ico")));
    // Without the marker flag the lock text is an ordinary caption and the icon comes from the
    // path.
    EXPECT_EQ(f.db.GetLogAppIcon(TDBApps::kLockText, QStringLiteral("/bin/tool"), false, false),
              f.g->GetAppIcon(QStringLiteral("/bin/tool")));
}

TEST(DBApps, PeriodRecords)
{
    DBAppsFixture f;
    // Today is 07/03/2024.
    f.Write(Rec("old", "01/01/2023") + "\r\n" +    // outside the year
            Rec("year", "08/03/2023") + "\r\n" +   // 365 days
            Rec("month", "06/02/2024") + "\r\n" +  // 30 days
            Rec("week8", "28/02/2024") + "\r\n" +  // 8 days
            Rec("week", "29/02/2024") + "\r\n" +   // 7 days
            Rec("yest", "06/03/2024") + "\r\n" +   // 1 day
            Rec("bad", "06/03/2024", "x") + "\r\n" + // seconds that are no number
            Rec("tomorrow", "08/03/2024") + "\r\n" +
            Rec("[not found]", "07/03/2024") + "\r\n" +
            Rec("nodate", "??") + "\r\n" +
            Rec("today", "07/03/2024") + "\r\n");
    f.db.LoadDBToLogList(nullptr, 3000);
    struct Case {
        const char* szName;
        std::array<bool, 6> flags; // today, yesterday, week, month, year, all
        QStringList exes;
    };
    // Filtered results come newest first; the line without a date passes every filter tested, and
    // "[not found]" carries today's date. Days apart count without sign, so tomorrow passes
    // yesterday, 7 days passes the week but 8 doesn't, and 365 passes the year.
    const Case cases[] = {
        {"today", {true, false, false, false, false, false}, {"today", "nodate", "[not found]"}},
        // Tomorrow's line passes too: the distance has no sign.
        {"yesterday", {false, true, false, false, false, false}, {"nodate", "tomorrow", "bad", "yest"}},
        {"week", {false, false, true, false, false, false},
         {"today", "nodate", "[not found]", "tomorrow", "bad", "yest", "week"}},
        {"year", {false, false, false, false, true, false},
         {"today", "nodate", "[not found]", "tomorrow", "bad", "yest", "week", "week8", "month", "year"}},
    };
    for (const Case& c : cases) {
        TDynArrStrAppData apps;
        const qint32 intLast = f.db.LoadArrFromDB(apps, c.flags[0], c.flags[1], c.flags[2], c.flags[3], c.flags[4],
                                                  c.flags[5]);
        QStringList exes;
        for (const TRecAppData& rec : apps)
            exes << rec.ExeFile;
        EXPECT_EQ(exes, c.exes) << c.szName;
        // The return value is the last index, one less than the count.
        EXPECT_EQ(intLast, qint32(apps.size()) - 1);
        // Made in its size, not grown record by record.
        EXPECT_EQ(apps.capacity(), apps.size()) << c.szName;
    }
    TDynArrStrAppData all;
    // With no flag set every line comes, in file order, last index 10.
    EXPECT_EQ(f.db.LoadArrFromDB(all, false, false, false, false, false, false), 10);
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(all[0].ExeFile, QStringLiteral("old"));
    EXPECT_EQ(all[0].Date, QDate(2023, 1, 1));
    EXPECT_EQ(all[0].FullPath, QStringLiteral("/usr/bin/old"));
    EXPECT_EQ(all[0].Seconds, 5);
    EXPECT_FALSE(all[0].Checked);
    // Checked marks the line whose seconds are no number, counted as 0, "[not found]" and the line
    // without a date.
    EXPECT_TRUE(all[6].Checked); // bad seconds
    EXPECT_EQ(all[6].Seconds, 0);
    EXPECT_TRUE(all[8].Checked); // [not found]
    EXPECT_TRUE(all[9].Checked); // no date
    EXPECT_TRUE(f.g.presenter.boxes.isEmpty());
}
