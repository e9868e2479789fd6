#pragma once

#include <QString>
#include <QVariant>

namespace rzt {

namespace db {
class Connection;

// A database dialect: its name (gDBType) and how a date literal is written
// (gDateQuote: "'", "#" or "TO_DATE").
struct Dialect
{
    QString dbType;
    QString dateQuote;
};

// The dialect of a connection from its provider name and connection string:
// a string naming PostgreSQL (after its first character) is "PG_SQL";
// otherwise the provider's first seven characters, upper-cased, choose:
// SQLOLED "MS_SQL", MSDAORA "ORACLE" (TO_DATE), MSDASQL "PG_SQL", MICROSO
// "ACCESS" (#), anything else "SQL_DB".
Dialect dialectOf(const QString &provider, const QString &connectionString);
} // namespace db

// Sets gDBType and gDateQuote for connection, or for gCnn when none is
// given. Follows the failure rule under "basADODB_SetDBType": without a
// connection gDBType stays "" and gDateQuote "'".
void SetDBType(const db::Connection *connection = nullptr);

// The SQL literal of a date: a QDate, a QDateTime, or a text that reads as
// a date ("YYYY/MM/DD" or "YYYY-MM-DD", optionally followed by a blank and
// "HH:MM" or "HH:MM:SS"), written as YYYY/MM/DD HH:MM:SS (midnight when
// there is no time) in the form gDateQuote asks for:
//     '2006/03/15 00:00:00'   #2006/03/15 00:00:00#
//     TO_DATE('2006/03/15 00:00:00','YYYY/MM/DD HH24:MI:SS')
// Anything else gives the keyword NULL. Follows the failure rule under
// "QuotDate".
QString QuotDate(const QVariant &value);
// The same literal in the form of connection's own dialect, for a statement
// run on another database than gCnn (a store's).
QString QuotDate(const QVariant &value, const db::Connection &connection);

// The SQL literal of a text: quotes doubled, leading and trailing spaces
// removed, in single quotes. " O'Brien " gives 'O''Brien'; "" gives ''.
QString QuotStr(const QString &text);

} // namespace rzt
