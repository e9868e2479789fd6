#pragma once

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
    // Writes texts as text cells of the next row, from the first column on.
    // Empty texts leave their cells empty. Throws Failure.
    void appendRow(const QStringList &texts);
    // Writes the workbook back to its file. Throws Failure.
    void save();
    // Closes the workbook without changing its file.
    void discard();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rzt::output
