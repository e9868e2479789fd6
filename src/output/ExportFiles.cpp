/*
 * Implements the export buttons of the two preview windows. It builds the save-dialog requests,
 * remembers the folder of the last export in the settings store, and writes the grid as
 * comma-separated text or as workbooks. Every writer goes through ExportTarget, so output is
 * written under a temporary name and replaces the chosen file only on commit, either alone or as
 * one file of a ReplacementSet. A workbook export takes one of three paths: split new workbooks
 * for large grids of the second preview, a copy of the template when one is in the program's
 * folder, or else one new workbook. Each step runs inside trap() under a label made of the window
 * name and the routine name.
 */
#include "output/ExportFiles.h"

#include "output/CsvExport.h"
#include "output/ExportTarget.h"
#include "output/WorkbookWriter.h"
#include "output/XlsxTemplate.h"
#include "shell/ErrorLog.h"
#include "shell/Failure.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/Grid.h"
#include "shell/Interruption.h"
#include "shell/SafeFile.h"
#include "shell/SettingsStore.h"
#include "shell/UserInterface.h"

#include <QDir>
#include <QFileInfo>
#include <QPoint>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>

namespace rzt::output {

namespace {

// These window names become the prefix of every failure label built by label().
QString windowName(ExportWindow window)
{
    return window == ExportWindow::Print ? QStringLiteral("frmPrint")
                                         : QStringLiteral("frmVSPBlank");
}

// For example, ExportWindow::Print with "cmdSaveXLS_Click" gives "frmPrint_cmdSaveXLS_Click".
QString label(ExportWindow window, const char *routine)
{
    return windowName(window) + QLatin1Char('_') + QLatin1String(routine);
}

// The file dialog may have moved the current folder.
void resetCurrentFolder()
{
    // With no program folder known, the current folder is left wherever the dialog put it.
    const QString folder = globals().program.folder;
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
}

// Where the folder of the last export is kept, beside the last criteria.
const QString kLastSection = QStringLiteral("Last");
const QString kFolderKey = QStringLiteral("ExportFolder");

void reportUnopenable(const QString &fileName)
{
    userInterface().messageDialog(QStringLiteral("無法開啟輸出檔:") + fileName, QString(), true,
                                  QStringLiteral("確定"), QString());
}

// The cells the charts draw, as columns by row: they are written as figures.
QHash<int, QSet<int>> chartedCells(const std::vector<ReportChart> &charts)
{
    // The map is keyed by grid row (y), then by column (x), so Save2SampleXLS can hand each
    // appended row its own column set. A cell drawn by several series is kept once.
    QHash<int, QSet<int>> cells;
    for (const ReportChart &chart : charts) {
        for (const ChartSeries &series : chart.series) {
            for (const GridRange &run : series.values) {
                for (int i = 0; i < run.size(); ++i)
                    cells[run.cell(i).y()].insert(run.cell(i).x());
            }
        }
    }
    return cells;
}

// Writes a new workbook of the grid rows firstRow..lastRow. With a counted
// label the log names the step that failed: 0 before the sheet exists, 1
// once it does, then one more before each row.
bool writeNewWorkbook(const QString &labelText, bool counted, const Grid &grid,
                      const QString &fileName, int firstRow, int lastRow, ReplacementSet *into,
                      const std::vector<ReportChart> &charts = {})
{
    // Pending user-interface events are handled before the write, which may take long.
    userInterface().processEvents();
    // trap() reads the label when a failure is logged, so the label follows
    // the count.
    QString currentLabel = counted ? labelText + QLatin1Char('0') : labelText;

    ExportTarget target(fileName, into);
    WorkbookWriter book;
    bool opened = false;
    // Creating the target and opening the workbook share one trap under the starting label. A
    // throw, such as from a chosen name that is not a regular file, is logged and shown by trap.
    if (!trap(currentLabel, ShowErrMsg,
              [&] { opened = target.create() && book.open(target.temporaryPath(), fileName); }))
        return false; // a target that must not be replaced, or no workbook library
    // A false from create() (the folder does not take the file) or from open() does not throw. It
    // is told to the user through the message dialog instead.
    if (!opened) {
        reportUnopenable(fileName);
        return false;
    }
    // A worked label trace: "frmVSPBlank_SaveBigXLS:0" applies while the workbook opens, ":1" once
    // the header row is written, and ":2" before the first grid row. So a failure in the k-th row
    // of the range (from 0) is logged with count k + 2.
    int count = 0;
    auto step = [&] {
        ++count;
        if (counted)
            currentLabel = labelText + QString::number(count);
    };

    const int columns = grid.columnCount();
    // The range is clamped to the grid. Slice 2 of a 120000-row grid asks for rows 100000 to
    // 149999 and gets 100000 to 119999. When the clamped first row is past the last row (slice 2
    // of exactly 100000 rows), the loop below writes nothing and only the header row remains.
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, grid.rowCount() - 1);
    // The cells the charts draw are figures; charts go with a whole grid.
    QSet<QPoint> figures;
    // Only a range starting at row 0 collects chart cells. The slices from SaveBigXLS pass no
    // charts at all.
    if (firstRow == 0) {
        for (const ReportChart &chart : charts) {
            for (const ChartSeries &series : chart.series) {
                for (const GridRange &run : series.values) {
                    for (int i = 0; i < run.size(); ++i)
                        figures.insert(run.cell(i));
                }
            }
        }
    }
    return trap(
        currentLabel, ShowErrMsg,
        [&] {
            book.addSheet(kReportSheetName);
            for (int column = 0; column < columns; ++column)
                book.writeText(0, column, QLatin1Char('F') + QString::number(column));
            step();
            int sheetRow = 1;
            for (int row = firstRow; row <= lastRow; ++row, ++sheetRow) {
                step();
                for (int column = 0; column < columns; ++column) {
                    const QString text = grid.text(row, column);
                    // The points are stored as (column, row), matching QPoint(x, y) from
                    // GridRange::cell(). Only these cells are written as figures; every other cell
                    // stays text.
                    if (figures.contains(QPoint(column, row)))
                        book.writeFigure(sheetRow, column, workbookCellText(text));
                    else
                        book.writeText(sheetRow, column, workbookCellText(text));
                }
            }
            if (firstRow == 0) {
                for (const ReportChart &chart : charts)
                    book.addChartSheet(chart, grid, kReportSheetName, 1);
            }
            // The workbook is closed before commit so that only a complete file is put in place.
            // If anything above throws, the cleanup discards the workbook, commit() is never
            // reached, and the chosen file is not replaced.
            book.close();
            target.commit();
        },
        [&] { book.discard(); });
}

} // namespace

