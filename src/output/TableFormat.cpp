/*
 * Parses table format strings into column alignments and widths, and splits table text into rows
 * of cells. Both functions take the separators as arguments, so callers pass the document's
 * current ones. Format errors throw Failure through badFormat, with the whole format quoted in the
 * message.
 */
#include "output/TableFormat.h"

#include "shell/Failure.h"

namespace rzt::output {

namespace {

[[noreturn]] void badFormat(const QString &format, const QString &why)
{
    throw Failure(FailureCode::InvalidCall,
                  QStringLiteral("Table format \"%1\": %2").arg(format, why));
}

} // namespace

std::vector<TableColumn> parseTableFormat(const QString &format, QChar columnSeparator,
                                          QChar rowSeparator)
{
    QStringView row(format);
    // Only the text before the first row separator is read, so later rows of a format are ignored.
    const qsizetype end = row.indexOf(rowSeparator);
    if (end >= 0)
        row = row.left(end);
    if (row.trimmed().isEmpty())
        badFormat(format, QStringLiteral("no columns"));

    std::vector<TableColumn> columns;
    for (QStringView item : row.split(columnSeparator)) {
        item = item.trimmed();
        TableColumn column;
        // The alignment mark is optional; without one the column keeps its default left alignment.
        if (!item.isEmpty()) {
            switch (item.front().unicode()) {
            case '<':
                column.alignment = Qt::AlignLeft;
                item = item.mid(1);
                break;
            case '^':
                column.alignment = Qt::AlignHCenter;
                item = item.mid(1);
                break;
            case '>':
                column.alignment = Qt::AlignRight;
                item = item.mid(1);
                break;
            default:
                break;
            }
        }
        bool ok = false;
        // What follows the mark must parse as a whole number of at least 1. So "<" alone or "x"
        // throws, naming the column by its position, e.g. "column 2".
        column.width = item.trimmed().toInt(&ok);
        if (!ok || column.width < 1)
            badFormat(format,
                      QStringLiteral("column %1 has no width of at least 1 twip")
                          .arg(columns.size() + 1));
        columns.push_back(column);
    }
    return columns;
}

std::vector<QStringList> splitTableText(const QString &text, QChar columnSeparator,
                                        QChar rowSeparator)
{
    std::vector<QStringList> rows;
    if (text.isEmpty())
        return rows;
    QStringView rest(text);
    // Only one trailing row separator is dropped. So "a|b;" is one row, while ";" leaves "", which
    // is one row holding one empty cell.
    if (rest.endsWith(rowSeparator))
        rest.chop(1);
    for (QStringView line : rest.split(rowSeparator)) {
        QStringList cells;
        for (QStringView cell : line.split(columnSeparator))
            cells.append(cell.toString());
        rows.push_back(std::move(cells));
    }
    return rows;
}

} // namespace rzt::output
