// rzt_xlsx_floor ROWS PATH: the floor of the workbook benchmark. libxlsxwriter
// alone, in its constant-memory mode, writes a title row of column names and
// ROWS rows of the same 13 cells the benchmark's export grid holds
// (ExportCells.h); each text is made just before it is written and not
// kept. No Qt: the process's peak is the library's own plus the C++
// runtime, the least any program pays to write this workbook with it.
//
// When started by the benchmark harness (RZT_BENCH_SECONDS_FD=3) it reports
// the seconds of the writing through descriptor 3, as the harness's
// self-timed processes do.
#include "ExportCells.h"

#include <xlsxwriter.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: rzt_xlsx_floor ROWS PATH\n", stderr);
        return 2;
    }
    const int rows = std::atoi(argv[1]);
    const auto start = std::chrono::steady_clock::now();
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(argv[2], &options);
    if (!workbook) {
        std::fprintf(stderr, "rzt_xlsx_floor: cannot start %s\n", argv[2]);
        return 1;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "REPORT");
    char text[64];
    for (int column = 0; column < rzt::bench::kExportColumns; ++column) {
        std::snprintf(text, sizeof text, "F%d", column);
        worksheet_write_string(sheet, 0, lxw_col_t(column), text, nullptr);
    }
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < rzt::bench::kExportColumns; ++column) {
            rzt::bench::exportCellText(text, sizeof text, row, column);
            worksheet_write_string(sheet, lxw_row_t(row + 1), lxw_col_t(column), text, nullptr);
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        std::fprintf(stderr, "rzt_xlsx_floor: libxlsxwriter failed on %s\n", argv[2]);
        return 1;
    }
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const char *fd = std::getenv("RZT_BENCH_SECONDS_FD");
    if (fd && std::strcmp(fd, "3") == 0)
        dprintf(3, "%.9f\n", seconds);
    return 0;
}
