// Backup, reset, deletion and repair of the application log.
#include "ScopedGlobal.h"
#include "TestEnv.h"

#include "untConfig.h"
#include "untDBApps.h"
#include "untDBAppsRepair.h"
#include "untLogModel.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

using testing_support::MessageLogEntries;
using testing_support::ModeOf;
using testing_support::ReadBytes;
using testing_support::ScopedGlobal;
using testing_support::WriteBytes;

namespace {

// Its size, 10 bytes, is what the boxes below print as "10.00 bytes", so kAskBackup and
// kBackupDone must change with it.
const QByteArray kLog = "line one\r\n"; // 10 bytes
const QString kSize = QStringLiteral("10.00 bytes");
// Built as "BACKUP " plus the log's file name plus " (" yyyyMMddhhmm ").bak"; the seconds are
// dropped, as BackupNameCarriesTheDateAndMinute checks.
const QString kBackupName = QStringLiteral("BACKUP DBAppReg.dat (202403070905).bak"); // the fixed clock's minute
const QString kBackupTitle = QStringLiteral("Hourvane - Backup application log");
const QString kTitle = QStringLiteral("Hourvane");

// These are compared verbatim with the message log entries, spelling included, so each must match
// the emitted text character for character.
const QString kBackupOk = QStringLiteral("Application log backup completed succesfully");
const QString kBackupFailed = QStringLiteral("[!] Application log backup failed [!]");
const QString kNoLogWarning = QStringLiteral("[*] Warning: application log does not exist. [*]");
const QString kDeleteOk = QStringLiteral("[***] Application log deletion succesful [***]");
const QString kDeleteFailed = QStringLiteral("[!] Application log deletion failed [!]");
const QString kResetOk = QStringLiteral("[***] Application log reset succesful [***]");
const QString kResetFailed = QStringLiteral("[!] Application log reset failed [!]");

// A box as "style|title|text"; %LOG% stands for the log's path and %DIR% for its folder.
const QString kAskBackup = QStringLiteral(
    "36|Hourvane - Backup application log|Do you want to backup the application log \"%LOG%\" (10.00 bytes) in "
    "\"%DIR%/BACKUP\" ?");
// The completion box names the full path of the backup written and repeats the size of the copied
// log.
const QString kBackupDone = QStringLiteral(
    "64|Hourvane - Backup application log|Backup completed succesfully  (\"%DIR%/BACKUP/BACKUP DBAppReg.dat "
    "(202403070905).bak\", 10.00 bytes)");
// Shown when the BACKUP folder can't be made, for instance because a plain file already holds its
// name.
const QString kNoBackupFolder = QStringLiteral(
    "48|Hourvane - Backup application log|Impossible to create folder \"%DIR%/BACKUP\".\r\n\r\nBackup failed. "
    "Impossible to complete backup.");
// Backup reports a missing log under its own title, while deletion and reset use the plain kTitle,
// as kNoLogBox shows.
const QString kNoLogBackupBox =
    QStringLiteral("48|Hourvane - Backup application log|Application log \"%LOG%\" does not exist.");
const QString kNoLogBox = QStringLiteral("48|Hourvane|Application log \"%LOG%\" does not exist.");
const QString kAskDelete = QStringLiteral("52|Hourvane|Delete application log?");
const QString kAskReset = QStringLiteral(
    "52|Hourvane|Reset application log?\r\n\r\nA backup will occour and current register will be emptied.");
// Shown only after a confirmed reset whose backup failed; an unasked reset shows only
// kNoBackupFolder.
const QString kResetIncomplete =
    QStringLiteral("48|Hourvane|Impossible to reset the applications register correctly.");

// Answers are queued in presenter.boxAnswers and handed out in order, one per question box; a case
// that asks nothing gets an empty queue.
constexpr quint32 kYes = mb::IdYes;
constexpr quint32 kNo = mb::IdNo;

// Starts with the byte order mark for the chosen order, then writes each UTF-16 code unit as two
// bytes; "a" becomes FF FE 61 00 little-endian and FE FF 00 61 big-endian.
QByteArray Utf16(const QString& strText, bool fBigEndian)
{
    QByteArray bytes = fBigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar ch : strText) {
        const char lo = char(ch.unicode() & 0xFF);
        const char hi = char(ch.unicode() >> 8);
        bytes.append(fBigEndian ? hi : lo);
        bytes.append(fBigEndian ? lo : hi);
    }
    return bytes;
}

// A '~' becomes a NUL character, since a NUL written directly would end the C string before
// fromLatin1 sees it; "ab~c" gives four characters with a NUL third.
QString WithNul(const char* pszText)
{
    return QString::fromLatin1(pszText).replace(u'~', QChar(0));
}

