// The statistics of a period over a log of a million lines, as the window
// runs them (the period's records made from the lines in memory, then grouped
// by program), beside SQLite grouping the same records from a table.
//
// What differs: our run parses the text lines of the period every time;
// SQLite groups rows parsed once before, so its load is a case of its own.
// Every SQLite case checks, off the clock, that it gives the programs and the
// seconds the statistics give, and fails when it does not.
#include "BenchSupport.h"
#include "LogGenerator.h"

#include "ScopedGlobal.h"

#include "untDBApps.h"
#include "untLogLines.h"
#include "untLogModel.h"
#include "untStatistics.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QHash>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using benchsupport::kMB;
using benchsupport::PeakMeter;
using stats::TPeriod;

namespace {

using SteadyClock = std::chrono::steady_clock;

double Seconds(SteadyClock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct TPeriodCase {
    TPeriod period;
    const char* pszName;
};
constexpr TPeriodCase kPeriods[] = {{TPeriod::Today, "Today"}, {TPeriod::Yesterday, "Yesterday"},
                                    {TPeriod::Week, "Week"},   {TPeriod::Month, "Month"},
                                    {TPeriod::Year, "Year"},   {TPeriod::All, "All"}};

qint32 LoadPeriod(TDBApps& db, TPeriod period, TDynArrStrAppData& dynApps)
{
    return db.LoadArrFromDB(dynApps, period == TPeriod::Today, period == TPeriod::Yesterday,
                            period == TPeriod::Week, period == TPeriod::Month, period == TPeriod::Year,
                            period == TPeriod::All);
}

// The window's step without its widgets: the pump every 100 records, no cancel.
bool PumpStep(qsizetype)
{
    objGlobal->ProcessMessages();
    return true;
}

// The days of a period as julian days, for the table's query. The date test
// takes the distance to today without sign, so week, month and year reach as
// far ahead; "yesterday" would also take tomorrow, which the synthetic log
// never holds (the check of the sums would show it if it did).
std::pair<qint64, qint64> DayRange(TPeriod period, const QDate& datToday)
{
    const qint64 t = datToday.toJulianDay();
    switch (period) {
    case TPeriod::Today:
        return {t, t};
    case TPeriod::Yesterday:
        return {t - 1, t - 1};
    case TPeriod::Week:
        return {t - 7, t + 7};
    case TPeriod::Month:
        return {t - 30, t + 30};
    case TPeriod::Year:
        return {t - 365, t + 365};
    case TPeriod::All:
        break;
    }
    return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
}

// A period's seconds by program key, the largest first.
struct TKeySums {
    std::vector<std::pair<QString, qint64>> rows;
    qint64 total = 0;
    qint64 counted = -1; // the records that took part; -1 when not known
};

// What both sides must agree on: the same keys with the same seconds, the
// same total and the same number of counted records; SQLite's rows in its
// order. Nothing when they agree.
const char* Difference(const TKeySums& ours, const TKeySums& theirs)
{
    for (size_t i = 1; i < theirs.rows.size(); ++i) {
        if (theirs.rows[i - 1].second < theirs.rows[i].second)
            return "SQLite's rows are not ordered by seconds";
    }
    if (ours.total != theirs.total)
        return "SQLite's total differs from the statistics' total";
    if (ours.counted != theirs.counted)
        return "SQLite counts other records than the statistics";
    auto a = ours.rows;
    auto b = theirs.rows;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b) {
        const auto [itA, itB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        std::fprintf(stderr, "first difference: ours %s %lld, SQLite's %s %lld\n",
                     itA != a.end() ? qPrintable(itA->first) : "(none)", itA != a.end() ? itA->second : 0LL,
                     itB != b.end() ? qPrintable(itB->first) : "(none)", itB != b.end() ? itB->second : 0LL);
        return "SQLite's rows differ from the statistics' rows";
    }
    return nullptr;
}

// One row of the table: what the statistics take from a counted line.
struct TTableRow {
    const QByteArray* pKey = nullptr; // UTF-8, owned by the maker
    qint64 day = 0;
    qint64 secs = 0;
};

// The table's row of a line, by the rules of the statistics' record: no row
// for a line of fewer than seven fields, without a program or with
// "[not found]", or whose date or seconds do not parse. The texts that repeat
// from line to line are turned into keys and days once.
class TTableRowMaker {
public:
    bool Make(QByteArrayView line, TTableRow& row)
    {
        constexpr qsizetype kSepSize = 2; // "¤" in UTF-8
        qsizetype vetStart[7];
        int intFields = 1;
        vetStart[0] = 0;
        for (qsizetype at = 0; intFields < 7;) {
            at = logtext::FindFieldSeparator(line, at);
            if (at < 0)
                return false;
            at += kSepSize;
            vetStart[intFields++] = at;
        }
        const auto field = [&](int i) { return line.sliced(vetStart[i], vetStart[i + 1] - kSepSize - vetStart[i]); };
        const std::optional<QByteArray>& key = KeyOf(field(0));
        const std::optional<qint64>& day = DayOf(field(3));
        const std::optional<qint64> secs = logtext::ParseSeconds(field(5));
        if (!key || !day || !secs)
            return false;
        row.pKey = &*key;
        row.day = *day;
        row.secs = *secs;
        return true;
    }

private:
    template <typename T, typename MakeFn>
    static const T& Cached(QHash<QByteArray, T>& cache, QByteArrayView bytes, MakeFn make)
    {
        auto it = cache.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
        if (it == cache.cend())
            it = cache.insert(bytes.toByteArray(), make(QString::fromUtf8(bytes)));
        return *it;
    }

    const std::optional<QByteArray>& KeyOf(QByteArrayView bytes)
    {
        return Cached(m_keys, bytes, [](const QString& strField) -> std::optional<QByteArray> {
            const QString strExe = txt::Trim(strField);
            if (strExe.isEmpty() || strExe == QLatin1String("[not found]"))
                return std::nullopt;
            return stats::ProgramKey(strExe).toUtf8();
        });
    }

    const std::optional<qint64>& DayOf(QByteArrayView bytes)
    {
        return Cached(m_days, bytes, [](const QString& strField) -> std::optional<qint64> {
            try {
                if (const std::optional<QDate> date = objGlobal->Formats().ParseDate(strField))
                    return date->toJulianDay();
            } catch (const std::exception&) {
            }
            return std::nullopt;
        });
    }

    QHash<QByteArray, std::optional<QByteArray>> m_keys;
    QHash<QByteArray, std::optional<qint64>> m_days;
};

struct DbClose {
    void operator()(sqlite3* p) const { sqlite3_close(p); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* p) const { sqlite3_finalize(p); }
};
using TStmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// The counted lines of the log in an in-memory SQLite table log(key, day, secs).
class TSqliteLog {
public:
    // Nothing, and SQLite's error in strError, when a step fails; the index's
    // share of the time in *pIndexSecs.
    static std::unique_ptr<TSqliteLog> Build(const TLogLines& lines, bool fIndexed, std::string& strError,
                                             double* pIndexSecs = nullptr)
    {
        auto pLog = std::unique_ptr<TSqliteLog>(new TSqliteLog);
        sqlite3* pRaw = nullptr;
        const int rcOpen = sqlite3_open(":memory:", &pRaw);
        pLog->m_pDb.reset(pRaw);
        if (rcOpen != SQLITE_OK || !pLog->Exec("CREATE TABLE log(key TEXT NOT NULL, day INTEGER NOT NULL, "
                                               "secs INTEGER NOT NULL)"))
            return pLog->Failed(strError);
        TStmt pInsert = pLog->Prepare("INSERT INTO log(key, day, secs) VALUES(?1, ?2, ?3)");
        if (!pInsert || !pLog->Exec("BEGIN"))
            return pLog->Failed(strError);
        TTableRowMaker maker;
        TTableRow row;
        for (qsizetype i = 0; i < lines.Count(); ++i) {
            if (!maker.Make(lines.Bytes(i), row))
                continue;
            sqlite3_stmt* p = pInsert.get();
            // The key stays in the maker for the whole load.
            sqlite3_bind_text(p, 1, row.pKey->constData(), int(row.pKey->size()), SQLITE_STATIC);
            sqlite3_bind_int64(p, 2, row.day);
            sqlite3_bind_int64(p, 3, row.secs);
            if (sqlite3_step(p) != SQLITE_DONE)
                return pLog->Failed(strError);
            sqlite3_reset(p);
            ++pLog->m_rows;
        }
        pInsert.reset();
        if (!pLog->Exec("COMMIT"))
            return pLog->Failed(strError);
        const auto indexStart = SteadyClock::now();
        if (fIndexed && !pLog->Exec("CREATE INDEX log_day ON log(day)"))
            return pLog->Failed(strError);
        if (pIndexSecs)
            *pIndexSecs = Seconds(SteadyClock::now() - indexStart);
        pLog->m_pGroup = pLog->Prepare("SELECT key, SUM(secs) FROM log WHERE day BETWEEN ?1 AND ?2 "
                                       "GROUP BY key ORDER BY 2 DESC");
        if (!pLog->m_pGroup)
            return pLog->Failed(strError);
        return pLog;
    }

    qint64 Rows() const { return m_rows; }

    // The seconds of the period's programs, the largest first; nothing when SQLite fails.
    std::optional<TKeySums> Group(qint64 from, qint64 to)
    {
        sqlite3_stmt* p = m_pGroup.get();
        sqlite3_reset(p);
        sqlite3_bind_int64(p, 1, from);
        sqlite3_bind_int64(p, 2, to);
        TKeySums sums;
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(p)) == SQLITE_ROW) {
            const auto* pKey = reinterpret_cast<const char*>(sqlite3_column_text(p, 0));
            const qint64 secs = sqlite3_column_int64(p, 1);
            sums.rows.emplace_back(QString::fromUtf8(pKey, sqlite3_column_bytes(p, 0)), secs);
            sums.total += secs;
        }
        if (rc != SQLITE_DONE)
            return std::nullopt;
        return sums;
    }

