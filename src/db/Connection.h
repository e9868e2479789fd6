#pragma once

#include "db/DriverSettings.h"
#include "db/Recordset.h"
#include "shell/Failure.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <memory>

namespace rzt::db {

// A failure of Connection::open() that trying again at once will not
// change: a database file that is not there or is no database, a server
// that took the connection and then did not answer within the open
// time-out.
class LastingOpenFailure : public Failure
{
public:
    using Failure::Failure;
    explicit LastingOpenFailure(const Failure &failure)
        : Failure(failure)
    { }
};

// A database connection opened from a provider connection string (see
// DriverSettings.h for how each provider is reached).
//
//     Connection cnn;
//     cnn.setConnectionString(u"Provider=SQLite;Data Source=/x/HQ.db"_s);
//     cnn.open();                           // a Failure when it cannot
//     Recordset rs = cnn.execute(u"select * from Store"_s);
//
// Every connection has a Qt SQL connection name of its own, released with
// it. A connection is not copied; the program holds it through a
// std::shared_ptr.
class Connection
{
public:
    Connection();
    explicit Connection(const QString &connectionString);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Takes effect at the next open().
    void setConnectionString(const QString &connectionString);
    const QString &connectionString() const { return m_connectionString; }
    // Seconds; 0 is no limit. The connection time-out limits the opening,
    // the command time-out every statement, wherever the driver allows
    // (SQLite, PostgreSQL through libpq, ODBC logins).
    void setConnectionTimeout(int seconds) { m_connectionTimeout = seconds; }
    int connectionTimeout() const { return m_connectionTimeout; }
    void setCommandTimeout(int seconds);
    // Seconds; 0 is no limit. Bounds the whole opening of a server's
    // connection, the driver's own first statements included, which no
    // driver time-out covers: a server that takes the connection and then
    // stops answering.
    void setOpenTimeout(int seconds) { m_openTimeout = seconds; }
    int commandTimeout() const { return m_commandTimeout; }
    // Takes effect at the next open(); ReadWrite unless told.
    void setAccess(Access access) { m_access = access; }
    Access access() const { return m_access; }

    // The provider as the string names it ("SQLOLEDB.1"), or "MSDASQL" when
    // it names none.
    QString provider() const;
    // A key of the connection string, any case ("Data Source"); "" when absent.
    QString property(const QString &name) const;
    Backend backend() const;

    // Opens with the credentials of the string only. Throws Failure with
    // the driver's code and text when it cannot (LastingOpenFailure when
    // the file is missing or no database, or the open time-out passed).
    void open();
    bool isOpen() const;
    void close();

    // Runs a statement. Throws Failure when the connection is closed or the
    // database rejects the statement, and RunEndingFailure when the session
    // no longer answers (a server stopped, a network cut): a statement is
    // never run again and the connection is never opened again here, so
    // that a run does not go on with what a new session reads.
    Recordset execute(const QString &sql);

    // For the start of a run: checks that the session still answers and
    // opens the connection again when it does not (the server was restarted
    // or dropped the session while the program was idle). A Failure when
    // it cannot be opened.
    void checkSession();

    // The Qt SQL connection, for the few that need it directly.
    QSqlDatabase database() const;

    // A Failure with the driver's native code (when it is a number) and text.
    static Failure failureOf(const QSqlError &error);

private:
    friend class Query;
    void release();
    QString prepareSql(const QString &sql) const;
    // The failure of a statement on a closed connection.
    static Failure closedFailure();
    // A forward-only, full-precision query on the open connection; a
    // Failure when it is closed.
    QSqlQuery newQuery() const;

    QString m_connectionString;
    int m_connectionTimeout = 15;
    int m_commandTimeout = 30;
    int m_openTimeout = 0;
    Access m_access = Access::ReadWrite;
    std::shared_ptr<ConnectionState> m_state;
};

} // namespace rzt::db
