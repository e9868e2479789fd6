#pragma once

#include "output/ReportChart.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace rzt {
class Grid;
}

namespace rzt::output {

// The text a workbook cell gets from an export grid cell: the cell's text
// without its leading and trailing spaces.
QStringView workbookCellText(QStringView text);

// True when text holds "_xHHHH_" (four hex digits) at position at: the form
// in which a workbook carries characters that XML cannot, so a literal one
// must have its "_" escaped in turn.
bool isCharacterEscapeAt(QStringView text, qsizetype at);

// A text that a workbook cell holds as a number: its value, and the number
// format that shows it as the text ("#,##0", "#,##0.00"), or nullptr for
// the general format.
struct WorkbookFigure
{
    double value = 0;
    const char *pattern = nullptr;
};
// The figure text shows, when the number shown that way gives the text back
// ("12,345", "-12.5"); none for any other text ("1.2萬", "").
std::optional<WorkbookFigure> workbookFigure(const QString &text);

// Writes a new .xlsx workbook of text cells, row by row, in constant memory:
// each row must be written completely before the next one starts. Nothing
// reaches the file before close().
class WorkbookWriter
{
public:
    WorkbookWriter();
    // Discards a workbook that was not closed.
    ~WorkbookWriter();

    WorkbookWriter(const WorkbookWriter &) = delete;
    WorkbookWriter &operator=(const WorkbookWriter &) = delete;

    // Starts a workbook that close() writes to path; messages name the file
    // shownName (a temporary file's target), else path. False when it cannot
    // be started.
    bool open(const QString &path, const QString &shownName = {});
    // Sheet names that chart sheets must not take: those of a workbook the
    // chart sheets are later added to. Holds until the next open().
    void reserveSheetNames(const QStringList &names);
    // Adds the worksheet that the following cells go to. Throws Failure.
    void addSheet(const QString &name);
    // Writes text as a text cell (never a formula or a number); rows and
    // columns count from 0. Throws Failure, e.g. for a text longer than a
    // cell holds.
    void writeText(int row, int column, QStringView text);
    // Writes the figure that text shows as a number cell, shown the way the
    // text shows it ("12,345" as 12345 in "#,##0", "-12.5" as it stands),
    // when the number shown that way gives the text back; a chart drawn
    // over text cells would show nothing. Any other text goes in as a text
    // cell. Throws Failure.
    void writeFigure(int row, int column, QStringView text);
    // Adds a worksheet of its own, named after chart.sheetName, that holds
    // the chart, drawn over the cells of the sheet tableSheet, in which
    // grid row r is sheet row r + rowOffset: a user who edits a figure
    // there sees the chart follow. A series that sums several runs of cells
    // (the other stores) refers to a row of SUM formulas over those cells,
    // written below the chart under the caption "圖表資料". A series on the
    // secondary axis of a chart of columns becomes a line against a value
    // axis on the right. Comes after the table's last row. Throws Failure.
    void addChartSheet(const ReportChart &chart, const Grid &grid, const QString &tableSheet,
                       int rowOffset);
    // Writes the file and ends the workbook, then reads it back: it must
    // hold every row that got a text. Throws Failure.
    void close();
    // Ends the workbook without writing anything.
    void discard();

private:
    lxw_format *numberFormat(const char *pattern);
    QString uniqueSheetName(const QString &wanted) const;
    void addSecondAxes();

    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QByteArray m_path;
    QString m_shownName;
    int m_lastRow = -1; // the last row that got a text
    QStringEncoder m_encoder {QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    QByteArray m_utf8; // reused for every cell
    QHash<QByteArray, lxw_format *> m_numberFormats; // owned by the workbook
    QStringList m_sheetNames;
    int m_charts = 0; // placed so far, which numbers the package's chart parts
    // Chart parts (by number) whose series of these numbers (from 0) go on a
    // second value axis: the library draws none, close() adds it.
    std::vector<std::pair<int, std::vector<int>>> m_secondAxes;
};

} // namespace rzt::output