QString SaveDialogRequest::nameFilters() const
{
    // The filter is split into description and pattern pairs. With "csv檔案(*.csv)|*.csv|所有檔案|*.*|"
    // the trailing "|" gives a fifth, empty part, and the condition i + 1 < size drops it.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts[i];
        const QString &patterns = parts[i + 1];
        // An empty pair, as "||" would make, adds no entry to the dialog.
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        const QString shownPatterns = QLatin1Char('(') + patterns + QLatin1Char(')');
        // A description that already shows its patterns is kept as it is. "所有檔案" becomes "所有檔案
        // (*.*)", while "csv檔案(*.csv)" stays unchanged.
        filters << (description.endsWith(shownPatterns)
                        ? description
                        : description + QLatin1Char(' ') + shownPatterns);
    }
    return filters.join(QLatin1String(";;"));
}

QString defaultExportName(const QString &fvHeader, const QString &executableName)
{
    return fvHeader.isEmpty() ? executableName + QStringLiteral("報表輸出") : fvHeader;
}

QString fileNameSafe(const QString &text)
{
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    QString safe;
    safe.reserve(text.size());
    // The text is trimmed before replacing, so characters replaced with "-" are never cut by the
    // end-trimming below. Example: " 報表: 11/15. " becomes "報表- 11-15." and then "報表- 11-15".
    for (const QChar c : text.trimmed())
        safe += unsafe.contains(c) || c.category() == QChar::Other_Control ? QLatin1Char('-') : c;
    qsizetype begin = 0;
    qsizetype end = safe.size();
    const auto trimmed = [](QChar c) { return c.isSpace() || c == QLatin1Char('.'); };
    while (begin < end && trimmed(safe.at(begin)))
        ++begin;
    while (end > begin && trimmed(safe.at(end - 1)))
        --end;
    return safe.mid(begin, end - begin);
}

