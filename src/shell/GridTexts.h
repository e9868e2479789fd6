#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <QtGlobal>

namespace rzt {

// The cell texts of a Grid, rows × columns, kept in little more memory than
// their characters take: an export grid of a hundred thousand rows holds
// them in one byte buffer instead of a string object per cell.
//
// Each row's texts lie one after another in the buffer, and each cell keeps
// only where its text ends in its row. A text whose characters all lie below
// U+0100 takes one byte per character, any other text two (its UTF-16 code
// units as given), so every text reads back exactly as it was set.
//
// Changing a cell rewrites its row: in place when the row is the last one
// in the buffer or the text keeps its size, else at the buffer's end. The
// space of rows given up is reclaimed once it makes up half the buffer.
//
// Rows and columns count from 0; the caller checks them.
class GridTexts
{
public:
    int rowCount() const { return static_cast<int>(m_rowStarts.size()); }
    int columnCount() const { return m_columns; }

    // Cells keep their text as long as their column still exists; new
    // columns are empty.
    void setColumnCount(int columns);
    // Inserts count empty rows before row (0 to rowCount()).
    void insertRows(int row, int count);
    // Drops the rows from rows on.
    void truncate(int rows);
    // Inserts before row a row made of line split at separator (not empty):
    // the first piece goes to column 0, the next to column 1 and so on.
    // Pieces beyond the column count are dropped; missing ones leave their
    // cells empty.
    void insertLine(int row, QStringView line, QStringView separator);

    QString text(int row, int column) const;
    void setText(int row, int column, QStringView text);
    // Whether the cell holds exactly text.
    bool holds(int row, int column, QStringView text) const;

private:
    // Where a cell's text lies in the buffer.
    struct Span
    {
        qsizetype begin;
        qsizetype end;
        bool wide; // UTF-16, else one byte per character
    };

    Span span(int row, int column) const;
    // The bytes the texts of row take.
    qsizetype rowSize(int row) const;
    quint32 *endsOf(int row) { return m_ends.data() + qsizetype(row) * m_columns; }
    const quint32 *endsOf(int row) const { return m_ends.constData() + qsizetype(row) * m_columns; }
    // Appends text to the buffer; answers whether it went as UTF-16.
    bool append(QStringView text);
    void giveUp(qsizetype bytes);
    void compact();

    QByteArray m_bytes;
    // Per row, where its texts begin in m_bytes.
    QList<qsizetype> m_rowStarts;
    // Per cell, row by row: the end of its text, counted in bytes from the
    // start of its row, with kWide set for a UTF-16 text.
    QList<quint32> m_ends;
    int m_columns = 0;
    qsizetype m_unused = 0; // bytes of m_bytes that no row uses
};

} // namespace rzt
