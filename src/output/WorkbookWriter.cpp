/*
 * Writes a spreadsheet workbook through libxlsxwriter and checks it afterwards through libzip. A
 * writer is opened on a path and gets sheets added, their names reserved or made unique. Cells are
 * written row by row as text, or as numbers when the text reads back as a number in one of a few
 * formats. Chart sheets plot ranges of a table sheet and add rows of sums for series spread over
 * several runs. close writes the file, reopens it to move series marked for a secondary axis into
 * a line chart of their own, and reads the first sheet's row numbers back to catch rows lost while
 * writing.
 */
#include "output/WorkbookWriter.h"

#include "shell/Text.h"

#include "output/WorkbookLibraries.h"
#include "shell/Failure.h"
#include "shell/Grid.h"
#include "shell/Numbers.h"

#include <QFile>

#include <QScopeGuard>

#include <pugixml.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>

namespace rzt::output {

namespace {

// Appends the library's message for the error to what, so every write failure says both what
// failed and why.
[[noreturn]] void throwWorkbookFailure(const QString &what, lxw_error error)
{
    throw Failure(
        FailureCode::FileAccess,
        QStringLiteral("%1: %2").arg(what, QString::fromUtf8(xlsxWriter().lxw_strerror(error))));
}

// The number (from 1) of the last row that the first sheet of the workbook
// at path holds. Reading it back needs the archive's directory at its end and
// checks the sheet's checksum. Throws Failure.
qint64 lastRowOfFirstSheet(const QByteArray &path, const QString &name)
{
    int error = 0;
    zip_t *archive = libzip().zip_open(path.constData(), ZIP_RDONLY, &error);
    if (!archive)
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot read back %1: it is no complete workbook").arg(name));
    // Closes the archive without writing it, however the function leaves. The sheet's guard below
    // is destroyed first, so the file is closed before its archive.
    const auto closeArchive = qScopeGuard([&] { libzip().zip_discard(archive); });
    zip_file_t *sheet = libzip().zip_fopen(archive, "xl/worksheets/sheet1.xml", 0);
    if (!sheet)
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot read back %1: it has no sheet").arg(name));
    const auto closeSheet = qScopeGuard([&] { libzip().zip_fclose(sheet); });

    // Only the r attribute of each row element is read. The XML is never parsed, so even a large
    // sheet needs little more than one 64 KiB chunk in memory.
    static const QByteArray marker = QByteArrayLiteral("<row r=\"");
    qint64 last = 0;
    QByteArray pending;
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t n = libzip().zip_fread(sheet, chunk, sizeof chunk);
        if (n < 0)
            throw Failure(FailureCode::FileAccess,
                          QStringLiteral("Cannot read back %1: %2")
                              .arg(name,
                                   QString::fromUtf8(libzip().zip_error_strerror(
                                       libzip().zip_file_get_error(sheet)))));
        if (n == 0)
            break;
        pending.append(chunk, static_cast<qsizetype>(n));
        // Keeps the unread end: a marker or number cut by the chunk.
        qsizetype keep = std::max<qsizetype>(0, pending.size() - 32);
        // keep is how many bytes at the front are done with. It starts at all but the last 32,
        // enough for a marker and its digits, and moves past each complete number read. A chunk
        // ending in <row r="12 keeps that text from the marker on, and the next chunk completes
        // it.
        for (qsizetype from = 0;;) {
            const qsizetype at = pending.indexOf(marker, from);
            if (at < 0) {
                keep = std::max(keep, from);
                break;
            }
            const qsizetype digits = at + marker.size();
            const qsizetype quote = pending.indexOf('"', digits);
            if (quote < 0) {
                keep = at;
                break;
            }
            // A row element's r counts from 1, which is why close compares it with m_lastRow + 1.
            last = pending.mid(digits, quote - digits).toLongLong();
            from = quote + 1;
        }
        pending.remove(0, keep);
    }
    return last;
}

// "AB" for column 27 (from 0).
QString columnLetters(int column)
{
    // Bijective base 26. For column 27, c is 28: 27 mod 26 gives B, then c becomes 1 and gives A,
    // so "AB". Column 25 gives "Z" and 26 gives "AA".
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

QString cellReference(int row, int column)
{
    // An absolute reference with a row counted from 1: row 0, column 0 gives $A$1.
    return QLatin1Char('$') + columnLetters(column) + QLatin1Char('$') + QString::number(row + 1);
}

QString sheetPrefix(QString sheet)
{
    // Quotes the sheet name and doubles its apostrophes, as formulas need: Bob's gives 'Bob''s'!.
    return QLatin1Char('\'') + sheet.replace(QLatin1Char('\''), QLatin1String("''"))
        + QLatin1String("'!");
}

QString rangeFormula(const QString &sheet, const GridRange &range, int rowOffset)
{
    // rowOffset turns grid rows into sheet rows. A range of one cell gives a single reference; a
    // larger one gives first:last.
    QString formula = QLatin1Char('=') + sheetPrefix(sheet)
        + cellReference(range.firstRow + rowOffset, range.firstColumn);
    if (range.size() > 1)
        formula += QLatin1Char(':') + cellReference(range.lastRow + rowOffset, range.lastColumn);
    return formula;
}

uint8_t chartType(ReportChart::Kind kind)
{
    // Gives only the chart's base type: ColumnAndLine starts as plain columns, and addSecondAxes
    // later moves its series marked for a secondary axis into a line chart.
    switch (kind) {
    case ReportChart::Kind::Line:
        return LXW_CHART_LINE;
    case ReportChart::Kind::StackedColumn:
        return LXW_CHART_COLUMN_STACKED;
    case ReportChart::Kind::Column:
    case ReportChart::Kind::ColumnAndLine:
        break;
    }
    return LXW_CHART_COLUMN;
}

// The number formats a figure is tried in, with the text they give.
struct FigureForm
{
    const char *pattern; // nullptr: the cell's general format
    QString (*show)(double);
};

// The forms are tried in this order and the first whose text equals the given one wins. So 1,234
// is written with #,##0, 1,234.50 with #,##0.00, and a text that no form reproduces stays text.
const FigureForm kFigureForms[] = {
    {"#,##0", [](double v) { return formatNumber(v, QStringLiteral("#,##0")); }},
    {"#,##0.00", [](double v) { return formatNumber(v, QStringLiteral("#,##0.00")); }},
    // A spreadsheet shows a general number in at most eleven characters.
    {nullptr,
     [](double v) {
         // A longer text answers an empty string, which matches no non-empty text, so the figure
         // stays text.
         const QString text = plainNumber(v);
         return text.size() <= 11 ? text : QString();
     }},
};

// The form in which text is a figure, and its value; none for a text that
// reads back as no number.
const FigureForm *figureForm(const QString &text, double &value)
{
    // Rejecting an empty text first means the empty string from the general form can never match.
    if (text.isEmpty())
        return nullptr;
    // A round trip: the value is formatted back in each form and must give exactly the text.
    // Nothing is written as a number that would show differently from the report.
    value = chartFigure(text);
    for (const FigureForm &form : kFigureForms) {
        if (form.show(value) == text)
            return &form;
    }
    return nullptr;
}

// One axis of a chart's plot area, as the spreadsheet programs write it:
// c:catAx (categories) or c:valAx (values, in the cells' number format).
struct ChartAxis
{
    const char *element;
    const char *id;
    bool deleted;
    const char *position; // "b", "l", "r", "t"
    const char *crossAxis;
    const char *crosses; // "autoZero", "max", "min"
};

// Inserts axis into plot after the node after; answers the new axis.
pugi::xml_node insertAxis(pugi::xml_node plot, pugi::xml_node after, const ChartAxis &axis)
{
    // The children are appended in one fixed sequence, the order the chart schema requires. A
    // value axis adds a number format linked to its cells, plus crossBetween; a category axis adds
    // auto, lblAlgn and lblOffset.
    const bool values = std::string_view(axis.element) == "c:valAx";
    pugi::xml_node node = plot.insert_child_after(axis.element, after);
    const auto setting = [&node](const char *element, const char *value) {
        node.append_child(element).append_attribute("val") = value;
    };
    setting("c:axId", axis.id);
    node.append_child("c:scaling").append_child("c:orientation").append_attribute("val") = "minMax";
    setting("c:delete", axis.deleted ? "1" : "0");
    setting("c:axPos", axis.position);
    if (values) {
        pugi::xml_node format = node.append_child("c:numFmt");
        format.append_attribute("formatCode") = "General";
        format.append_attribute("sourceLinked") = "1";
    }
    setting("c:majorTickMark", "out");
    setting("c:minorTickMark", "none");
    setting("c:tickLblPos", "nextTo");
    setting("c:crossAx", axis.crossAxis);
    setting("c:crosses", axis.crosses);
    if (values) {
        setting("c:crossBetween", "between");
    } else {
        setting("c:auto", "1");
        setting("c:lblAlgn", "ctr");
        setting("c:lblOffset", "100");
    }
    return node;
}

} // namespace

QStringView workbookCellText(QStringView text)
{
    return trimSpaces(text);
}

std::optional<WorkbookFigure> workbookFigure(const QString &text)
{
    double value = 0;
    // pattern is null for the general form, which callers write with no number format.
    const FigureForm *form = figureForm(text, value);
    if (!form)
        return std::nullopt;
    return WorkbookFigure {value, form->pattern};
}

bool isCharacterEscapeAt(QStringView text, qsizetype at)
{
    auto isHex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    // Matches seven characters _xHHHH_ with four hex digits, such as _x000D_. The test at + 6 <
    // size keeps every index inside the text.
    return at >= 0 && at + 6 < text.size() && text[at] == u'_' && text[at + 1] == u'x'
        && isHex(text[at + 2]) && isHex(text[at + 3]) && isHex(text[at + 4]) && isHex(text[at + 5])
        && text[at + 6] == u'_';
}

WorkbookWriter::WorkbookWriter() = default;

WorkbookWriter::~WorkbookWriter()
{
    discard();
}

bool WorkbookWriter::open(const QString &path, const QString &shownName)
{
    // Any workbook still open is freed unwritten before the new one starts.
    discard();
    m_path = QFile::encodeName(path);
    // The shown name is used only in messages. The path is encoded for the file system once and
    // reused by the libzip steps in close.
    m_shownName = shownName.isEmpty() ? path : shownName;
    // -1 means no row written yet, so an empty sheet is expected to read back with last row 0.
    m_lastRow = -1;
    lxw_workbook_options options = {};
    // Constant-memory mode writes each row to a temporary file once a later row begins, so cells
    // must come in ascending row order. This is also why close reads the rows back.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE; // no size limit on the parts of a large sheet
    m_workbook = xlsxWriter().workbook_new_opt(m_path.constData(), &options);
    m_numberFormats.clear();
    m_sheetNames.clear();
    m_charts = 0;
    m_secondAxes.clear();
    // A null workbook, for example when the file cannot be created, gives false instead of a
    // Failure.
    return m_workbook != nullptr;
}

void WorkbookWriter::reserveSheetNames(const QStringList &names)
{
    // Names that uniqueSheetName must avoid, although no sheet with them has been added yet.
    m_sheetNames << names;
}

void WorkbookWriter::addSheet(const QString &name)
{
    if (!m_workbook)
        throw Failure(FailureCode::ObjectNotSet, QStringLiteral("The workbook is not open"));
    const QByteArray utf8 = name.toUtf8();
    // The library checks the name itself, so a bad name gives its message instead of a null sheet.
    const lxw_error error = xlsxWriter().workbook_validate_sheet_name(m_workbook, utf8.constData());
    if (error != LXW_NO_ERROR)
        throwWorkbookFailure(QStringLiteral("Cannot add the sheet %1").arg(name), error);
    // The new sheet becomes the one that writeText and writeFigure write to.
    m_sheet = xlsxWriter().workbook_add_worksheet(m_workbook, utf8.constData());
    if (!m_sheet)
        throw Failure(FailureCode::FileAccess, QStringLiteral("Cannot add the sheet %1").arg(name));
    // Recorded so uniqueSheetName avoids it.
    m_sheetNames << name;
}

void WorkbookWriter::writeText(int row, int column, QStringView text)
{
    if (!m_sheet)
        throw Failure(FailureCode::ObjectNotSet, QStringLiteral("The workbook has no sheet"));
    // The writer escapes the characters XML cannot carry itself, but not a
    // text that already looks like such an escape.
    QString escaped;
    // A quick test first: only a text that holds _x can contain an escape.
    if (text.contains(QLatin1String("_x"))) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (isCharacterEscapeAt(text, i))
                escaped += QLatin1String("_x005F");
            escaped += text[i];
        }
        text = escaped;
    }
    // m_utf8 and m_encoder are reused across cells. The buffer is sized for the worst case and
    // ends in the NUL the library expects.
    m_utf8.resize(m_encoder.requiredSpace(text.size()) + 1);
    char *end = m_encoder.appendToBuffer(m_utf8.data(), text);
    *end = '\0';
    // Only non-empty texts raise m_lastRow, the row close expects the first sheet to end on.
    if (!text.isEmpty())
        m_lastRow = std::max(m_lastRow, row);
    const lxw_error error = xlsxWriter().worksheet_write_string(
        m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), m_utf8.constData(),
        nullptr);
    if (error != LXW_NO_ERROR)
        throwWorkbookFailure(QStringLiteral("Cannot write the cell of row %1, column %2")
                                 .arg(row + 1)
                                 .arg(column + 1),
                             error);
}

