/*
 * Keeps a table of text cells with per-row marks, colours and outline nodes, and reports each
 * change to one handler as a GridChange. The texts live in GridTexts, and m_rows runs parallel to
 * them with one Row per text row, so every method that adds or cuts rows updates both; m_columns
 * is kept the same way for columns. Which rows are hidden is worked out lazily from the outline
 * marks and cached until m_hiddenValid is cleared.
 */
#include "shell/Grid.h"

#include "shell/Failure.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace rzt {

// Delegates to the three-count constructor, so a default grid has one row, and that row is fixed.
Grid::Grid()
    : Grid(1, 1, 1)
{ }

// A fixed row count above rows is lowered to rows, as cutting rows does.
Grid::Grid(int rows, int columns, int fixedRows)
    : m_columnSeparator(QStringLiteral("|"))
    , m_rowSeparator(QStringLiteral(";"))
{
    // All three counts are checked before any member is sized, so a negative count throws before
    // anything is built.
    checkNotNegative(rows, "row count");
    checkNotNegative(columns, "column count");
    checkNotNegative(fixedRows, "fixed row count");
    m_columns.resize(static_cast<size_t>(columns));
    m_texts.setColumnCount(columns);
    m_texts.insertRows(0, rows);
    m_rows.resize(static_cast<size_t>(rows));
    // Grid(0, 3) therefore gets 0 fixed rows, not the default 1.
    m_fixedRows = std::min(fixedRows, rows);
}

Grid::~Grid() = default;

// --- Shape -------------------------------------------------------------------

void Grid::setRowCount(int rows)
{
    checkNotNegative(rows, "row count");
    const int old = rowCount();
    if (rows == old)
        return;
    // Any change in row count shifts which rows a folded node covers, so the hidden-row cache is
    // dropped.
    m_hiddenValid = false;
    if (rows > old) {
        m_texts.insertRows(old, rows - old);
        m_rows.resize(static_cast<size_t>(rows));
        notify({GridChange::Kind::RowsInserted, old, rows - 1});
        return;
    }
    // Texts and marks are cut together so that m_rows stays as long as the text table; cutting 5
    // rows to 3 reports rows 3..4 as removed.
    m_texts.truncate(rows);
    m_rows.resize(static_cast<size_t>(rows));
    notify({GridChange::Kind::RowsRemoved, rows, old - 1});
    // The fixed count is lowered after the removal notice, so the view learns of the new layout
    // second.
    if (m_fixedRows > rows) {
        m_fixedRows = rows;
        notifyLayoutChanged();
    }
}

void Grid::setColumnCount(int columns)
{
    checkNotNegative(columns, "column count");
    const int old = columnCount();
    if (columns == old)
        return;
    const auto size = static_cast<size_t>(columns);
    m_columns.resize(size);
    m_texts.setColumnCount(columns);
    for (Row &row : m_rows) {
        // A row that has colours keeps exactly one entry per column, so cellBackground can index
        // it by column; rows without colours stay empty.
        if (row.extras && !row.extras->backgrounds.empty())
            row.extras->backgrounds.resize(size);
    }
    if (columns > old) {
        notify({GridChange::Kind::ColumnsInserted, -1, -1, old, columns - 1});
        return;
    }
    notify({GridChange::Kind::ColumnsRemoved, -1, -1, columns, old - 1});
}

void Grid::setFixedRowCount(int rows)
{
    checkNotNegative(rows, "fixed row count");
    // Growing the rows first keeps the fixed count within the row count. For example,
    // setFixedRowCount(3) on a one-row grid sends RowsInserted for rows 1..2 and then
    // LayoutChanged.
    if (rows > rowCount())
        setRowCount(rows);
    if (rows == m_fixedRows)
        return;
    m_fixedRows = rows;
    notifyLayoutChanged();
}

// --- Cells -------------------------------------------------------------------

QString Grid::text(int row, int column) const
{
    checkCell(row, column);
    return m_texts.text(row, column);
}

