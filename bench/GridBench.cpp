// The export grid of the largest list report holds over 100,000 rows of a
// dozen cells, filled one line at a time and then saved as CSV. These
// benchmarks show how filling and saving scale with the row count; compare
// the per-row figures (items per second) across sizes rather than the
// absolute times, which depend on the machine.

#include "shell/Grid.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString invoiceLine(int i)
{
    return QStringLiteral("A%1#2006/03/15#QA%2#收銀機%3#1,250#現金#0#1250#信用卡 末四碼 %4#備註, \"含稅\"#"
                          "%5#N;")
        .arg(i % 40)
        .arg(10000000 + i)
        .arg(i % 7)
        .arg(i % 9999, 4, 10, QLatin1Char('0'))
        .arg(i);
}

void fill(rzt::Grid &grid, int rows)
{
    grid.setRowCount(0);
    grid.setColumnCount(12);
    grid.setSeparators(QStringLiteral("#"), QStringLiteral(";"));
    grid.setUpdatesEnabled(false);
    for (int i = 0; i < rows; ++i)
        grid.appendRow(invoiceLine(i));
    grid.setUpdatesEnabled(true);
}

void BM_AppendRows(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        rzt::Grid grid;
        fill(grid, rows);
        benchmark::DoNotOptimize(grid.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_AppendRows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SaveCsv(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    const auto encoding = state.range(1) ? rzt::TextEncoding::Utf8 : rzt::TextEncoding::Big5;
    rzt::Grid grid;
    fill(grid, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    for (auto _ : state)
        grid.saveCsv(path, encoding);
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetLabel(encoding == rzt::TextEncoding::Utf8 ? "UTF-8" : "Big5");
}
BENCHMARK(BM_SaveCsv)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