    // The rows of a period, for the check; -1 when SQLite fails.
    qint64 CountRows(qint64 from, qint64 to)
    {
        TStmt pCount = Prepare("SELECT COUNT(*) FROM log WHERE day BETWEEN ?1 AND ?2");
        if (!pCount)
            return -1;
        sqlite3_bind_int64(pCount.get(), 1, from);
        sqlite3_bind_int64(pCount.get(), 2, to);
        return sqlite3_step(pCount.get()) == SQLITE_ROW ? sqlite3_column_int64(pCount.get(), 0) : -1;
    }

    // Whether SQLite's plan for the grouping reads the index on day.
    bool PlanUsesDayIndex()
    {
        TStmt pPlan = Prepare("EXPLAIN QUERY PLAN SELECT key, SUM(secs) FROM log WHERE day BETWEEN ?1 AND ?2 "
                              "GROUP BY key ORDER BY 2 DESC");
        bool fIndex = false;
        while (pPlan && sqlite3_step(pPlan.get()) == SQLITE_ROW) {
            const auto* pszDetail = reinterpret_cast<const char*>(sqlite3_column_text(pPlan.get(), 3));
            fIndex |= pszDetail && std::string(pszDetail).find("log_day") != std::string::npos;
        }
        return fIndex;
    }

private:
    TSqliteLog() = default;

