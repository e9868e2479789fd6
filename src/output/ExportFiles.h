#pragma once

#include "output/ReportChart.h"
#include "shell/Codepage.h"

#include <QString>

#include <optional>
#include <vector>

namespace rzt {
class Grid;
class ReplacementSet;
} // namespace rzt

namespace rzt::output {

// The two preview windows that export their grid. They differ in their
// failure labels, in the split of large workbooks, and in which exports set
// the current folder back to the program's folder.
enum class ExportWindow {
    Print, // the report preview, frmPrint
    VSPBlank, // the second preview, frmVSPBlank
};

// The workbook sheet the export writes, in new workbooks and in the template.
inline const QString kReportSheetName = QStringLiteral("REPORT");
// The template workbook in the program's folder.
inline const QString kTemplateFileName = QStringLiteral("Report.xlsx");
// The second preview splits larger exports into workbooks of this many rows.
inline constexpr int kWorkbookSliceRows = 50000;

// What the save dialog of an export button is opened with.
struct SaveDialogRequest
{
    QString proposedName;
    // The folder it opens in.
    QString folder;
    // As the program states it: descriptions and patterns joined by "|".
    QString filter;
    // Added to a name typed without one.
    QString defaultSuffix;

    // The filter in the form QFileDialog takes: "csv檔案(*.csv);;所有檔案 (*.*)".
    QString nameFilters() const;
};

// fvHeader when it is not empty, else the executable's name + "報表輸出".
QString defaultExportName(const QString &fvHeader, const QString &executableName);
// text as a part of a file name: each character that is unsafe in a file
// name here or on Windows ("/", "\\", ":", "*", "?", quotes, "<", ">", "|",
// control characters) becomes "-", and blanks and dots at either end go.
QString fileNameSafe(const QString &text);
// The save dialog of the files with suffix: the default name, with "_" and
// the period after it when there is one (營收彙總表_115-11.xlsx), made safe
// as a file name; the filter "<suffix>檔案(*.<suffix>)|*.<suffix>|所有檔案|*.*|";
// the folder exportStartFolder().
SaveDialogRequest saveDialogFor(const QString &suffix, const QString &fvHeader,
                                const QString &executableName, const QString &period = {});
SaveDialogRequest csvSaveDialog(const QString &fvHeader, const QString &executableName,
                                const QString &period = {});
SaveDialogRequest workbookSaveDialog(const QString &fvHeader, const QString &executableName,
                                     const QString &period = {});
SaveDialogRequest pdfSaveDialog(const QString &fvHeader, const QString &executableName,
                                const QString &period = {});

// The folder the save dialogs open in: the folder of the user's last
// export, kept in the settings store, while it is there; else the user's
// documents folder, else the home folder. A store that cannot be read
// counts as none.
QString exportStartFolder();
// Keeps the folder of the file the user just exported to, for the next
// save dialog. A store that cannot be written is logged, and the dialog
// opens in the documents folder again.
void rememberExportFolder(const QString &exportedFile);

// Only a full (absolute) path from the dialog is written to; anything else,
// among it the empty name of a cancelled dialog, means no export.
bool isExportPath(const QString &chosenName);

// The workbook of slice k of a split export: "/out/list.xlsx" gives
// "/out/list_0.xlsx", "/out/list_1.xlsx"...; the extension is that after the
// file name's last ".", and a name without one is kept whole.
QString workbookSliceName(const QString &chosenName, int slice);

// The exports below replace their files themselves, or, given a set, write
// and finish them in it and leave it to the set to put them in place with
// the other files of the set (ReplacementSet).

// The button "存檔CSV": writes the grid as comma-separated text to the
// chosen file, in the given encoding or, without one, the settings file's.
// Answers true when the file was written; a failure is logged under the
// button's label and shown, and leaves any previous file as it was.
bool saveCsvClicked(ExportWindow window, const Grid &grid, const QString &chosenName,
                    std::optional<TextEncoding> encoding = std::nullopt,
                    ReplacementSet *into = nullptr);

// The button "存檔XLS": the chosen file becomes a copy of the template in
// the program's folder (globals().program) with the grid added, or without
// the template a new workbook. The second preview writes a grid of more than
// kWorkbookSliceRows rows as new workbooks (workbookSliceName) of the slices
// 0 to rows / kWorkbookSliceRows. The slices are one set: they replace the
// previous ones all together or not at all, and the parts of a previous,
// larger set beyond the new last one (the next slice names, as far as they
// follow each other) are removed with it.
// A new workbook and a template copy carry the charts, each on a sheet of
// its own after the table's (WorkbookWriter::addChartSheet; in a copy, after
// the template's sheets), and the cells they draw as number cells; split
// workbooks carry none.
// Answers true when every workbook was written.
bool saveXlsClicked(ExportWindow window, const Grid &grid, const QString &chosenName,
                    ReplacementSet *into = nullptr, const std::vector<ReportChart> &charts = {});

// A new workbook at fileName: sheet "REPORT", a first row of the column
// names F0, F1, ..., then one row per grid row, every cell a text cell
// without leading and trailing spaces. A file that cannot be created is
// reported in the message dialog; other failures are logged and shown.
// Either way a previous file stays as it was. Answers true when written.
// With charts, as saveXlsClicked says.
bool Save2XLS(ExportWindow window, const Grid &grid, const QString &fileName,
              ReplacementSet *into = nullptr, const std::vector<ReportChart> &charts = {});
// The same for the grid rows firstRow to lastRow (as far as the grid goes).
bool SaveBigXLS(const Grid &grid, const QString &fileName, int firstRow, int lastRow,
                ReplacementSet *into = nullptr);
// A copy of templatePath at fileName with the grid rows added to its sheet
// "REPORT" below the rows it uses, into its first columns. A template that
// is not a workbook, or one whose parts cannot be read, is a failure that
// names the template (and the part). With charts, as saveXlsClicked says:
// their series refer to the copy's own sheet and cells.
bool Save2SampleXLS(ExportWindow window, const Grid &grid, const QString &fileName,
                    const QString &templatePath, ReplacementSet *into = nullptr,
                    const std::vector<ReportChart> &charts = {});

} // namespace rzt::output
