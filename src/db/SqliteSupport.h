#pragma once

#include <QList>
#include <QString>

class QSqlDatabase;
class QSqlQuery;

namespace rzt::db {

// What a SQLite connection needs to run the report statements unchanged.

// Registers month(date) and year(date) on the open connection. Both read a
// date held as text in the program's form "YYYY/MM/DD[ HH:MM:SS]" (or with
// "-" separators) and answer NULL for NULL or for text that is no date.
// Throws Failure when the connection has no SQLite handle.
void registerSqliteFunctions(const QSqlDatabase &database);

// Interrupts a statement of the connection that runs longer than seconds
// (0 = no limit); the statement then fails with SQLite's "interrupted".
void setSqliteCommandTimeout(const QSqlDatabase &database, int seconds);
// Starts the clock of the time-out for the next statement.
void startSqliteCommandClock(const QSqlDatabase &database);

// Waits up to milliseconds for a database file that another connection
// holds locked, instead of failing at once with "database is locked": in
// slices of at most 20 ms, after each of which the user interface hears
// the seconds waited (UserInterface::progress), so that the window goes on
// painting; when the user stops the run meanwhile, the wait ends and the
// statement fails at once. Replaces the driver's own busy time-out.
void setSqliteBusyWait(const QSqlDatabase &database, int milliseconds);
// Whether the last lock wait of the connection ended because its user
// stopped the run; clears it.
bool takeSqliteWaitCancelled(const QSqlDatabase &database);

// The declared types of the columns of the active query ("DATE",
// "integer"... as the table definition writes them), one per column, null
// for a column that has none (an expression). Valid while the query keeps
// its statement; empty when the query has no SQLite statement.
QList<const char *> sqliteDeclaredTypes(const QSqlQuery &query);

// Rewrites the desktop database's date literals #2006/03/15 00:00:00# into
// text literals '2006/03/15 00:00:00', the form in which SQLite files hold
// dates. Text in quotes ('...', "...") and names in brackets are left alone,
// and so is a "#" that does not open a date.
QString rewriteJetDateLiterals(const QString &sql);

} // namespace rzt::db