void WorkbookWriter::writeFigure(int row, int column, QStringView text)
{
    if (!m_sheet)
        throw Failure(FailureCode::ObjectNotSet, QStringLiteral("The workbook has no sheet"));
    double value = 0;
    // The same round trip as workbookFigure decides. A text that fails it goes through writeText,
    // escaping included.
    const FigureForm *form = figureForm(text.toString(), value);
    if (!form) {
        writeText(row, column, text);
        return;
    }
    const lxw_error error = xlsxWriter().worksheet_write_number(
        m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value,
        form->pattern ? numberFormat(form->pattern) : nullptr);
    if (error != LXW_NO_ERROR)
        throwWorkbookFailure(QStringLiteral("Cannot write the cell of row %1, column %2")
                                 .arg(row + 1)
                                 .arg(column + 1),
                             error);
    m_lastRow = std::max(m_lastRow, row);
}

lxw_format *WorkbookWriter::numberFormat(const char *pattern)
{
    const QByteArray key(pattern);
    // Formats are cached by pattern, so each is added to the workbook once. open clears the cache
    // along with the workbook.
    if (lxw_format *known = m_numberFormats.value(key))
        return known;
    lxw_format *format = xlsxWriter().workbook_add_format(m_workbook);
    if (!format)
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot add the number format %1").arg(QLatin1String(key)));
    xlsxWriter().format_set_num_format(format, pattern);
    m_numberFormats.insert(key, format);
    return format;
}