// Members are built in declaration order: g first so it outlives the rest, then the temporary
// folder, the paths taken from it, the model, and last db on strLog; destruction runs the other
// way, so db is gone before the folder is removed.
class MaintFixture {
public:
    // The default name is the one built into kBackupName and the box texts.
    explicit MaintFixture(const QString& strName = QStringLiteral("DBAppReg.dat"))
        : strDir(dir.path()), strLog(dir.filePath(strName)), strBackupDir(dir.filePath(QStringLiteral("BACKUP"))),
          db(strLog, &model)
    {
        // Each case starts with an empty message log, also when cases share a process.
        QFile::remove(g->objAppConfig->LogFile());
    }
    void Write(const QByteArray& bytes) { WriteBytes(strLog, bytes); }
    // The log loaded into memory and the list, and an entry of this run on top.
    void Load(const QByteArray& bytes)
    {
        Write(bytes);
        // A maximum of -1 puts every file line in the list; the added row goes to the list only,
        // so two file lines give TotApps 2 and three rows, as DeleteSequences expects.
        db.LoadDBToLogList(nullptr, -1);
        db.AddToLogList(QStringLiteral("open"), QStringLiteral("/usr/bin/tool"), QDate(2024, 3, 7), QTime(9, 0), false);
    }
    QString Expand(QString str) const
    {
        // Replaces each %LOG% by the log path and each %DIR% by the temporary folder, turning the
        // templates into the exact texts shown.
        return str.replace(QLatin1String("%LOG%"), strLog).replace(QLatin1String("%DIR%"), strDir);
    }
    QStringList Expand(const QStringList& list) const
    {
        QStringList result;
        for (const QString& str : list)
            result << Expand(str);
        return result;
    }
    QStringList Boxes() const
    {
        QStringList boxes;
        // Each recorded box takes the same "style|title|text" form the constants use, in the order
        // the boxes were shown.
        for (const auto& box : g.presenter.boxes)
            boxes << QString::number(box.crdStyle) + u'|' + box.strTitle + u'|' + box.strText;
        return boxes;
    }
    QStringList Backups() const
    {
        // Hidden files are listed too and names come sorted, so expected lists must be sorted
        // before comparing, as the content test does.
        return QDir(strBackupDir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QByteArray Backup(const QString& strName) const { return ReadBytes(strBackupDir + u'/' + strName); }

    ScopedGlobal g;
    QTemporaryDir dir;
    QString strDir;
    QString strLog;
    QString strBackupDir;
    TLogListModel model;
    TDBApps db;
};

} // namespace

namespace {
// A run of one operation: the log there or not, asked or not, the answers
// given, and what must follow.
struct SequenceCase {
    const char* szName;
    // Whether the log file exists when the operation runs.
    bool fLog;
    // Passed to the operation as its confirm flag; when true a question box comes first.
    bool fConfirm;
    // Answers queued for the question boxes, one each.
    QList<quint32> answers;
    // The return value the operation must give.
    bool fResult;
    // Boxes expected in order, still holding %LOG% and %DIR%.
    QStringList boxes;
    // Message log entries expected in order.
    QStringList entries;
};
} // namespace

TEST(DBAppsMaint, BackupSequences)
{
    const SequenceCase cases[] = {
        {"asked, yes", true, true, {kYes}, true, {kAskBackup, kBackupDone}, {kBackupOk}},
        {"asked, no", true, true, {kNo}, false, {kAskBackup}, {}},
        {"at start-up", true, false, {}, true, {}, {kBackupOk}},
        // Without a log nothing is copied, and nothing failed.
        {"at start-up, no log", false, false, {}, false, {}, {kNoLogWarning}},
        {"asked, no log", false, true, {}, false, {kNoLogBackupBox}, {kNoLogWarning}},
    };
    // Every case gets its own fixture, so a folder or backup left by one case can't affect the
    // next.
    for (const SequenceCase& c : cases) {
        MaintFixture f;
        if (c.fLog)
            f.Write(kLog);
        f.g.presenter.boxAnswers = c.answers;
        EXPECT_EQ(f.db.BackupDB(c.fConfirm), c.fResult) << c.szName;
        EXPECT_EQ(f.Boxes(), f.Expand(c.boxes)) << c.szName;
        EXPECT_EQ(MessageLogEntries(), c.entries) << c.szName;
        // On success exactly one backup exists, named for the fixed clock's minute and holding the
        // log's bytes; on refusal or failure the BACKUP folder isn't even created.
        if (c.fResult) {
            EXPECT_EQ(f.Backups(), QStringList{kBackupName}) << c.szName;
            EXPECT_EQ(f.Backup(kBackupName), kLog) << c.szName;
        } else {
            EXPECT_FALSE(QFileInfo::exists(f.strBackupDir)) << c.szName;
        }
        // A backup never alters the log it copies.
        if (c.fLog) {
            EXPECT_EQ(ReadBytes(f.strLog), kLog) << c.szName;
        }
    }
}

// A symbolic link to a file that doesn't exist counts as no log for backup, deletion and repair
// alike.
TEST(DBAppsMaint, LinkToNothingIsNoLog)
{
    MaintFixture f;
    ASSERT_TRUE(QFile::link(f.dir.filePath(QStringLiteral("gone")), f.strLog));
    EXPECT_FALSE(f.db.BackupDB(true));
    EXPECT_FALSE(f.db.DeleteDB(false));
    // Repair adds no box and no entry for a missing log; both boxes come from backup and deletion.
    f.db.ChkAndFixDB();
    EXPECT_EQ(f.Boxes(), f.Expand({kNoLogBackupBox, kNoLogBox}));
    EXPECT_EQ(MessageLogEntries(), (QStringList{kNoLogWarning, kDeleteFailed}));
    // Deletion fails without removing the dangling link itself.
    EXPECT_TRUE(QFileInfo(f.strLog).isSymLink());
}

TEST(DBAppsMaint, BackupNameCarriesTheDateAndMinute)
{
    struct Case {
        QDateTime now;
        QString strName;
    };
    // The minute is truncated, not rounded: 09:05:59 gives 0905 and 00:00:01 gives 0000.
    const Case cases[] = {
        {QDateTime(QDate(2024, 3, 7), QTime(9, 5, 59)), QStringLiteral("BACKUP DBAppReg.dat (202403070905).bak")},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 0)), QStringLiteral("BACKUP DBAppReg.dat (202412312359).bak")},
        {QDateTime(QDate(2025, 1, 2), QTime(0, 0, 1)), QStringLiteral("BACKUP DBAppReg.dat (202501020000).bak")},
    };
    for (const Case& c : cases) {
        MaintFixture f;
        f.Write(kLog);
        // The clock must be set before the backup, since the name is taken from it at copy time.
        f.g.clock.now = c.now;
        ASSERT_TRUE(f.db.BackupDB(false));
        EXPECT_EQ(f.Backups(), QStringList{c.strName});
    }
    // The log's own file name goes into the backup's.
    MaintFixture f(QStringLiteral("other.log"));
    f.Write(kLog);
    ASSERT_TRUE(f.db.BackupDB(false));
    EXPECT_EQ(f.Backups(), QStringList{"BACKUP other.log (202403070905).bak"});
}

