/*
 * Executes a Query's one-parameter statement on its connection's session. The result is wrapped in
 * a Recordset that shares the connection state, which keeps the session alive while rows are read.
 */
#include "db/Query.h"

#include "db/Connection.h"
#include "db/ConnectionState.h"
#include "db/SqliteSupport.h"
#include "shell/Failure.h"

#include <QSqlQuery>

namespace rzt::db {

Query::Query(std::shared_ptr<Connection> connection, QString sql, int commandTimeout, int maxLength)
    : m_connection(std::move(connection))
    , m_sql(std::move(sql))
    , m_commandTimeout(commandTimeout)
    , m_maxLength(maxLength)
{ }

Query::~Query() = default;

Recordset Query::execute()
{
    if (!m_connection)
        throw Connection::closedFailure();
    QSqlQuery query = m_connection->newQuery();
    // A limit of zero or less allows any length. With a limit of 30, a 31-character value throws
    // before anything reaches the database.
    if (m_maxLength > 0 && m_parameter.size() > m_maxLength)
        throw Failure(
            FailureCode::InvalidCall,
            QStringLiteral("The parameter value is longer than %1 characters.").arg(m_maxLength));

    const std::shared_ptr<ConnectionState> &state = m_connection->m_state;
    const QSqlDatabase &db = state->database();
    const bool sqlite = state->isSqlite();
    // The query's own time-out applies to its statement only.
    const int connectionTimeout = m_connection->commandTimeout();
    if (sqlite) {
        setSqliteCommandTimeout(db, m_commandTimeout);
        startSqliteCommandClock(db);
    }
    // The lambda runs only after prepare succeeds, so nothing is bound to a statement that failed
    // to prepare.
    const bool ok = query.prepare(m_connection->prepareSql(m_sql)) && [&] {
        query.addBindValue(m_parameter);
        return query.exec();
    }();
    // The connection's own time-out is restored before any failure is thrown, so a rejected
    // statement still leaves it in place.
    if (sqlite)
        setSqliteCommandTimeout(db, connectionTimeout);
    if (!ok)
        state->throwFailure(query.lastError());
    return Recordset(state, std::move(query));
}

} // namespace rzt::db