SaveDialogRequest saveDialogFor(const QString &suffix, const QString &fvHeader,
                                const QString &executableName, const QString &period)
{
    // Example: an empty fvHeader, executable "ABC" and period "115-11" give "ABC報表輸出_115-11", then
    // "ABC報表輸出_115-11.xlsx".
    QString name = defaultExportName(fvHeader, executableName);
    if (!period.isEmpty())
        name += QLatin1Char('_') + period;
    name = fileNameSafe(name);
    // A name that comes out empty stays empty rather than becoming a bare ".xlsx".
    return {name.isEmpty() ? name : name + QLatin1Char('.') + suffix, exportStartFolder(),
            QStringLiteral("%1檔案(*.%1)|*.%1|所有檔案|*.*|").arg(suffix), suffix};
}

SaveDialogRequest csvSaveDialog(const QString &fvHeader, const QString &executableName,
                                const QString &period)
{
    return saveDialogFor(QStringLiteral("csv"), fvHeader, executableName, period);
}

SaveDialogRequest workbookSaveDialog(const QString &fvHeader, const QString &executableName,
                                     const QString &period)
{
    return saveDialogFor(QStringLiteral("xlsx"), fvHeader, executableName, period);
}

SaveDialogRequest pdfSaveDialog(const QString &fvHeader, const QString &executableName,
                                const QString &period)
{
    return saveDialogFor(QStringLiteral("pdf"), fvHeader, executableName, period);
}