TEST(DBAppsMaint, BackupNeverReplacesOtherContent)
{
    // The part every candidate backup of the fixed minute shares, before ".bak" or " (n).bak".
    const QString kStem = QStringLiteral("BACKUP DBAppReg.dat (202403070905)");
    struct Case {
        const char* szName;
        QList<QPair<QString, QByteArray>> existing; // name suffix after the stem, bytes
        QString strWritten;                          // suffix of the name written
    };
    // A backup holding the same bytes is reused; otherwise numbering starts at 2 and takes the
    // first free name, unless a numbered one already holds identical bytes. The longer-file case
    // shows the whole content is compared, not just its start.
    const Case cases[] = {
        {"same minute, same bytes", {{".bak", kLog}}, ".bak"},
        {"same minute, other bytes", {{".bak", "older"}}, " (2).bak"},
        {"two taken", {{".bak", "older"}, {" (2).bak", "old"}}, " (3).bak"},
        {"the numbered one holds these bytes", {{".bak", "older"}, {" (2).bak", kLog}}, " (2).bak"},
        {"a longer file with the same start", {{".bak", kLog + "more"}}, " (2).bak"},
    };
    for (const Case& c : cases) {
        MaintFixture f;
        f.Write(kLog);
        ASSERT_TRUE(QDir().mkpath(f.strBackupDir));
        QStringList names;
        for (const auto& [strSuffix, bytes] : c.existing) {
            WriteBytes(f.strBackupDir + u'/' + kStem + strSuffix, bytes);
            names << kStem + strSuffix;
        }
        f.g.presenter.boxAnswers = {kYes};
        ASSERT_TRUE(f.db.BackupDB(true)) << c.szName;
        // The expected list is the existing names plus the one written when it is new, sorted to
        // match Backups().
        if (!names.contains(kStem + c.strWritten))
            names << kStem + c.strWritten;
        names.sort();
        EXPECT_EQ(f.Backups(), names) << c.szName;
        // Every backup other than the one used keeps its old bytes.
        for (const auto& [strSuffix, bytes] : c.existing) {
            if (strSuffix != c.strWritten) {
                EXPECT_EQ(f.Backup(kStem + strSuffix), bytes) << c.szName;
            }
        }
        EXPECT_EQ(f.Backup(kStem + c.strWritten), kLog) << c.szName;
        // Two boxes: the question, then the completion text naming the file actually used.
        ASSERT_EQ(f.g.presenter.boxes.size(), 2) << c.szName;
        EXPECT_EQ(f.g.presenter.boxes[1].strText, QStringLiteral("Backup completed succesfully  (\"") +
                                                      f.strBackupDir + u'/' + kStem + c.strWritten +
                                                      QStringLiteral("\", 10.00 bytes)"))
            << c.szName;
    }
}