void Grid::setText(int row, int column, const QString &text)
{
    checkCell(row, column);
    m_texts.setText(row, column, text);
    notify({GridChange::Kind::CellsChanged, row, row, column, column});
}

void Grid::setSeparators(const QString &columnSeparator, const QString &rowSeparator)
{
    // Both separators are checked before either is stored, so a rejected call leaves the old pair
    // in place.
    if (columnSeparator.isEmpty() || rowSeparator.isEmpty())
        throw Failure(
            FailureCode::InvalidCall,
            QStringLiteral("Grid separators must not be empty (column \"%1\", row \"%2\")")
                .arg(columnSeparator, rowSeparator));
    m_columnSeparator = columnSeparator;
    m_rowSeparator = rowSeparator;
}

void Grid::appendRow(const QString &line)
{
    insertRow(rowCount(), line);
}

void Grid::insertRow(int row, const QString &line)
{
    if (row < 0 || row > rowCount())
        throw Failure(
            FailureCode::SubscriptOutOfRange,
            QStringLiteral("Cannot insert row %1 into a grid of %2 rows").arg(row).arg(rowCount()));
    // The texts go in first and the mark row is inserted at the same index, so both stay aligned.
    // The rows after it shift down, which is why the cache is reset.
    m_texts.insertLine(row, line, m_columnSeparator);
    m_rows.insert(m_rows.begin() + row, Row());
    m_hiddenValid = false;
    notify({GridChange::Kind::RowsInserted, row, row});
}

int Grid::findRow(const QString &text, int column, int fromRow) const
{
    checkColumn(column);
    // fromRow equal to rowCount() passes this check; the loop then runs zero times and the result
    // is -1.
    if (fromRow < 0 || fromRow > rowCount())
        throw Failure(FailureCode::SubscriptOutOfRange,
                      QStringLiteral("Cannot search from row %1 in a grid of %2 rows")
                          .arg(fromRow)
                          .arg(rowCount()));
    for (int row = fromRow; row < rowCount(); ++row) {
        if (m_texts.holds(row, column, text))
            return row;
    }
    return -1;
}

// --- Column titles -----------------------------------------------

