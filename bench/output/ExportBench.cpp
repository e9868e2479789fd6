// Writing the export grid of a large list report as a new workbook, against
// libxlsxwriter alone writing the same cells in its constant-memory mode:
// the floor for this workbook format. Each side is a process of its own
// (rzt_export_bench --side program, and rzt_xlsx_floor): the program first
// fills its export grid as a report does and then times the writing; the
// floor, a small program without Qt, makes each cell's text as it writes
// it. The peak memory is the whole process's. The goal is a peak
// of at most 1.5 times the floor's for 120,000 rows x 13 cells (--quick:
// 12,000 rows).
//
//     scripts/bench export

#include "ExportCells.h"
#include "Harness.h"

#include "output/ExportFiles.h"
#include "shell/Grid.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kColumns = rzt::bench::kExportColumns;

QString cellText(int row, int column)
{
    char text[64];
    rzt::bench::exportCellText(text, sizeof text, row, column);
    return QString::fromUtf8(text);
}

// The export grid as a report fills it, saved as a new workbook.
double program(int rows, const QString &path)
{
    rzt::Grid grid(rows, kColumns, 0);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < kColumns; ++column)
            grid.setText(row, column, cellText(row, column));
    QElapsedTimer clock;
    clock.start();
    if (!rzt::output::Save2XLS(rzt::output::ExportWindow::Print, grid, path))
        rzt::bench::fail(QStringLiteral("the export failed"));
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace rzt::bench;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows
        = intOption(args, QStringLiteral("--rows"), "RZT_BENCH_ROWS", quick(args) ? 12000 : 120000);
    const qsizetype side = args.indexOf(QStringLiteral("--side"));
    if (side >= 0 && side + 2 < args.size()) {
        const QString path = args[side + 2];
        reportSeconds(program(rows, path));
        return 0;
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    Process ours;
    ours.program = QCoreApplication::applicationFilePath();
    ours.arguments = {QStringLiteral("--rows"), QString::number(rows), QStringLiteral("--side"),
                         QStringLiteral("program"), dir.filePath(QStringLiteral("program.xlsx"))};
    ours.selfTimed = true;
    Process raw;
    raw.program = QCoreApplication::applicationDirPath() + QStringLiteral("/rzt_xlsx_floor");
    raw.arguments = {QString::number(rows), dir.filePath(QStringLiteral("raw.xlsx"))};
    raw.selfTimed = true;
    Measure measure;
    measure.name
        = QStringLiteral("workbook: %1 x %2 cells (time of the writing)").arg(rows).arg(kColumns);
    measure.program = Side {QStringLiteral("Save2XLS"), {ours}, {}};
    measure.floor = Side {QStringLiteral("libxlsxwriter constant memory"), {raw}, {}};
    measure.goal = Goal::Memory;
    measure.goalRatio = 1.5;
    run(measure);
    return 0;
}