TEST(DBAppsMaint, BackupsOfOtherMinutesAccumulate)
{
    MaintFixture f;
    f.Write(kLog);
    ASSERT_TRUE(f.db.BackupDB(false));
    // A second backup in the same minute with unchanged bytes reuses the first file.
    ASSERT_TRUE(f.db.BackupDB(false));
    EXPECT_EQ(f.Backups(), QStringList{kBackupName});
    // One minute later and with other bytes a second file appears, and the first keeps the old
    // content.
    f.g.clock.now = f.g.clock.now.addSecs(60);
    f.Write("changed\r\n");
    ASSERT_TRUE(f.db.BackupDB(false));
    EXPECT_EQ(f.Backups(), (QStringList{kBackupName, "BACKUP DBAppReg.dat (202403070906).bak"}));
    EXPECT_EQ(f.Backup(kBackupName), kLog);
    // The reused backup is still logged as completed, so three runs give three entries.
    EXPECT_EQ(MessageLogEntries(), (QStringList{kBackupOk, kBackupOk, kBackupOk}));
}

TEST(DBAppsMaint, BackupsAndTheirFolderAreTheOwnersAlone)
{
    // Under umask 022 a plain create would give 0755 for a folder and 0644 for a file, so 0700 and
    // 0600 show the backup sets these modes itself.
    const testing_support::UmaskGuard umask(022);
    MaintFixture f;
    f.Write(kLog);
    ASSERT_EQ(ModeOf(f.strLog), "0644");
    ASSERT_TRUE(f.db.BackupDB(false));
    EXPECT_EQ(ModeOf(f.strBackupDir), "0700");
    EXPECT_EQ(ModeOf(f.strBackupDir + u'/' + kBackupName), "0600");
    // The log itself is not touched.
    EXPECT_EQ(ModeOf(f.strLog), "0644");
}

TEST(DBAppsMaint, AnOldBackupFolderAndBackupKeepTheirModes)
{
    const testing_support::UmaskGuard umask(022);
    MaintFixture f;
    f.Write(kLog);
    // The folder is made 0755 before any backup runs.
    ASSERT_TRUE(QDir().mkdir(f.strBackupDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                 QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                 QFile::ExeOther));
    // A backup of this minute with the same bytes is written again in its place.
    WriteBytes(f.strBackupDir + u'/' + kBackupName, kLog);
    ASSERT_EQ(ModeOf(f.strBackupDir + u'/' + kBackupName), "0644");
    ASSERT_TRUE(f.db.BackupDB(false));
    EXPECT_EQ(f.Backups(), QStringList{kBackupName});
    // An existing folder and a reused backup keep their modes; only a file the backup creates is
    // made 0600.
    EXPECT_EQ(ModeOf(f.strBackupDir), "0755");
    EXPECT_EQ(ModeOf(f.strBackupDir + u'/' + kBackupName), "0644");
    // A new backup in the old folder is still its owner's alone.
    f.g.clock.now = f.g.clock.now.addSecs(60);
    ASSERT_TRUE(f.db.BackupDB(false));
    EXPECT_EQ(ModeOf(f.strBackupDir + QStringLiteral("/BACKUP DBAppReg.dat (202403070906).bak")), "0600");
}

