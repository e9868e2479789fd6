#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace rzt::output {

// Adds rows of text cells to a worksheet of an existing .xlsx workbook, below
// the rows it already uses, keeping everything else of the workbook as it
// is: other sheets, styles, merged cells, the sheet's own rows and their
// formatting. The workbook file is rewritten by save() only.
//
// A row counts as used when it holds at least one cell, a formatted empty
// cell included. Empty rows below the used ones that carry only formatting
// (a height, a style) keep it when new cells are written into them. A new
// cell takes the style of its row when the row has one, else that of its
// column.
class XlsxTemplate
{
public:
    XlsxTemplate();
    // Discards what save() has not written.
    ~XlsxTemplate();

    XlsxTemplate(const XlsxTemplate &) = delete;
    XlsxTemplate &operator=(const XlsxTemplate &) = delete;

    // False when path cannot be opened as a workbook (a zip archive); why
    // then gets the archive library's reason.
    bool open(const QString &path, QString *why = nullptr);
    // Chooses the sheet whose name matches name, ignoring case, as sheet
    // names do. Throws Failure when the workbook has no such sheet or its
    // parts cannot be read.
    void selectSheet(const QString &name);
    // The name of the chosen sheet as the workbook spells it, and the names
    // of all its sheets.
    QString sheetName() const;
    QStringList sheetNames() const;
    // The rows the chosen sheet uses above the new ones: the row (from 0)
    // of the n-th new row is rowsAbove() + n.
    int rowsAbove() const;
    // Writes texts as text cells of the next row, from the first column on.
    // The texts of figureColumns (from 0) that show a figure (workbookFigure)
    // become number cells, shown as the text shows it through the cell's
    // style with that number format. Empty texts leave their cells empty.
    // Throws Failure.
    void appendRow(const QStringList &texts, const QSet<int> &figureColumns = {});
    // Adds the sheets of the workbook at path after its first one to the
    // end of this workbook, with the parts they draw (drawings, charts),
    // renamed where this workbook has parts of their names. Their names and
    // formulas stay as they are: the sheets must be named apart from this
    // workbook's (sheetNames()), and refer to its sheets by their names.
    // Throws Failure.
    void addSheetsOf(const QString &path);
    // Writes the workbook back to its file. Throws Failure.
    void save();
    // Closes the workbook without changing its file.
    void discard();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rzt::output