void Grid::setColumnTitles(const QString &titles)
{
    // split keeps empty items, so an empty string gives one column and "a||b" gives three.
    const QStringList items = titles.split(QLatin1Char('|'));
    setColumnCount(static_cast<int>(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString title = items.at(i);
        Qt::Alignment alignment;
        // Only the first character is looked at: "^週日" becomes a centred column titled "週日", while
        // "店代號" keeps its whole text and gets empty alignment flags.
        if (title.startsWith(QLatin1Char('<')))
            alignment = Qt::AlignLeft;
        else if (title.startsWith(QLatin1Char('^')))
            alignment = Qt::AlignHCenter;
        else if (title.startsWith(QLatin1Char('>')))
            alignment = Qt::AlignRight;
        if (alignment)
            title.remove(0, 1);
        m_columns[static_cast<size_t>(i)].alignment = alignment;
        // Row 0 is written only when there is a fixed row; since fixed rows never exceed the row
        // count, row 0 then exists.
        if (m_fixedRows > 0)
            m_texts.setText(0, static_cast<int>(i), title);
    }
    if (m_fixedRows > 0)
        notify({GridChange::Kind::CellsChanged, 0, 0, 0, columnCount() - 1});
    // LayoutChanged is always sent, because the alignments changed even when there is no title
    // row.
    notifyLayoutChanged();
}

Qt::Alignment Grid::columnAlignment(int column) const
{
    checkColumn(column);
    return m_columns[static_cast<size_t>(column)].alignment;
}

// --- Row marks and colours ----------------------------------------------------

QString Grid::rowTag(int row) const
{
    checkRow(row);
    const Row &r = m_rows[static_cast<size_t>(row)];
    return r.extras ? r.extras->tag : QString();
}

void Grid::setRowTag(int row, const QString &tag)
{
    checkRow(row);
    // An empty tag on a row without extras allocates nothing, which keeps RowExtras to the few
    // rows that need it; the notice is sent either way.
    if (!tag.isEmpty() || m_rows[static_cast<size_t>(row)].extras)
        extras(row).tag = tag;
    notifyRowsChanged(row, row);
}

bool Grid::isRowSelected(int row) const
{
    checkRow(row);
    return m_rows[static_cast<size_t>(row)].selected;
}

void Grid::setRowSelected(int row, bool selected)
{
    checkRow(row);
    m_rows[static_cast<size_t>(row)].selected = selected;
    notifyRowsChanged(row, row);
}

std::optional<int> Grid::cellBackground(int row, int column) const
{
    checkCell(row, column);
    const Row &r = m_rows[static_cast<size_t>(row)];
    if (!r.extras || r.extras->backgrounds.empty())
        return std::nullopt;
    return r.extras->backgrounds[static_cast<size_t>(column)];
}

void Grid::setCellBackground(int row1, int column1, int row2, int column2,
                             std::optional<int> colour)
{
    checkCell(row1, column1);
    checkCell(row2, column2);
    const auto [top, bottom] = std::minmax(row1, row2);
    const auto [left, right] = std::minmax(column1, column2);
    for (int row = top; row <= bottom; ++row) {
        const Row &r = m_rows[static_cast<size_t>(row)];
        // Clearing colours on a row that has none is skipped, so no extras are allocated for it.
        if (!colour && (!r.extras || r.extras->backgrounds.empty()))
            continue;
        std::vector<std::optional<int>> &backgrounds = extras(row).backgrounds;
        // An empty vector grows to one entry per column before the fill. For example, corners
        // (4,2) and (1,0) fill columns 0..2 of rows 1..4.
        backgrounds.resize(m_columns.size());
        std::fill(backgrounds.begin() + left, backgrounds.begin() + right + 1, colour);
    }
    notify({GridChange::Kind::CellsChanged, top, bottom, left, right});
}

// --- Outline ------------------------------------------------------------------

void Grid::setOutlineNode(int row, int level)
{
    checkRow(row);
    checkNotNegative(level, "outline level");
    m_rows[static_cast<size_t>(row)].outlineLevel = level;
    m_hiddenValid = false;
    notifyLayoutChanged();
}

void Grid::clearOutlineNode(int row)
{
    checkRow(row);
    Row &r = m_rows[static_cast<size_t>(row)];
    // The folded flag is cleared as well, so a row made into a node again starts unfolded.
    r.outlineLevel = -1;
    r.folded = false;
    m_hiddenValid = false;
    notifyLayoutChanged();
}

bool Grid::isOutlineNode(int row) const
{
    return outlineLevel(row) >= 0;
}

int Grid::outlineLevel(int row) const
{
    checkRow(row);
    return m_rows[static_cast<size_t>(row)].outlineLevel;
}

void Grid::setFolded(int row, bool folded)
{
    // isOutlineNode checks the row first, so an out-of-range row throws SubscriptOutOfRange before
    // this InvalidCall check is reached.
    if (!isOutlineNode(row))
        throw Failure(
            FailureCode::InvalidCall,
            QStringLiteral("Row %1 is not an outline node and cannot be folded").arg(row));
    Row &r = m_rows[static_cast<size_t>(row)];
    if (r.folded == folded)
        return;
    r.folded = folded;
    m_hiddenValid = false;
    notifyLayoutChanged();
}

bool Grid::isFolded(int row) const
{
    checkRow(row);
    return m_rows[static_cast<size_t>(row)].folded;
}

bool Grid::isRowHidden(int row) const
{
    checkRow(row);
    updateHiddenRows();
    return m_hidden[static_cast<size_t>(row)];
}

// One pass from the top, keeping the nodes whose zone the current row lies
// in: a node closes the zones of the nodes at its own level and below.
void Grid::updateHiddenRows() const
{
    if (m_hiddenValid)
        return;
    struct OpenNode
    {
        int level;
        bool folded;
    };
    // open is a stack of the nodes whose zone still covers the current row, with levels rising
    // toward its top. foldedOpen counts the folded ones, so a row is hidden when any enclosing
    // node is folded.
    std::vector<OpenNode> open;
    int foldedOpen = 0;
    m_hidden.assign(m_rows.size(), false);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows[i];
        if (row.outlineLevel >= 0) {
            // Popping before the row gets its own verdict means a node is hidden only by folded
            // ancestors, never by itself. Example: a folded level-0 node at row 0, plain row 1, a
            // level-1 node at row 2, plain row 3 and a level-0 node at row 4 give hidden rows
            // 1..3, and row 4 is shown.
            while (!open.empty() && open.back().level >= row.outlineLevel) {
                foldedOpen -= open.back().folded ? 1 : 0;
                open.pop_back();
            }
        }
        m_hidden[i] = foldedOpen > 0;
        if (row.outlineLevel >= 0) {
            open.push_back({row.outlineLevel, row.folded});
            foldedOpen += row.folded ? 1 : 0;
        }
    }
    m_hiddenValid = true;
}