TEST(DBAppsMaint, RepairedLogKeepsItsModeAndItsBackupIsTheOwnersAlone)
{
    const testing_support::UmaskGuard umask(022);
    MaintFixture f;
    // The NUL makes the log need repair, so ChkAndFixDB backs it up before rewriting it.
    f.Write(QByteArray("a\0b\r\n", 5));
    // 0640 differs from both the umask default and the backup mode, so a rewrite that recreated
    // the file with another mode would show.
    ASSERT_TRUE(QFile::setPermissions(f.strLog, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    f.db.ChkAndFixDB();
    EXPECT_EQ(ReadBytes(f.strLog), "ab\r\n");
    EXPECT_EQ(ModeOf(f.strLog), "0640");
    EXPECT_EQ(ModeOf(f.strBackupDir), "0700");
    EXPECT_EQ(ModeOf(f.strBackupDir + u'/' + kBackupName), "0600");
}

TEST(DBAppsMaint, BackupFailuresAreShownAlsoAtStartUp)
{
    // With and without confirmation the failure is reported in a box; confirmation only adds the
    // question before it.
    for (const bool fConfirm : {false, true}) {
        // A file where the backup folder should be.
        MaintFixture f;
        f.Write(kLog);
        WriteBytes(f.strBackupDir, "in the way");
        f.g.presenter.boxAnswers = {kYes};
        EXPECT_FALSE(f.db.BackupDB(fConfirm));
        QStringList boxes{kNoBackupFolder};
        if (fConfirm)
            boxes.prepend(kAskBackup);
        EXPECT_EQ(f.Boxes(), f.Expand(boxes)) << fConfirm;
        EXPECT_EQ(MessageLogEntries(), QStringList{kBackupFailed}) << fConfirm;
        // The file blocking the folder is left as it was.
        EXPECT_EQ(ReadBytes(f.strBackupDir), "in the way");
    }
    // A backup name longer than the file system allows: the copy fails.
    const QString strLongName = QString(240, u'x');
    MaintFixture f(strLongName);
    f.Write(kLog);
    EXPECT_FALSE(f.db.BackupDB(false));
    // The text holds four spaces before the folder path and is compared verbatim.
    EXPECT_EQ(f.Boxes(), QStringList{QStringLiteral("48|") + kBackupTitle +
                                     QStringLiteral("|Impossible to copy file application log \"BACKUP ") + strLongName +
                                     QStringLiteral(" (202403070905).bak\" into folder \"    ") + f.strBackupDir +
                                     QStringLiteral("\".\r\n\r\nBackup failed. Impossible to complete backup.")});
    EXPECT_EQ(MessageLogEntries(), QStringList{kBackupFailed});
    // No partial copy remains after the failed copy.
    EXPECT_TRUE(f.Backups().isEmpty());
}

TEST(DBAppsMaint, DeleteSequences)
{
    const SequenceCase cases[] = {
        {"asked, yes", true, true, {kYes}, true, {kAskDelete}, {kDeleteOk}},
        {"asked, no", true, true, {kNo}, false, {kAskDelete}, {}},
        {"not asked", true, false, {}, true, {}, {kDeleteOk}},
        {"not asked, no log", false, false, {}, false, {kNoLogBox}, {kDeleteFailed}},
        {"asked, no log", false, true, {}, false, {kNoLogBox}, {kDeleteFailed}},
    };
    // Two lines joined by the UTF-8 encoded separator, so Load gives two lines in memory and three
    // rows with the added one.
    const QByteArray content = "a\xC2\xA4" "b\r\nc\xC2\xA4" "d\r\n";
    for (const SequenceCase& c : cases) {
        MaintFixture f;
        f.Load(content);
        // The file goes after loading, so memory and the list still hold lines while the log is
        // missing.
        if (!c.fLog)
            QFile::remove(f.strLog);
        // Clears the entries left by the load, so only those of the deletion are compared.
        QFile::remove(f.g->objAppConfig->LogFile());
        // On success the list must be emptied by one reset, never by removing rows.
        QSignalSpy resets(&f.model, &QAbstractItemModel::modelReset);
        QSignalSpy removals(&f.model, &QAbstractItemModel::rowsRemoved);
        f.g.presenter.boxAnswers = c.answers;
        EXPECT_EQ(f.db.DeleteDB(c.fConfirm), c.fResult) << c.szName;
        EXPECT_EQ(f.Boxes(), f.Expand(c.boxes)) << c.szName;
        EXPECT_EQ(MessageLogEntries(), c.entries) << c.szName;
        // The file survives only when it existed and the deletion didn't happen.
        EXPECT_EQ(QFileInfo::exists(f.strLog), c.fLog && !c.fResult) << c.szName;
        // Lines and list emptied in one change, or left alone.
        EXPECT_EQ(f.db.TotApps(), c.fResult ? 0 : 2) << c.szName;
        EXPECT_EQ(f.model.rowCount(), c.fResult ? 0 : 3) << c.szName;
        EXPECT_EQ(resets.count(), c.fResult ? 1 : 0) << c.szName;
        EXPECT_EQ(removals.count(), 0) << c.szName;
    }
}

TEST(DBAppsMaint, RefusedDeletionIsShownWhenAsked)
{
    // A file no one may delete, not even the super-user.
    const QString strUndeletable = QStringLiteral("/proc/version");
    if (!QFileInfo(strUndeletable).isFile())
        GTEST_SKIP() << "no /proc";
    // Unlike a missing log, a refused deletion shows a box only when asked; the failure entry is
    // logged either way.
    for (const bool fConfirm : {false, true}) {
        MaintFixture f;
        // A second TDBApps on the undeletable file, sharing the fixture's model.
        TDBApps db(strUndeletable, &f.model);
        f.g.presenter.boxAnswers = {kYes};
        EXPECT_FALSE(db.DeleteDB(fConfirm));
        QStringList boxes;
        if (fConfirm)
            boxes = {kAskDelete, QStringLiteral("48|Hourvane|Impossible to delete application log.")};
        EXPECT_EQ(f.Boxes(), boxes);
        EXPECT_EQ(MessageLogEntries(), QStringList{kDeleteFailed});
        EXPECT_TRUE(QFileInfo::exists(strUndeletable));
    }
}

TEST(DBAppsMaint, ResetSequences)
{
    struct Case {
        const char* szName;
        bool fLog;
        bool fFolderBlocked; // a file where the backup folder should be
        bool fConfirm;
        QList<quint32> answers;
        bool fResult;
        QStringList boxes;
        QStringList entries;
    };
    // A reset is a backup followed by a deletion, each logging its entry before the reset's own;
    // with a missing log no backup entry appears, only kResetFailed.
    const Case cases[] = {
        {"asked, yes", true, false, true, {kYes}, true, {kAskReset}, {kBackupOk, kDeleteOk, kResetOk}},
        {"asked, no", true, false, true, {kNo}, false, {kAskReset}, {}},
        {"not asked", true, false, false, {}, true, {}, {kBackupOk, kDeleteOk, kResetOk}},
        {"no log", false, false, false, {}, false, {kNoLogBox}, {kResetFailed}},
        {"asked, no log", false, false, true, {}, false, {kNoLogBox}, {kResetFailed}},
        {"backup fails, asked", true, true, true, {kYes}, false, {kAskReset, kNoBackupFolder, kResetIncomplete},
         {kBackupFailed, kResetFailed}},
        {"backup fails, not asked", true, true, false, {}, false, {kNoBackupFolder}, {kBackupFailed, kResetFailed}},
    };
    for (const Case& c : cases) {
        MaintFixture f;
        // Loading kLog gives one line in memory and two rows, the counts a failed reset must
        // leave.
        f.Load(kLog);
        if (!c.fLog)
            QFile::remove(f.strLog);
        if (c.fFolderBlocked)
            WriteBytes(f.strBackupDir, "in the way");
        QFile::remove(f.g->objAppConfig->LogFile());
        f.g.presenter.boxAnswers = c.answers;
        EXPECT_EQ(f.db.ResetDB(c.fConfirm), c.fResult) << c.szName;
        EXPECT_EQ(f.Boxes(), f.Expand(c.boxes)) << c.szName;
        EXPECT_EQ(MessageLogEntries(), c.entries) << c.szName;
        if (c.fResult) {
            EXPECT_FALSE(QFileInfo::exists(f.strLog)) << c.szName;
            EXPECT_EQ(f.Backup(kBackupName), kLog) << c.szName;
            EXPECT_EQ(f.db.TotApps(), 0) << c.szName;
            EXPECT_EQ(f.model.rowCount(), 0) << c.szName;
        } else {
            // Nothing deleted.
            if (c.fLog) {
                EXPECT_EQ(ReadBytes(f.strLog), kLog) << c.szName;
            }
            EXPECT_EQ(f.db.TotApps(), 1) << c.szName;
            EXPECT_EQ(f.model.rowCount(), 2) << c.szName;
            // With the folder blocked BACKUP is a plain file, so listing it as a folder also
            // yields nothing.
            EXPECT_TRUE(f.Backups().isEmpty()) << c.szName;
        }
    }
}

TEST(DBAppsMaint, RepairRemovesNulsInEveryEncoding)
{
    struct Case {
        const char* szName;
        QByteArray before;
        QByteArray after;
    };
    // Each case loses its NULs, has every lone CR or LF turned into CR LF and a break added at the
    // end; a byte order mark stays. In the first case two NULs go and one CR LF is added, so both
    // sizes are 20 bytes.
    const Case cases[] = {
        {"narrow, Windows code page", QByteArray("caf\xE9\0\xA4x\r\nl\0ine\r\nlast", 20),
         "caf\xE9\xA4x\r\nline\r\nlast\r\n"},
        {"narrow, mixed breaks", QByteArray("a\0\nb\rc\r\n\0", 9), "a\r\nb\r\nc\r\n"},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + QByteArray("caf\xC3\xA9\0\xC2\xA4x\r\n", 11),
         "\xEF\xBB\xBF" "caf\xC3\xA9\xC2\xA4x\r\n"},
        {"UTF-16 LE", Utf16(WithNul("ab~c\n~\r\nd") + QChar(0x0100), false), Utf16(QStringLiteral("abc\r\n\r\nd\u0100\r\n"), false)},
        {"UTF-16 BE", Utf16(WithNul("ab~c\n~\r\nd") + QChar(0x0100), true), Utf16(QStringLiteral("abc\r\n\r\nd\u0100\r\n"), true)},
    };
    for (const Case& c : cases) {
        MaintFixture f;
        f.Load(c.before);
        // Clears the load's entries; the repair's three follow: the check with the old size, the
        // backup, and the repair with the new size.
        QFile::remove(f.g->objAppConfig->LogFile());
        const qint64 intLinesBefore = f.db.TotApps();
        const int intRowsBefore = f.model.rowCount();
        f.db.ChkAndFixDB();
        EXPECT_EQ(ReadBytes(f.strLog), c.after) << c.szName;
        EXPECT_EQ(f.Backups(), QStringList{kBackupName}) << c.szName;
        // The backup holds the bytes from before the repair.
        EXPECT_EQ(f.Backup(kBackupName), c.before) << c.szName;
        EXPECT_EQ(MessageLogEntries(),
                  (QStringList{QStringLiteral("[>] Check DB integrity -->  %1.00 bytes").arg(c.before.size()),
                               kBackupOk,
                               QStringLiteral("[***FIXED***] Found DB integrity corruption - DB integrity fixed -->  "
                                              "%1.00 bytes")
                                   .arg(c.after.size())}))
            << c.szName;
        EXPECT_TRUE(f.g.presenter.boxes.isEmpty()) << c.szName;
        // The lines in memory and the list wait for the next load.
        EXPECT_EQ(f.db.TotApps(), intLinesBefore) << c.szName;
        EXPECT_EQ(f.model.rowCount(), intRowsBefore) << c.szName;
    }
}

TEST(DBAppsMaint, CleanLogIsNeverWritten)
{
    struct Case {
        const char* szName;
        QByteArray bytes;
    };
    // A log without NUL is left alone, even with lone breaks or no break at the end; in UTF-16 the
    // zero halves of 'a' and U+0100 are no NUL.
    const Case cases[] = {
        {"narrow", "caf\xE9\xA4x\r\nno break at the end"},
        {"UTF-8 with mark, lone breaks", "\xEF\xBB\xBF" "a\nb\rc"},
        // Zero bytes that are only halves of characters.
        {"UTF-16 LE", Utf16(QStringLiteral("a\r\n\u0100\r\n"), false)},
        {"UTF-16 BE", Utf16(QStringLiteral("a\r\n\u0100\r\n"), true)},
        {"UTF-16 LE ending in a zero half unit", Utf16(QStringLiteral("a"), false) + QByteArray(1, '\0')},
        {"empty", ""},
    };
    // An old time set on the file, so any rewrite would move its modification time.
    const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5));
    for (const Case& c : cases) {
        MaintFixture f;
        f.Write(c.bytes);
        {
            QFile file(f.strLog);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        // Read after setFileTime, which itself changes the metadata time; a rewrite or a mode
        // change would change it again.
        const auto inode = QFileInfo(f.strLog).fileTime(QFileDevice::FileMetadataChangeTime);
        f.db.ChkAndFixDB();
        EXPECT_EQ(ReadBytes(f.strLog), c.bytes) << c.szName;
        EXPECT_EQ(QFileInfo(f.strLog).lastModified(), old) << c.szName;
        EXPECT_EQ(QFileInfo(f.strLog).fileTime(QFileDevice::FileMetadataChangeTime), inode) << c.szName;
        EXPECT_FALSE(QFileInfo::exists(f.strBackupDir)) << c.szName;
        EXPECT_EQ(MessageLogEntries(),
                  QStringList{QStringLiteral("[>] Check DB integrity -->  %1.00 bytes").arg(c.bytes.size())})
            << c.szName;
        EXPECT_TRUE(f.g.presenter.boxes.isEmpty()) << c.szName;
    }
    // A missing log gives no entry and no box, and is not created.
    MaintFixture missing;
    missing.db.ChkAndFixDB();
    EXPECT_FALSE(QFileInfo::exists(missing.strLog));
    EXPECT_TRUE(MessageLogEntries().isEmpty());
    EXPECT_TRUE(missing.g.presenter.boxes.isEmpty());
}

