// Writing the export grid of a large list report as a new workbook, against
// libxlsxwriter alone writing the same cells in the same mode: the floor for
// this workbook format. The export adds the grid's QString cells, trimming,
// the failure rule's bookkeeping and the temporary file with its rename; it
// should stay within 1.2 times the floor. The "vs_raw" counter of
// BM_Save2XLS is that ratio (run both benchmarks together).

#include "output/ExportFiles.h"
#include "shell/Grid.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 120000;
constexpr int kColumns = 13;

QString cellText(int row, int column)
{
    switch (column) {
    case 0:
        return QStringLiteral("A%1").arg(row % 40, 3, 10, QLatin1Char('0'));
    case 1:
        return QStringLiteral("2006/03/%1").arg(row % 28 + 1, 2, 10, QLatin1Char('0'));
    case 2:
        return QStringLiteral("QA%1").arg(10000000 + row);
    case 3:
        return QStringLiteral("收銀機%1").arg(row % 7);
    case 4:
        return QStringLiteral("現金");
    case 12:
        return QStringLiteral("備註 %1").arg(row);
    default:
        return QString::number((row * 37 + column * 101) % 100000);
    }
}

// The export grid, and the same cells as the raw writer gets them.
struct Cells
{
    Cells()
    {
        grid = std::make_unique<rzt::Grid>(kRows, kColumns, 0);
        utf8.reserve(static_cast<size_t>(kRows + 1) * kColumns);
        for (int column = 0; column < kColumns; ++column)
            utf8.push_back("F" + std::to_string(column));
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const QString text = cellText(row, column);
                grid->setText(row, column, text);
                utf8.push_back(text.toStdString());
            }
        }
    }
    std::unique_ptr<rzt::Grid> grid;
    std::vector<std::string> utf8;
};

const Cells &cells()
{
    static const Cells instance;
    return instance;
}

double g_rawSeconds = 0;

void BM_RawLibxlsxwriter(benchmark::State &state)
{
    const Cells &data = cells();
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("raw.xlsx")));
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE;
        lxw_workbook *workbook = workbook_new_opt(path.constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, "REPORT");
        size_t i = 0;
        for (lxw_row_t row = 0; row <= kRows; ++row)
            for (lxw_col_t column = 0; column < kColumns; ++column)
                worksheet_write_string(sheet, row, column, data.utf8[i++].c_str(), nullptr);
        if (workbook_close(workbook) != LXW_NO_ERROR)
            state.SkipWithError("libxlsxwriter failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_rawSeconds = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Save2XLS(benchmark::State &state)
{
    const Cells &data = cells();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.xlsx"));
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!rzt::output::Save2XLS(rzt::output::ExportWindow::Print, *data.grid, path))
            state.SkipWithError("the export failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    if (g_rawSeconds > 0)
        state.counters["vs_raw"] = total / static_cast<double>(state.iterations()) / g_rawSeconds;
}

} // namespace

BENCHMARK(BM_RawLibxlsxwriter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Save2XLS)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
