// Time to build, save and load a workbook of 10,000 rows of ten columns (a
// time stamp and nine numbers, as an aging log), with a formatted header row.
#include "app/xlsx/XlsxDocument.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace corvane::hmi::xlsx;

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 10;

// Cells are addressed from 1: row 1 is the header and the data rows run from 2 to 10001, so the
// sheet ends with kRows + 1 rows.
Document agingLog()
{
    Document doc;
    Format header;
    header.setBold(true);
    header.setFillColor(QColor(200, 200, 200));
    Format hot;
    hot.setFillColor(Qt::yellow);
    hot.setBorderStyle(Format::BorderStyle::Thin);
    doc.write(1, 1, QStringLiteral("记录时间"), header);
    for (int c = 2; c <= kColumns; ++c)
        doc.write(1, c, QStringLiteral("%1#").arg(c - 1), header);
    for (int r = 2; r <= kRows + 1; ++r) {
        doc.write(r, 1, QStringLiteral("2025-01-02_03-04-%1").arg(r % 60, 2, 10, QLatin1Char('0')));
        for (int c = 2; c <= kColumns; ++c) {
            // Gives 30 to 59, so some cells take the second format: row 2, column 2 is 34 and
            // plain, row 3, column 7 is 51 and filled.
            const int value = 30 + (r * c) % 30;
            doc.write(r, c, value, value > 50 ? hot : Format());
        }
    }
    return doc;
}

void BM_BuildAndSave(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("aging.xlsx"));
    // The workbook is built anew in each round, so the time covers filling the cells as well as
    // writing the file.
    for (auto _ : state) {
        Document doc = agingLog();
        if (!doc.saveAs(path))
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BuildAndSave)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("aging.xlsx"));
    // Written once, ahead of the timed loop, so that only loading is measured.
    if (!agingLog().saveAs(path)) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        Document doc(path);
        // The header counts as a row, hence 10001 and not 10000.
        if (!doc.isLoaded() || doc.dimension().rowCount() != kRows + 1)
            state.SkipWithError("load failed");
        // Keeps the compiler from dropping a result nobody reads.
        benchmark::DoNotOptimize(doc.grid());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
