#pragma once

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

// The declared type of column of the active query ("DATE", "INTEGER"...),
// or "" when it has none (an expression).
QString sqliteDeclaredType(const QSqlQuery &query, int column);

// Rewrites the desktop database's date literals #2006/03/15 00:00:00# into
// text literals '2006/03/15 00:00:00', the form in which SQLite files hold
// dates. Text in quotes ('...', "...") and names in brackets are left alone,
// and so is a "#" that does not open a date.
QString rewriteJetDateLiterals(const QString &sql);

} // namespace rzt::db
