#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <QStringView>

struct lxw_workbook;
struct lxw_worksheet;

namespace rzt::output {

// The text a workbook cell gets from an export grid cell: the cell's text
// without its leading and trailing spaces.
QStringView workbookCellText(QStringView text);

// True when text holds "_xHHHH_" (four hex digits) at position at: the form
// in which a workbook carries characters that XML cannot, so a literal one
// must have its "_" escaped in turn.
bool isCharacterEscapeAt(QStringView text, qsizetype at);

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
    // Adds the worksheet that the following cells go to. Throws Failure.
    void addSheet(const QString &name);
    // Writes text as a text cell (never a formula or a number); rows and
    // columns count from 0. Throws Failure, e.g. for a text longer than a
    // cell holds.
    void writeText(int row, int column, QStringView text);
    // Writes the file and ends the workbook, then reads it back: it must
    // hold every row that got a text. Throws Failure.
    void close();
    // Ends the workbook without writing anything.
    void discard();

private:
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QByteArray m_path;
    QString m_shownName;
    int m_lastRow = -1; // the last row that got a text
    QStringEncoder m_encoder {QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    QByteArray m_utf8; // reused for every cell
};

} // namespace rzt::output