TEST(DBAppsMaint, RepairFailureIsReported)
{
    // Holds NULs, and neither its folder nor the file can be written.
    const QString strLog = QStringLiteral("/proc/self/cmdline");
    if (!QFileInfo(strLog).isFile())
        GTEST_SKIP() << "no /proc";
    MaintFixture f;
    TDBApps db(strLog, &f.model);
    // Repair first tries its backup, which fails since /proc/self/BACKUP can't be made, then fails
    // on the log itself; both get a box.
    db.ChkAndFixDB();
    ASSERT_EQ(f.g.presenter.boxes.size(), 2);
    EXPECT_EQ(f.Boxes().at(0), QStringLiteral("48|Hourvane - Backup application log|Impossible to create folder "
                                              "\"/proc/self/BACKUP\".\r\n\r\nBackup failed. Impossible to complete "
                                              "backup."));
    // The second box has its own style, 16, and the error text follows the fixed start.
    EXPECT_EQ(f.g.presenter.boxes[1].crdStyle, 16u);
    EXPECT_TRUE(f.g.presenter.boxes[1].strText.startsWith(
        QStringLiteral("Following error has occured checking integrity of DB /proc/self/cmdline:\r\n")))
        << f.g.presenter.boxes[1].strText;
    const QStringList entries = MessageLogEntries();
    ASSERT_EQ(entries.size(), 3);
    // The check entry reads 0.00 bytes, the size this file reports.
    EXPECT_EQ(entries[0], QStringLiteral("[>] Check DB integrity -->  0.00 bytes"));
    EXPECT_EQ(entries[1], kBackupFailed);
    EXPECT_TRUE(entries[2].startsWith(
        QStringLiteral("[!!!] Critical error [!!!] --> checking integrity of DB /proc/self/cmdline: ")));
}

