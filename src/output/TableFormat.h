#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <Qt>

#include <vector>

namespace rzt::output {

// One column of a table format: how its cells are aligned and its width.
struct TableColumn
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int width = 0; // twips

    friend bool operator==(const TableColumn &, const TableColumn &) = default;
};

// Reads a table format such as "<1200|>1300|^900;": per column an alignment
// mark ("<" left, "^" centre, ">" right; none means left) and a width in
// twips, columns joined by the column separator, the whole ended by the row
// separator (which may be left off). Only the first row counts. An empty
// item, a width that is not a whole number from 1 up, or a format without
// columns throws Failure (InvalidCall).
std::vector<TableColumn> parseTableFormat(const QString &format, QChar columnSeparator,
                                          QChar rowSeparator);

// Splits a table text into rows at the row separator and each row into cells
// at the column separator. The separator after the last row is optional, so
// "a|b;c|d;" and "a|b;c|d" are both two rows; the empty text has no rows,
// while ";" is one empty row.
std::vector<QStringList> splitTableText(const QString &text, QChar columnSeparator,
                                        QChar rowSeparator);

} // namespace rzt::output
