// Writing the export grid of a large list report as a new workbook, against
// libxlsxwriter alone writing the same cells in its constant-memory mode:
// the floor for this workbook format. Each side is a process of its own
// (rzt_export_bench --side program|raw): the program first fills its
// export grid as a report does and then times the writing; the floor makes
// each cell's text as it writes it. The peak memory is the whole process's. The goal is a peak
// of at most 1.5 times the floor's for 120,000 rows x 13 cells (--quick:
// 12,000 rows).
//
//     scripts/bench export

#include "Harness.h"

#include "output/ExportFiles.h"
#include "shell/Grid.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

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

// The same cells written by libxlsxwriter alone, a title row of column
// names first as the export writes it. Each text is made just before it is
// written and not kept, so the side's peak is the writer's own: the least a
// process can hold to write this workbook. Its time includes making the
// texts (plain snprintf, a small part of the writing).
double raw(int rows, const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *workbook = workbook_new_opt(file.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "REPORT");
    char text[64];
    for (lxw_col_t column = 0; column < kColumns; ++column) {
        std::snprintf(text, sizeof text, "F%d", int(column));
        worksheet_write_string(sheet, 0, column, text, nullptr);
    }
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            switch (column) {
            case 0:
                std::snprintf(text, sizeof text, "A%03d", row % 40);
                break;
            case 1:
                std::snprintf(text, sizeof text, "2006/03/%02d", row % 28 + 1);
                break;
            case 2:
                std::snprintf(text, sizeof text, "QA%d", 10000000 + row);
                break;
            case 3:
                std::snprintf(text, sizeof text, "收銀機%d", row % 7);
                break;
            case 4:
                std::snprintf(text, sizeof text, "現金");
                break;
            case 12:
                std::snprintf(text, sizeof text, "備註 %d", row);
                break;
            default:
                std::snprintf(text, sizeof text, "%d", (row * 37 + column * 101) % 100000);
                break;
            }
            worksheet_write_string(sheet, lxw_row_t(row + 1), lxw_col_t(column), text, nullptr);
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR)
        rzt::bench::fail(QStringLiteral("libxlsxwriter failed"));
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
        reportSeconds(args[side + 1] == QLatin1String("program") ? program(rows, path)
                                                                 : raw(rows, path));
        return 0;
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    const auto sideOf = [&](const QString &name, const QString &which) {
        Process process;
        process.program = QCoreApplication::applicationFilePath();
        process.arguments
            = {QStringLiteral("--rows"), QString::number(rows), QStringLiteral("--side"), which,
               dir.filePath(which + QStringLiteral(".xlsx"))};
        process.selfTimed = true;
        return Side {name, {process}, {}};
    };
    Measure measure;
    measure.name
        = QStringLiteral("workbook: %1 x %2 cells (time of the writing)").arg(rows).arg(kColumns);
    measure.program = sideOf(QStringLiteral("Save2XLS"), QStringLiteral("program"));
    measure.floor = sideOf(QStringLiteral("libxlsxwriter constant memory"), QStringLiteral("raw"));
    measure.goal = Goal::Memory;
    measure.goalRatio = 1.5;
    run(measure);
    return 0;
}
