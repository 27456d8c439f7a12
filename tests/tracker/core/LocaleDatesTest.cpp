// Locales whose short date holds direction marks, literal text or a blank
// before the year: the log's dates read back, the backup's stamp and the
// statistics follow.
#include "ScopedGlobal.h"

#include "untConfig.h"
#include "untDBApps.h"
#include "untLogModel.h"
#include "untStatistics.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using testing_support::MessageLogEntries;
using testing_support::ReadBytes;
using testing_support::ScopedGlobal;

namespace {

const QDate kToday(2024, 3, 7);

struct LocaleCase {
    const char* szLocale;
    const char* szDate; // 7 March 2024 as the locale writes it
    const char* szTime; // 09:05:30
};

void PrintTo(const LocaleCase& c, std::ostream* os)
{
    *os << c.szLocale;
}

class LocaleDates : public ::testing::TestWithParam<LocaleCase> {};

} // namespace

TEST_P(LocaleDates, LogBackupAndStatisticsReadTheLocalesOwnDates)
{
    const LocaleCase& c = GetParam();
    ScopedGlobal g;
    QFile::remove(g->objAppConfig->LogFile());
    const QLocale locale(QString::fromLatin1(c.szLocale));
    ASSERT_EQ(locale.name(), QString::fromLatin1(c.szLocale));
    g->SetFormats(platform::LocaleFormats::FromLocale(locale, kToday.year()));
    g.clock.now = QDateTime(kToday, QTime(9, 5, 30));
    QTemporaryDir dir;
    const QString strLog = dir.filePath(QStringLiteral("DBAppReg.dat"));

    // Written as monitoring writes a finished entry.
    {
        TLogListModel model;
        TDBApps db(strLog, &model);
        const QModelIndex row =
            db.AddToLogList(QStringLiteral("Cap"), QStringLiteral("/usr/bin/tool"), kToday, QTime(9, 5, 30), false);
        ASSERT_TRUE(db.SaveApp(db.MakeStringFromLVItem(row, QStringLiteral("\u00a4"))));
    }
    const QByteArray sep = "\xC2\xA4";
    EXPECT_EQ(ReadBytes(strLog), QByteArray("tool") + sep + "/usr/bin" + sep + "Cap" + sep + c.szDate + sep +
                                     c.szTime + sep + " " + sep + " \r\n");

    // Loaded at the next start: the row is not marked as repaired.
    TLogListModel model;
    TDBApps db(strLog, &model);
    db.LoadDBToLogList(nullptr, 3000);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("Cap"));
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QString::fromUtf8(c.szDate));
    EXPECT_EQ(MessageLogEntries(), QStringList());

    // The backup at start: a stamp of date and minute, and no error box.
    EXPECT_TRUE(db.BackupDB(false));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("BACKUP"))).entryList(QDir::Files),
              QStringList{QStringLiteral("BACKUP DBAppReg.dat (202403070905).bak")});
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
    EXPECT_EQ(MessageLogEntries(), QStringList{QStringLiteral("Application log backup completed succesfully")});

    // Today's statistics count the line.
    TDynArrStrAppData recs;
    ASSERT_EQ(db.LoadArrFromDB(recs, true, false, false, false, false, false), 0);
    EXPECT_EQ(recs[0].Date, kToday);
    EXPECT_FALSE(recs[0].Checked);
    const stats::TStatsResult result = stats::GroupRecords(recs, kToday);
    QStringList slNames;
    for (const stats::TStatsRow& statsRow : result.Rows)
        slNames << statsRow.Name;
    EXPECT_EQ(slNames, QStringList{QStringLiteral("tool")});
    EXPECT_EQ(result.Days, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, LocaleDates,
                         ::testing::Values(LocaleCase{"ar_EG", "7\u200F/3\u200F/2024", "9:05:30 \u0635"},
                                           LocaleCase{"bg_BG", "7.03.2024 \u0433.", "9:05:30 \u0447."},
                                           LocaleCase{"kkj_CM", "07/03 2024", "09:05:30"}));