    bool Exec(const char* pszSql) { return sqlite3_exec(m_pDb.get(), pszSql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    TStmt Prepare(const char* pszSql)
    {
        sqlite3_stmt* p = nullptr;
        sqlite3_prepare_v2(m_pDb.get(), pszSql, -1, &p, nullptr);
        return TStmt(p);
    }

    std::unique_ptr<TSqliteLog> Failed(std::string& strError)
    {
        strError = m_pDb ? sqlite3_errmsg(m_pDb.get()) : "SQLite could not open a database";
        return nullptr;
    }

    std::unique_ptr<sqlite3, DbClose> m_pDb;
    TStmt m_pGroup;
    qint64 m_rows = 0;
};

// A store and the list it fills, the list first: the store points at it.
struct LoadedStore {
    explicit LoadedStore(const QString& strPath) : db(strPath, &model) {}
    TLogListModel model;
    TDBApps db;
};

// What the cases share, made on first use, off the clock; main frees it
// while the global object still lives.
class TShared {
public:
    // The store with the whole log in its lines; nothing when the log could
    // not be written or did not load whole.
    TDBApps* Store()
    {
        if (!m_fStoreTried) {
            m_fStoreTried = true;
            const auto& log = benchgen::SharedLogFile::Get();
            if (log.Path().isEmpty())
                return nullptr;
            auto pStore = std::make_unique<LoadedStore>(log.Path());
            // As at start-up: the list shows the last rows, the lines are the whole file.
            pStore->db.LoadDBToLogList(nullptr, 3000);
            if (pStore->db.TotApps() == log.Stats().lines)
                m_pStore = std::move(pStore);
        }
        return m_pStore ? &m_pStore->db : nullptr;
    }

    TSqliteLog* Sqlite(bool fIndexed, std::string& strError)
    {
        std::unique_ptr<TSqliteLog>& pLog = m_pSqlite[fIndexed ? 1 : 0];
        if (!pLog) {
            TDBApps* pDb = Store();
            if (!pDb) {
                strError = "the log could not be loaded";
                return nullptr;
            }
            pLog = TSqliteLog::Build(*pDb->Lines(), fIndexed, strError);
        }
        return pLog.get();
    }

    // What the statistics give for a period; nothing without the store.
    const TKeySums* Expected(TPeriod period)
    {
        auto it = m_expected.find(period);
        if (it == m_expected.end()) {
            TDBApps* pDb = Store();
            if (!pDb)
                return nullptr;
            TDynArrStrAppData dynApps;
            LoadPeriod(*pDb, period, dynApps);
            TKeySums sums;
            sums.counted = qint64(std::count_if(dynApps.begin(), dynApps.end(),
                                                [](const TRecAppData& rec) { return !rec.Checked; }));
            const stats::TStatsResult result = stats::GroupRecords(dynApps, objGlobal->Clock().Now().date());
            for (const stats::TStatsRow& row : result.Rows)
                sums.rows.emplace_back(txt::AsciiUpper(row.Name), row.Seconds);
            sums.total = result.Total;
            it = m_expected.emplace(period, std::move(sums)).first;
        }
        return &it->second;
    }

    void Release()
    {
        m_pSqlite[0].reset();
        m_pSqlite[1].reset();
        m_pStore.reset();
        m_expected.clear();
    }

private:
    std::unique_ptr<LoadedStore> m_pStore;
    bool m_fStoreTried = false;
    std::unique_ptr<TSqliteLog> m_pSqlite[2];
    std::map<TPeriod, TKeySums> m_expected;
};

TShared& Shared()
{
    static TShared shared;
    return shared;
}

// The statistics core of the window for one period: the period's records
// from the lines in memory, grouped, and the records freed, as the window
// does before it stops its clock. The memory peak is the first run's.
void BM_Statistics(benchmark::State& state, TPeriod period)
{
    TDBApps* pDb = Shared().Store();
    if (!pDb) {
        state.SkipWithError("the log could not be loaded");
        return;
    }
    const QDate datToday = objGlobal->Clock().Now().date();
    const stats::TStepFn step = PumpStep;
    double loadSecs = 0;
    double groupSecs = 0;
    double freeSecs = 0;
    qint64 records = 0;
    qint64 rows = 0;
    qint64 peak = -1;
    for (auto _ : state) {
        const bool fFirst = peak < 0;
        PeakMeter meter;
        if (fFirst)
            meter.Start();
        const auto t0 = SteadyClock::now();
        TDynArrStrAppData dynApps;
        LoadPeriod(*pDb, period, dynApps);
        const auto t1 = SteadyClock::now();
        const stats::TStatsResult result = stats::GroupRecords(dynApps, datToday, step);
        const auto t2 = SteadyClock::now();
        if (fFirst)
            peak = std::max<qint64>(meter.Growth(), 0);
        records = qint64(dynApps.size());
        rows = qint64(result.Rows.size());
        const auto t3 = SteadyClock::now();
        dynApps = {};
        const auto t4 = SteadyClock::now();
        loadSecs += Seconds(t1 - t0);
        groupSecs += Seconds(t2 - t1);
        freeSecs += Seconds(t4 - t3);
        state.SetIterationTime(Seconds(t2 - t0) + Seconds(t4 - t3));
        if (records == 0) {
            state.SkipWithError("the period has no records");
            return;
        }
    }
    const double n = double(state.iterations());
    const qint64 storeBytes = pDb->Lines()->CapacityBytes();
    state.counters["records"] = double(records);
    state.counters["rows"] = double(rows);
    state.counters["ms"] = (loadSecs + groupSecs + freeSecs) * 1000.0 / n;
    state.counters["load_ms"] = loadSecs * 1000.0 / n;
    state.counters["group_ms"] = groupSecs * 1000.0 / n;
    state.counters["free_ms"] = freeSecs * 1000.0 / n;
    state.counters["peak_MB"] = double(peak) / kMB;
    state.counters["store_MB"] = double(storeBytes) / kMB;
    state.counters["peak_per_store"] = double(peak) / double(storeBytes);
    state.SetItemsProcessed(qint64(state.iterations()) * records);
}

// SQLite's load: the counted lines of the store parsed and inserted with one
// prepared statement inside one transaction, then the index on day if asked.
void BM_SqliteLoad(benchmark::State& state, bool fIndexed)
{
    TDBApps* pDb = Shared().Store();
    if (!pDb) {
        state.SkipWithError("the log could not be loaded");
        return;
    }
    double totalSecs = 0;
    double indexSecs = 0;
    qint64 rows = 0;
    qint64 sqliteBytes = 0;
    for (auto _ : state) {
        const qint64 before = sqlite3_memory_used();
        std::string strError;
        double thisIndexSecs = 0;
        const auto t0 = SteadyClock::now();
        auto pLog = TSqliteLog::Build(*pDb->Lines(), fIndexed, strError, &thisIndexSecs);
        const double secs = Seconds(SteadyClock::now() - t0);
        if (!pLog) {
            std::fprintf(stderr, "SQLite: %s\n", strError.c_str());
            state.SkipWithError("SQLite could not load the lines");
            return;
        }
        state.SetIterationTime(secs);
        totalSecs += secs;
        indexSecs += thisIndexSecs;
        rows = pLog->Rows();
        sqliteBytes = sqlite3_memory_used() - before;
    }
    // The lines parsed alone, once and off the clock: the share of the load
    // that is ours, not SQLite's.
    const auto parseStart = SteadyClock::now();
    TTableRowMaker maker;
    TTableRow row;
    qint64 parsed = 0;
    for (qsizetype i = 0; i < pDb->Lines()->Count(); ++i)
        parsed += maker.Make(pDb->Lines()->Bytes(i), row) ? 1 : 0;
    const double parseSecs = Seconds(SteadyClock::now() - parseStart);
    if (parsed != rows) {
        state.SkipWithError("the parse alone gives other rows than the load");
        return;
    }
    const double n = double(state.iterations());
    state.counters["rows"] = double(rows);
    state.counters["lines"] = double(pDb->TotApps());
    state.counters["parse_ms"] = parseSecs * 1000.0;
    state.counters["ms"] = totalSecs * 1000.0 / n;
    state.counters["index_ms"] = indexSecs * 1000.0 / n;
    state.counters["sqlite_MB"] = double(sqliteBytes) / kMB;
    state.SetItemsProcessed(qint64(state.iterations()) * pDb->TotApps());
}

// SQLite's grouping of a period, checked against the statistics off the clock.
void BM_SqliteGroup(benchmark::State& state, TPeriod period, bool fIndexed)
{
    std::string strError;
    TSqliteLog* pLog = Shared().Sqlite(fIndexed, strError);
    const TKeySums* pExpected = Shared().Expected(period);
    if (!pLog || !pExpected) {
        std::fprintf(stderr, "SQLite: %s\n", strError.c_str());
        state.SkipWithError("the log or its table could not be loaded");
        return;
    }
    const auto [from, to] = DayRange(period, objGlobal->Clock().Now().date());
    std::optional<TKeySums> sums;
    double totalSecs = 0;
    for (auto _ : state) {
        const auto t0 = SteadyClock::now();
        std::optional<TKeySums> thisSums = pLog->Group(from, to);
        const double secs = Seconds(SteadyClock::now() - t0);
        if (!thisSums) {
            state.SkipWithError("SQLite could not group the rows");
            return;
        }
        state.SetIterationTime(secs);
        totalSecs += secs;
        sums = std::move(thisSums);
    }
    sums->counted = pLog->CountRows(from, to);
    if (const char* pszDifference = Difference(*pExpected, *sums)) {
        state.SkipWithError(pszDifference);
        return;
    }
    state.counters["records"] = double(sums->counted);
    state.counters["rows"] = double(sums->rows.size());
    state.counters["ms"] = totalSecs * 1000.0 / double(state.iterations());
    state.counters["day_index_used"] = pLog->PlanUsesDayIndex() ? 1 : 0;
    state.SetItemsProcessed(qint64(state.iterations()) * sums->counted);
}

void RegisterCases()
{
    for (const bool fIndexed : {false, true}) {
        benchmark::RegisterBenchmark(fIndexed ? "BM_SqliteLoad/day_index" : "BM_SqliteLoad/no_index", BM_SqliteLoad,
                                     fIndexed)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
    for (const TPeriodCase& c : kPeriods) {
        benchmark::RegisterBenchmark((std::string("BM_Statistics/") + c.pszName).c_str(), BM_Statistics, c.period)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->MinTime(2.0);
        for (const bool fIndexed : {false, true}) {
            const std::string strName =
                std::string("BM_SqliteGroup/") + c.pszName + (fIndexed ? "/day_index" : "/no_index");
            benchmark::RegisterBenchmark(strName.c_str(), BM_SqliteGroup, c.period, fIndexed)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->MinTime(2.0);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchProgram(argc, argv, [] {
        // Fixed formats dd/MM/yyyy and HH:mm:ss, as the generator writes them,
        // and midday of the log's newest day.
        testing_support::ScopedGlobal global;
        global.clock.now = QDateTime(benchgen::LogOptions{}.lastDay, QTime(12, 0));
        RegisterCases();
        benchmark::RunSpecifiedBenchmarks();
        Shared().Release();
        return 0;
    });
}
