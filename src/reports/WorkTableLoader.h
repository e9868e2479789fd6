#pragma once

#include <QString>

namespace rzt {
class Grid;
}

namespace rzt::reports {

class Session;

// Fills the work table with the rows of pvSQL, run unchanged on the
// session's head-office connection gCnn. Unless append is true the table is first cut
// back to its fixed rows; then each result row becomes one table row below
// the rows already there, one cell per field. A result with rows sets the
// column count to its number of fields; an empty one leaves it alone. Date
// fields are shown in the display form (DBDateDisp), except those named
// FILEDATE or UPDDATE (any case), which keep their own text; NULL gives an
// empty cell. Drawing is held back during the load. A work table is never
// shown, so the load leaves no current row on it: the grid keeps cells only,
// and a current cell belongs to a view.
//
// True when at least one row was loaded. A failure follows the failure rule
// under "LoadFG", a line break and "pvSQL:" with the statement (warning box
// and error log) and answers false; a statement the database rejects leaves
// the table as it was, a failure while reading keeps the rows loaded so far.
bool LoadFG(const Session &session, Grid &table, const QString &pvSQL, bool append = false);

} // namespace rzt::reports