QString exportStartFolder()
{
    QString remembered;
    // A failed read leaves remembered empty, so the fall-backs below apply.
    skip([&] { remembered = ReadSetting(kOwnSettingsApplication, kLastSection, kFolderKey); });
    // A remembered folder is used only if it is absolute and still exists as a folder. A relative
    // value or a removed folder falls through.
    if (!remembered.isEmpty() && QDir::isAbsolutePath(remembered) && QFileInfo(remembered).isDir())
        return remembered;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void rememberExportFolder(const QString &exportedFile)
{
    trap(QStringLiteral("rememberExportFolder"), LogErrMsg, [&] {
        // The stored value is the folder holding the file, not the file itself.
        WriteSetting(kOwnSettingsApplication, kLastSection, kFolderKey,
                     QFileInfo(exportedFile).absolutePath());
    });
}

bool isExportPath(const QString &chosenName)
{
    // A relative name is refused as well, with no message.
    return !chosenName.isEmpty() && QDir::isAbsolutePath(chosenName);
}

QString workbookSliceName(const QString &chosenName, int slice)
{
    const QFileInfo chosen(chosenName);
    // The folder is taken textually, with its trailing separator, by cutting the file name off the
    // chosen path. completeBaseName() drops only the last suffix, and ".xlsx" is always appended.
    // So "/out/a.b.xls" with slice 1 gives "/out/a.b_1.xlsx".
    const QString folder = chosenName.left(chosenName.size() - chosen.fileName().size());
    return folder + chosen.completeBaseName() + QLatin1Char('_') + QString::number(slice)
        + QLatin1String(".xlsx");
}

bool saveCsvClicked(ExportWindow window, const Grid &grid, const QString &chosenName,
                    std::optional<TextEncoding> encoding, ReplacementSet *into)
{
    if (!isExportPath(chosenName))
        return false;
    bool written = false;
    trap(label(window, "cmdSaveDoc_Click"), ShowErrMsg, [&] {
        // The settings file is read only when the caller gave no encoding. An unknown setting
        // throws inside the trap, so nothing is written.
        saveCsv(grid, chosenName, encoding ? *encoding : csvExportEncoding(), into);
        // This is reached only when saveCsv returned without throwing.
        written = true;
        if (window == ExportWindow::VSPBlank)
            resetCurrentFolder();
    });
    return written;
}

bool saveXlsClicked(ExportWindow window, const Grid &grid, const QString &chosenName,
                    ReplacementSet *into, const std::vector<ReportChart> &charts)
{
    if (!isExportPath(chosenName))
        return false;
    bool written = false;
    trap(label(window, "cmdSaveXLS_Click"), ShowErrMsg, [&] {
        const int rows = grid.rowCount();
        // Only the second preview splits, and only above kWorkbookSliceRows rows. The split path
        // carries no charts and does not reset the current folder.
        if (window == ExportWindow::VSPBlank && rows > kWorkbookSliceRows) {
            // Slices 0 to rows / kWorkbookSliceRows, one set of workbooks: the
            // first that fails fails the set. A count of rows that is a whole
            // multiple of the slice ends in a workbook that holds only its
            // column names.
            ReplacementSet own;
            ReplacementSet &set = into ? *into : own;
            // Example: 120000 rows give 3 parts, covering rows 0–49999, 50000–99999 and
            // 100000–119999 (the last one clamped in writeNewWorkbook).
            const int parts = rows / kWorkbookSliceRows + 1;
            for (int slice = 0; slice < parts; ++slice) {
                const int first = slice * kWorkbookSliceRows;
                // The first slice that fails ends the lambda with written still false. The own set
                // is then never committed, so no earlier slice replaces its file either.
                if (!SaveBigXLS(grid, workbookSliceName(chosenName, slice), first,
                                first + kWorkbookSliceRows - 1, &set))
                    return;
            }
            // Leftover slices from a larger earlier export are retired from the next index upward.
            // This stops at the first name that neither exists nor is a dangling link, so slices
            // after a gap are left alone.
            for (int slice = parts;; ++slice) {
                const QString stale = workbookSliceName(chosenName, slice);
                const QFileInfo info(stale);
                if (!info.exists() && !info.isSymLink())
                    break;
                set.retire(stale);
            }
            // A caller's set is left for the caller to commit.
            if (!into)
                own.commit();
            written = true;
            return;
        }
        const QString templatePath
            = globals().program.folder + QLatin1Char('/') + kTemplateFileName;
        // A template that exists as a regular file selects the copy path; otherwise a new workbook
        // is written.
        written = QFileInfo(templatePath).isFile()
            ? Save2SampleXLS(window, grid, chosenName, templatePath, into, charts)
            : Save2XLS(window, grid, chosenName, into, charts);
        resetCurrentFolder();
    });
    return written;
}

bool Save2XLS(ExportWindow window, const Grid &grid, const QString &fileName, ReplacementSet *into,
              const std::vector<ReportChart> &charts)
{
    // Only the second preview counts steps. Its label ends in ":" so the count reads as in
    // "Save2XLS:3".
    const bool counted = window == ExportWindow::VSPBlank;
    return writeNewWorkbook(label(window, counted ? "Save2XLS:" : "Save2XLS"), counted, grid,
                            fileName, 0, grid.rowCount() - 1, into, charts);
}

bool SaveBigXLS(const Grid &grid, const QString &fileName, int firstRow, int lastRow,
                ReplacementSet *into)
{
    // Always counted and always under the second preview's label, since only that window splits.
    return writeNewWorkbook(label(ExportWindow::VSPBlank, "SaveBigXLS:"), true, grid, fileName,
                            firstRow, lastRow, into);
}

bool Save2SampleXLS(ExportWindow window, const Grid &grid, const QString &fileName,
                    const QString &templatePath, ReplacementSet *into,
                    const std::vector<ReportChart> &charts)
{
    // The copy belongs to the button: when it fails, nothing has been written.
    ExportTarget target(fileName, into);
    // A failure here, such as an unreadable template or an unusable folder, leaves the chosen file
    // untouched.
    if (!trap(label(window, "cmdSaveXLS_Click"), ShowErrMsg,
              [&] { target.copyFrom(templatePath); }))
        return false;

    userInterface().processEvents();
    XlsxTemplate book;
    // The copy was just made: a copy that does not open is a damaged
    // template, not an output that cannot be written.
    const auto damaged = [&](const QString &why) {
        return Failure(
            FailureCode::FileAccess,
            QStringLiteral("The workbook template %1 is damaged: %2").arg(templatePath, why));
    };
    // This step uses the routine's own label, not the button's.
    if (!trap(label(window, "Save2SampleXLS"), ShowErrMsg, [&] {
            QString why;
            if (!book.open(target.temporaryPath(), &why))
                throw damaged(QStringLiteral("it is not a workbook (%1)").arg(why));
        }))
        return false;
    const int columns = grid.columnCount();
    return trap(
        label(window, "Save2SampleXLS"), ShowErrMsg,
        [&] {
            // A part of the copy that cannot be read is the template's fault,
            // named as found in the copy.
            const auto inTemplate = [&](const Failure &failure) {
                const QString copy = target.temporaryPath();
                if (!QString(failure.description()).contains(copy))
                    return failure;
                return damaged(QString(failure.description())
                                   .replace(copy, QFileInfo(templatePath).fileName()));
            };
            try {
                book.selectSheet(kReportSheetName);
            } catch (const Failure &failure) {
                throw inTemplate(failure);
            }
            // Grid row r is sheet row rowOffset + r (from 0).
            const int rowOffset = book.rowsAbove();
            const QHash<int, QSet<int>> figures = chartedCells(charts);
            QStringList texts;
            for (int row = 0; row < grid.rowCount(); ++row) {
                texts.clear();
                for (int column = 0; column < columns; ++column)
                    texts << workbookCellText(grid.text(row, column)).toString();
                try {
                    // Rows that carry no chart cell get an empty set from value(), so every cell
                    // of those rows is written as text.
                    book.appendRow(texts, figures.value(row));
                } catch (const Failure &failure) {
                    throw inTemplate(failure); // its styles, for a figure
                }
            }
            if (!charts.empty()) {
                // The charts are written by the workbook library into a
                // workbook of their own, whose chart sheets then join the
                // copy: the same table sheet name, the same cells.
                QTemporaryFile scratch(QDir::tempPath()
                                       + QStringLiteral("/rzt-charts-XXXXXX.xlsx"));
                // The temporary file's handle is closed below so the workbook library can open it
                // by name. QTemporaryFile still removes the file when scratch goes out of scope.
                if (!scratch.open())
                    throw Failure(FailureCode::FileAccess,
                                  QStringLiteral("Cannot create a temporary file: %1")
                                      .arg(scratch.errorString()));
                const InterruptionCleanup scratchCleanup(QFile::encodeName(scratch.fileName()));
                scratch.close();
                WorkbookWriter chartBook;
                if (!chartBook.open(scratch.fileName(), fileName))
                    throw Failure(FailureCode::FileAccess,
                                  QStringLiteral("Cannot start the charts of %1").arg(fileName));
                // Reserving the copy's sheet names keeps the chart sheets from clashing with the
                // template's sheets. The table sheet is recreated under the copy's sheet name with
                // the same row offset, so the chart series point at the copy's real cells once the
                // sheets join it.
                chartBook.reserveSheetNames(book.sheetNames());
                chartBook.addSheet(book.sheetName());
                for (const ReportChart &chart : charts)
                    chartBook.addChartSheet(chart, grid, book.sheetName(), rowOffset);
                chartBook.close();
                try {
                    book.addSheetsOf(scratch.fileName());
                } catch (const Failure &failure) {
                    throw inTemplate(failure);
                }
            }
            // As with a new workbook, the file is saved before commit, and a failure anywhere
            // discards the workbook and leaves the chosen file unreplaced.
            book.save();
            target.commit();
        },
        [&] { book.discard(); });
}

} // namespace rzt::output