QString WorkbookWriter::uniqueSheetName(const QString &wanted) const
{
    // What a sheet name cannot hold, and its length.
    QString name = wanted;
    for (QChar &c : name) {
        // Characters a sheet name cannot hold become underscores: a/b becomes a_b.
        if (QStringView(u"[]:*?/\\").contains(c))
            c = u'_';
    }
    // Apostrophes are stripped from both ends one at a time, since a name may neither begin nor
    // end with one.
    while (name.startsWith(u'\'') || name.endsWith(u'\''))
        name = name.startsWith(u'\'') ? name.mid(1) : name.chopped(1);
    // A name left blank gets a fixed fallback name.
    if (name.trimmed().isEmpty())
        name = QStringLiteral("圖表");
    name = name.left(31);
    QString unique = name;
    // The comparison ignores case, as sheet names do. If Sales is taken the name becomes Sales
    // (2), and a 31-character name is cut to 27 before the suffix so the result stays at 31.
    for (int n = 2; m_sheetNames.contains(unique, Qt::CaseInsensitive); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        unique = name.left(31 - suffix.size()) + suffix;
    }
    return unique;
}

void WorkbookWriter::addChartSheet(const ReportChart &chart, const Grid &grid,
                                   const QString &tableSheet, int rowOffset)
{
    if (!m_workbook)
        throw Failure(FailureCode::ObjectNotSet, QStringLiteral("The workbook is not open"));
    // A chart with no series or no categories adds no sheet at all.
    if (chart.series.empty() || chart.categories.size() < 1)
        return;
    const XlsxWriterFunctions &x = xlsxWriter();
    const QString sheetName = uniqueSheetName(chart.sheetName);
    // addSheet leaves m_sheet on the chart's sheet, so later cell writes go there until another
    // sheet is added.
    addSheet(sheetName);
    lxw_worksheet *sheet = m_sheet;
    // Printed, the chart's sheet is one landscape page.
    x.worksheet_set_landscape(sheet);
    x.worksheet_fit_to_pages(sheet, 1, 1);

    lxw_chart *main = x.workbook_add_chart(m_workbook, chartType(chart.kind));
    if (!main)
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot add the chart %1").arg(chart.title));
    x.chart_title_set_name(main, chart.title.toUtf8().constData());
    x.chart_legend_set_position(main, LXW_CHART_LEGEND_BOTTOM);

    // Every series shares this category range, taken from the table sheet.
    const QByteArray categories = rangeFormula(tableSheet, chart.categories, rowOffset).toUtf8();
    constexpr int kHelperRow = 32; // below the chart
    // Helper rows are written straight through the library, so they do not move m_lastRow. Their
    // label goes one row above the first of them.
    int helperRow = kHelperRow;
    const int count = chart.categories.size();
    std::vector<int> secondAxis;
    for (const ChartSeries &series : chart.series) {
        QString values;
        QString name;
        // A series with one range plots that range directly and takes its name from nameCell when
        // there is one.
        if (series.values.size() == 1) {
            values = rangeFormula(tableSheet, series.values.front(), rowOffset);
            if (series.nameCell)
                name = QLatin1Char('=') + sheetPrefix(tableSheet)
                    + cellReference(series.nameCell->y() + rowOffset, series.nameCell->x());
        } else {
            // A row of sums, each over the runs of consecutive rows that
            // hold the cell of every part.
            if (helperRow == kHelperRow) {
                x.worksheet_write_string(sheet, kHelperRow - 1, 0, "圖表資料", nullptr);
            }
            x.worksheet_write_string(sheet, static_cast<lxw_row_t>(helperRow), 0,
                                     series.name.toUtf8().constData(), nullptr);
            for (int i = 0; i < count; ++i) {
                std::vector<QPoint> cells;
                double sum = 0;
                for (const GridRange &run : series.values) {
                    // A run shorter than the categories adds nothing at the later positions.
                    if (i >= run.size())
                        continue;
                    const QPoint cell = run.cell(i);
                    cells.push_back(cell);
                    // What the formula sums: the cells written as numbers.
                    double value = 0;
                    // The cached sum counts only cells inside the grid that pass the figure test,
                    // which are the cells written as numbers. So the value shown before any
                    // recalculation matches the formula.
                    if (cell.y() < grid.rowCount() && cell.x() < grid.columnCount()
                        && figureForm(workbookCellText(grid.text(cell.y(), cell.x())).toString(),
                                      value))
                        sum += value;
                }
                // Sorted by column, then row, so cells of one column in consecutive rows sit
                // together and merge into one range below.
                std::sort(cells.begin(), cells.end(), [](QPoint a, QPoint b) {
                    return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
                });
                QStringList terms;
                // For example, B3, B4, B5 and D3 give the terms $B$3:$B$5 and $D$3, after
                // rowOffset, each prefixed with the table's sheet.
                for (size_t from = 0; from < cells.size();) {
                    size_t to = from;
                    while (to + 1 < cells.size() && cells[to + 1].x() == cells[from].x()
                           && cells[to + 1].y() == cells[to].y() + 1)
                        ++to;
                    QString term = sheetPrefix(tableSheet)
                        + cellReference(cells[from].y() + rowOffset, cells[from].x());
                    if (to > from)
                        term += QLatin1Char(':')
                            + cellReference(cells[to].y() + rowOffset, cells[to].x());
                    terms << term;
                    from = to + 1;
                }
                const QByteArray formula
                    = (QStringLiteral("=SUM(") + terms.join(u',') + u')').toUtf8();
                // The computed sum is stored as the formula's result, so the chart shows values
                // without a recalculation.
                const lxw_error error = x.worksheet_write_formula_num(
                    sheet, static_cast<lxw_row_t>(helperRow), static_cast<lxw_col_t>(i + 1),
                    formula.constData(), nullptr, sum);
                if (error != LXW_NO_ERROR)
                    throwWorkbookFailure(QStringLiteral("Cannot write the sums of %1 on %2")
                                             .arg(series.name, sheetName),
                                         error);
            }
            // The series then plots the helper row, columns 1 to count, and is named by the cell
            // that holds its name.
            values = rangeFormula(sheetName, GridRange::row(helperRow, 1, count), 0);
            name = QLatin1Char('=') + sheetPrefix(sheetName) + cellReference(helperRow, 0);
            ++helperRow;
        }
        if (series.secondaryAxis)
            secondAxis.push_back(static_cast<int>(&series - chart.series.data()));
        lxw_chart_series *added
            = x.chart_add_series(main, categories.constData(), values.toUtf8().constData());
        if (!added)
            throw Failure(FailureCode::FileAccess,
                          QStringLiteral("Cannot add the series %1 to the chart %2")
                              .arg(series.name, chart.title));
        // A name formula taken from a cell wins over the plain series name.
        x.chart_series_set_name(added, (name.isEmpty() ? series.name : name).toUtf8().constData());
    }

    lxw_chart_options placement = {};
    // Placed at row 1, column 1 (B2), scaled twice in both directions.
    placement.x_scale = 2;
    placement.y_scale = 2;
    const lxw_error error = x.worksheet_insert_chart_opt(sheet, 1, 1, main, &placement);
    if (error != LXW_NO_ERROR)
        throwWorkbookFailure(QStringLiteral("Cannot place the chart %1").arg(chart.title), error);
    // Charts are counted from 1 in the order they are added; addSecondAxes uses this number to
    // find the chart's part xl/charts/chartN.xml.
    ++m_charts;
    if (!secondAxis.empty())
        m_secondAxes.emplace_back(m_charts, std::move(secondAxis));
}