// The outcome must not depend on where blocks split the input: a CR LF, a CR NUL LF or a UTF-16
// unit may fall across a boundary at block sizes 1 to 7.
TEST(DBAppsMaint, RepairByBlocksOfAnySize)
{
    struct Case {
        const char* szName;
        QByteArray before;
        QByteArray after;
        bool fNul;
    };
    // In "a\r\0\nb\0" the NUL goes first, so CR and LF join into one break and a break is added
    // after b. FF 41 starts like the UTF-16 mark but isn't one, so those bytes stay narrow. A file
    // holding only the mark gets no break, like an empty one. FF FE 61 00 00 00 58 is 'a', a NUL
    // unit and a lone byte; both the NUL unit and the lone byte are dropped.
    const Case cases[] = {
        {"CR LF", "ab\r\ncd\r\n", "ab\r\ncd\r\n", false},
        {"NUL between CR and LF", QByteArray("a\r\0\nb\0", 6), "a\r\nb\r\n", true},
        {"lone CR, then CR LF", "a\r\rb\r\n", "a\r\n\r\nb\r\n", false},
        {"LF then CR", "a\n\rb", "a\r\n\r\nb\r\n", false},
        {"lone LFs", "a\n\nb\n", "a\r\n\r\nb\r\n", false},
        {"NULs only", QByteArray("\0\0\0", 3), "", true},
        {"NULs after the last break", QByteArray("a\r\n\0\0", 5), "a\r\n", true},
        {"a line of NULs", QByteArray("a\r\n\0\0\r\nb", 8), "a\r\n\r\nb\r\n", true},
        {"empty", "", "", false},
        {"no mark, first bytes alike", QByteArray("\xFF\x41\0\r\n", 5), "\xFF\x41\r\n", true},
        {"UTF-8 mark", QByteArray("\xEF\xBB\xBFx\0\ry", 7), "\xEF\xBB\xBFx\r\ny\r\n", true},
        {"UTF-8 mark only", "\xEF\xBB\xBF", "\xEF\xBB\xBF", false},
        {"UTF-16 LE", Utf16(WithNul("a\r~\nb~\r"), false), Utf16(QStringLiteral("a\r\nb\r\n"), false), true},
        {"UTF-16 BE", Utf16(WithNul("a\r~\nb~\n\n"), true), Utf16(QStringLiteral("a\r\nb\r\n\r\n"), true), true},
        {"UTF-16 LE, zero bytes but no NUL", Utf16(QStringLiteral("a\u0100\n"), false),
         Utf16(QStringLiteral("a\u0100\r\n"), false), false},
        // A NUL unit, then half a unit.
        {"UTF-16 LE, half a unit at the end", QByteArray("\xFF\xFE" "a\0\0\0X", 7), Utf16(QStringLiteral("a\r\n"), false),
         true},
    };
    ScopedGlobal g;
    for (const Case& c : cases) {
        for (const qint64 intBlock :
             {qint64(1), qint64(2), qint64(3), qint64(4), qint64(5), qint64(7), dbrepair::kBlockBytes}) {
            QBuffer in;
            in.setData(c.before);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            QBuffer out;
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            dbrepair::CopyWithoutNul(in, out, intBlock);
            EXPECT_EQ(out.data(), c.after) << c.szName << ", block " << intBlock;
            // HasNul reads again from the start, with the same block size.
            ASSERT_TRUE(in.seek(0));
            EXPECT_EQ(dbrepair::HasNul(in, intBlock), c.fNul) << c.szName << ", block " << intBlock;
        }
    }
}

TEST(DBAppsMaint, NulSearchAndRepairLetEventsRunOncePerBlock)
{
    ScopedGlobal g;
    QByteArray text;
    // 1000 lines of 14 bytes plus one NUL: 14001 bytes.
    for (int i = 0; i < 1000; ++i)
        text += "a short line\r\n";
    text += '\0';
    for (const bool fRepair : {false, true}) {
        for (const qint64 intBlock : {qint64(1000), dbrepair::kBlockBytes}) {
            QBuffer in;
            in.setData(text);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            QBuffer out;
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            // Only the rise in intPumped across one call is checked.
            const int intBefore = g.intPumped;
            if (fRepair)
                dbrepair::CopyWithoutNul(in, out, intBlock);
            else
                EXPECT_TRUE(dbrepair::HasNul(in, intBlock));
            // For a 1000-byte block (14001 − 3 + 999) / 1000 gives 14, so 13 to 15 are accepted.
            const int intBlocks = int((text.size() - 3 + intBlock - 1) / intBlock);
            EXPECT_GE(g.intPumped - intBefore, intBlocks - 1) << fRepair << intBlock;
            EXPECT_LE(g.intPumped - intBefore, intBlocks + 1) << fRepair << intBlock;
        }
    }
}
