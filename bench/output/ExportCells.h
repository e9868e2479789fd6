#pragma once

#include <cstddef>
#include <cstdio>

// The cells of the workbook benchmark, row by row: a list report's thirteen
// columns (a code, a date, an invoice number, a register, a payment, seven
// amounts, a note), made the same way by the program's side and by the
// floor without Qt, so that both write the same workbook.
namespace rzt::bench {

inline constexpr int kExportColumns = 13;

// The UTF-8 text of a cell into text (size bytes with the terminating zero).
inline void exportCellText(char *text, std::size_t size, int row, int column)
{
    switch (column) {
    case 0:
        std::snprintf(text, size, "A%03d", row % 40);
        break;
    case 1:
        std::snprintf(text, size, "2006/03/%02d", row % 28 + 1);
        break;
    case 2:
        std::snprintf(text, size, "QA%d", 10000000 + row);
        break;
    case 3:
        std::snprintf(text, size, "收銀機%d", row % 7);
        break;
    case 4:
        std::snprintf(text, size, "現金");
        break;
    case 12:
        std::snprintf(text, size, "備註 %d", row);
        break;
    default:
        std::snprintf(text, size, "%d", (row * 37 + column * 101) % 100000);
        break;
    }
}

} // namespace rzt::bench