void WorkbookWriter::addSecondAxes()
{
    if (m_secondAxes.empty())
        return;
    int zipError = 0;
    // Opened for writing this time (flags 0), on the file workbook_close has just written.
    zip_t *archive = libzip().zip_open(m_path.constData(), 0, &zipError);
    if (!archive)
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot reopen %1 for its charts").arg(m_shownName));
    auto discard = qScopeGuard([&] { libzip().zip_discard(archive); });
    // zip_source_buffer does not copy, and the data is read only at zip_close, so each part's text
    // must outlive the loop. The reserve stops the vector from moving the strings as it grows.
    std::vector<std::string> parts; // alive until the archive is written
    parts.reserve(m_secondAxes.size());
    for (const auto &[number, seriesNumbers] : m_secondAxes) {
        const QByteArray name = QByteArrayLiteral("xl/charts/chart") + QByteArray::number(number)
            + QByteArrayLiteral(".xml");
        const zip_int64_t index = libzip().zip_name_locate(archive, name.constData(), 0);
        zip_file_t *file = index < 0
            ? nullptr
            : libzip().zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
        if (!file)
            throw Failure(
                FailureCode::FileAccess,
                QStringLiteral("%1 has no part %2").arg(m_shownName, QString::fromLatin1(name)));
        QByteArray xml;
        char chunk[16 * 1024];
        for (zip_int64_t n; (n = libzip().zip_fread(file, chunk, sizeof chunk)) > 0;)
            xml.append(chunk, static_cast<qsizetype>(n));
        libzip().zip_fclose(file);

        // The columns' series of these numbers become a line chart of the
        // plot area with axes of its own: a hidden category axis and a
        // value axis on the right, crossing at the end.
        pugi::xml_document chart;
        if (!chart.load_buffer(xml.constData(), static_cast<size_t>(xml.size())))
            throw Failure(
                FailureCode::FileAccess,
                QStringLiteral("The chart part %1 cannot be read").arg(QString::fromLatin1(name)));
        pugi::xml_node plot = chart.document_element().child("c:chart").child("c:plotArea");
        pugi::xml_node bars = plot.child("c:barChart");
        // The new axes go after the last value axis, which keeps every axis after the chart
        // groups.
        pugi::xml_node lastAxis = plot.last_child();
        while (lastAxis && std::string_view(lastAxis.name()) != "c:valAx")
            lastAxis = lastAxis.previous_sibling();
        if (!bars || !lastAxis)
            throw Failure(
                FailureCode::FileAccess,
                QStringLiteral("The chart part %1 has no columns").arg(QString::fromLatin1(name)));
        // Inserted right after the columns, so the line group comes before the axes as the schema
        // requires.
        pugi::xml_node line = plot.insert_child_after("c:lineChart", bars);
        line.append_child("c:grouping").append_attribute("val") = "standard";
        line.append_child("c:varyColors").append_attribute("val") = "0";
        int position = 0;
        std::vector<pugi::xml_node> moved;
        // Series are collected first and moved afterwards, because moving a node while iterating
        // its siblings would cut the walk short.
        for (pugi::xml_node series : bars.children("c:ser")) {
            if (std::find(seriesNumbers.begin(), seriesNumbers.end(), position++)
                != seriesNumbers.end())
                moved.push_back(series);
        }
        for (pugi::xml_node series : moved) {
            // Column series carry invertIfNegative, which a line series cannot hold.
            series.remove_child("c:invertIfNegative");
            line.append_move(series);
        }
        line.append_child("c:marker").append_attribute("val") = "1";
        // Axis numbers of their own: the library numbers its axes 5001xxxx.
        const std::string categoryAxisId = std::to_string(90000000 + 2 * number);
        // Chart 3 gets 90000006 for its category axis and 90000007 for its value axis, so no two
        // charts share axis numbers.
        const std::string valueAxisId = std::to_string(90000001 + 2 * number);
        const char *kCategoryAxis = categoryAxisId.c_str();
        const char *kValueAxis = valueAxisId.c_str();
        line.append_child("c:axId").append_attribute("val") = kCategoryAxis;
        line.append_child("c:axId").append_attribute("val") = kValueAxis;

        pugi::xml_node categories = insertAxis(
            plot, lastAxis, {"c:catAx", kCategoryAxis, true, "b", kValueAxis, "autoZero"});
        // The hidden category axis crosses the new value axis. That axis sits on the right and
        // crosses at max, so it stays at the plot's far end.
        insertAxis(plot, categories, {"c:valAx", kValueAxis, false, "r", kCategoryAxis, "max"});

        std::ostringstream text;
        chart.save(text, "", pugi::format_raw);
        parts.push_back(text.str());
        zip_source_t *source
            = libzip().zip_source_buffer(archive, parts.back().data(), parts.back().size(), 0);
        // On success zip_file_replace takes over the source, so it is freed here only when the
        // replace fails.
        if (!source
            || libzip().zip_file_replace(archive, static_cast<zip_uint64_t>(index), source, 0)
                < 0) {
            if (source)
                libzip().zip_source_free(source);
            throw Failure(FailureCode::FileAccess,
                          QStringLiteral("Cannot write the chart part %1 of %2: %3")
                              .arg(QString::fromLatin1(name), m_shownName,
                                   QString::fromUtf8(libzip().zip_strerror(archive))));
        }
    }
    // The archive is written at close. Only then is the guard dismissed, so a failed close still
    // discards it.
    if (libzip().zip_close(archive) != 0)
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot write %1: %2")
                          .arg(m_shownName, QString::fromUtf8(libzip().zip_strerror(archive))));
    discard.dismiss();
}

