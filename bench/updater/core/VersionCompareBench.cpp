// The updater's check: 5,000 module rows compared with a definition file of
// 5,000 module lines, against one read and split of that file (the baseline).
#include "untModuleVersions.h"
#include "untTextLines.h"

#include "platform/TextEncoding.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kModules = 5'000;

QString ModuleName(int i) { return QStringLiteral("Modulo_%1").arg(i, 5, 10, QLatin1Char('0')); }

// The file and the rows, made once; the file lists the modules in reverse order.
struct CheckData {
    CheckData()
    {
        if (!dir.isValid())
            return;
        strPath = dir.path() + QStringLiteral("/versions.def");
        QByteArray bytes;
        for (int i = kModules - 1; i >= 0; --i)
            bytes += QStringLiteral("MODULE=%1|%2.%3.0.%4|%5/%6/2024\r\n")
                         .arg(ModuleName(i))
                         .arg(1 + i % 7)
                         .arg(i % 13)
                         .arg(900 + i % 211)
                         .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                         .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                         .toUtf8();
        bytes += "UsrMsg_on_NoUpdateAvailable=Nessun aggiornamento\r\n"
                 "UsrMsg_on_UpdateAvailable=Aggiornamenti disponibili: https://example.org/n?a=1\r\n"
                 "UsrMsg_before_Downloading=Chiudere i programmi aperti\r\n";
        QFile file(strPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            strPath.clear();
            return;
        }
        i64Bytes = bytes.size();
        for (int i = 0; i < kModules; ++i) {
            // A quarter older than the server, a quarter equal, a quarter newer, a quarter missing.
            QString strLocal;
            switch (i % 4) {
            case 0:
                strLocal = QStringLiteral("%1.%2.0.%3").arg(1 + i % 7).arg(i % 13).arg(899 + i % 211);
                break;
            case 1:
                strLocal = QStringLiteral("%1.%2.0.%3").arg(1 + i % 7).arg(i % 13).arg(900 + i % 211);
                break;
            case 2:
                strLocal = QStringLiteral("%1.%2.0.%3").arg(1 + i % 7).arg(i % 13 + 1).arg(0);
                break;
            default:
                strLocal = QStringLiteral("???");
                break;
            }
            rows.append({ModuleName(i), strLocal, i % 1000 == 0 ? QStringLiteral("sì") : QStringLiteral("no")});
        }
    }

    QTemporaryDir dir;
    QString strPath;
    qint64 i64Bytes = 0;
    QList<vu::TCompareRowIn> rows;
};

const CheckData& Data()
{
    static const CheckData data;
    return data;
}

void BM_ReadAndSplitDefinitionFile(benchmark::State& state)
{
    const CheckData& data = Data();
    if (data.strPath.isEmpty()) {
        state.SkipWithError("the definition file could not be written");
        return;
    }
    for (auto _ : state) {
        QFile file(data.strPath);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the definition file could not be read");
            return;
        }
        const QStringList slLines = platform::SplitTextLines(vu::DecodeListText(file.readAll()));
        benchmark::DoNotOptimize(slLines.size());
    }
    state.SetBytesProcessed(state.iterations() * data.i64Bytes);
}

void BM_CompareModuleVersions(benchmark::State& state)
{
    const CheckData& data = Data();
    if (data.strPath.isEmpty()) {
        state.SkipWithError("the definition file could not be written");
        return;
    }
    const vu::TCompareSettings settings = {QStringLiteral("http://example.org/full.exe"),
                                           QStringLiteral("http://example.org/upgrade.exe"),
                                           QStringLiteral("Hourvane")};
    for (auto _ : state) {
        const vu::TModuleCheck check = vu::CompareModuleVersions(data.strPath, data.rows, settings);
        if (check.comparison.rows.size() != kModules || !check.comparison.fAtLeastOneToUpdate) {
            state.SkipWithError("the comparison did not go through every row");
            return;
        }
        benchmark::DoNotOptimize(check.comparison.strNames.size());
    }
    state.SetItemsProcessed(state.iterations() * kModules);
    state.SetBytesProcessed(state.iterations() * data.i64Bytes);
}

} // namespace

BENCHMARK(BM_ReadAndSplitDefinitionFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareModuleVersions)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