// --- Drawing and notifications --------------------------------------------------

void Grid::setUpdatesEnabled(bool enabled)
{
    if (enabled == m_updatesEnabled)
        return;
    m_updatesEnabled = enabled;
    // exchange clears the held flag, so turning updates off and on with no change in between sends
    // nothing. Several held changes collapse into one Reset.
    if (enabled && std::exchange(m_changesHeld, false))
        notify({GridChange::Kind::Reset});
}

void Grid::setChangeHandler(ChangeHandler handler)
{
    m_changeHandler = std::move(handler);
}

void Grid::notify(const GridChange &change)
{
    // The held notice itself is discarded; only the fact that something changed is kept.
    if (!m_updatesEnabled) {
        m_changesHeld = true;
        return;
    }
    if (m_changeHandler)
        m_changeHandler(change);
}

void Grid::notifyRowsChanged(int firstRow, int lastRow)
{
    notify({GridChange::Kind::CellsChanged, firstRow, lastRow, 0, columnCount() - 1});
}

void Grid::notifyLayoutChanged()
{
    notify({GridChange::Kind::LayoutChanged});
}

// --- Checks -------------------------------------------------------------------------

Grid::RowExtras &Grid::extras(int row)
{
    std::unique_ptr<RowExtras> &extras = m_rows[static_cast<size_t>(row)].extras;
    if (!extras)
        extras = std::make_unique<RowExtras>();
    return *extras;
}

void Grid::checkRow(int row) const
{
    if (row < 0 || row >= rowCount())
        throw Failure(FailureCode::SubscriptOutOfRange,
                      QStringLiteral("Row %1 is outside the grid of %2 rows and %3 columns")
                          .arg(row)
                          .arg(rowCount())
                          .arg(columnCount()));
}

void Grid::checkColumn(int column) const
{
    if (column < 0 || column >= columnCount())
        throw Failure(FailureCode::SubscriptOutOfRange,
                      QStringLiteral("Column %1 is outside the grid of %2 rows and %3 columns")
                          .arg(column)
                          .arg(rowCount())
                          .arg(columnCount()));
}

void Grid::checkCell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        throw Failure(FailureCode::SubscriptOutOfRange,
                      QStringLiteral("Cell (row %1, column %2) is outside the grid of %3 rows "
                                     "and %4 columns")
                          .arg(row)
                          .arg(column)
                          .arg(rowCount())
                          .arg(columnCount()));
}

void Grid::checkNotNegative(int value, const char *what)
{
    if (value < 0)
        throw Failure(FailureCode::InvalidCall,
                      QStringLiteral("The grid's %1 cannot be set to %2")
                          .arg(QLatin1String(what))
                          .arg(value));
}

} // namespace rzt