void WorkbookWriter::close()
{
    if (!m_workbook)
        throw Failure(FailureCode::ObjectNotSet, QStringLiteral("The workbook is not open"));
    // Cleared before closing, so a throw below cannot make discard or the destructor free the
    // workbook a second time.
    lxw_workbook *workbook = m_workbook;
    m_workbook = nullptr;
    m_sheet = nullptr;
    // Frees the workbook whatever the outcome.
    const lxw_error error = xlsxWriter().workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throwWorkbookFailure(QStringLiteral("Cannot write %1").arg(m_shownName), error);
    // Runs only after the file is complete, since it edits the written archive.
    addSecondAxes();
    // The library does not check the writes of its own temporary files: a
    // full disk there gives a well-formed workbook that lacks rows.
    const qint64 lastRow = lastRowOfFirstSheet(m_path, m_shownName);
    // Only the first sheet is checked. Writing 100 rows from row 0 leaves m_lastRow at 99, and the
    // sheet must read back as 100.
    if (lastRow != m_lastRow + 1)
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot write %1: it holds %2 of %3 rows (is the disk full?)")
                          .arg(m_shownName)
                          .arg(lastRow)
                          .arg(m_lastRow + 1));
}

void WorkbookWriter::discard()
{
    // Frees an unfinished workbook without writing it.
    if (m_workbook)
        xlsxWriter().lxw_workbook_free(m_workbook);
    m_workbook = nullptr;
    m_sheet = nullptr;
}

} // namespace rzt::output
