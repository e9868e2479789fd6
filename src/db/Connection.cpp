#include "db/Connection.h"

#include "db/ConnectionState.h"
#include "db/ConnectionString.h"
#include "db/SqliteSupport.h"
#include "shell/GlobalSettings.h"
#include "shell/Ini.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>

namespace rzt::db {

namespace {

QString newConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("rzt-db-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

ConnectionState::~ConnectionState()
{
    if (db.isOpen())
        db.close();
    db = QSqlDatabase(); // the registry's copy must be the last one
    QSqlDatabase::removeDatabase(name);
}

Connection::Connection() = default;

Connection::Connection(const QString &connectionString)
    : m_connectionString(connectionString)
{ }

Connection::~Connection()
{
    release();
}

void Connection::setConnectionString(const QString &connectionString)
{
    m_connectionString = connectionString;
}

void Connection::setCommandTimeout(int seconds)
{
    m_commandTimeout = seconds;
    if (m_state && m_state->isSqlite())
        setSqliteCommandTimeout(m_state->database(), seconds);
}

QString Connection::provider() const
{
    const QString name = property(QStringLiteral("Provider"));
    return name.isEmpty() ? QStringLiteral("MSDASQL") : name;
}

QString Connection::property(const QString &name) const
{
    return ConnectionString::parse(m_connectionString).value(name);
}

Backend Connection::backend() const
{
    if (m_state)
        return m_state->settings.backend;
    return driverSettings(m_connectionString, 0, 0, QString()).backend;
}

Failure Connection::failureOf(const QSqlError &error)
{
    bool numeric = false;
    const long code = error.nativeErrorCode().trimmed().toLong(&numeric);
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Unspecified database error.");
    return Failure(numeric ? code : kGenericFailure, text);
}

namespace {

// The literals of QuotStr only double quotes. A PostgreSQL session that
// reads backslashes in them as escapes (standard_conforming_strings off, as
// a server, database or role may set it) would let a text end its literal
// early, so every session turns the setting on and the connection is refused
// when it does not take.
void requireStandardStrings(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("set standard_conforming_strings = on")))
        throw Connection::failureOf(query.lastError());
    if (!query.exec(QStringLiteral("show standard_conforming_strings")))
        throw Connection::failureOf(query.lastError());
    const QString value = query.next() ? query.value(0).toString() : QString();
    if (value.compare(QLatin1String("on"), Qt::CaseInsensitive) != 0)
        throw Failure(kGenericFailure,
                      QStringLiteral("The PostgreSQL session keeps standard_conforming_strings "
                                     "at \"%1\"; text literals would not be safe.")
                          .arg(value));
}

} // namespace

void Connection::release()
{
    // Results still held lose their rows; the connection name goes with
    // the last of them.
    if (m_state && m_state->db.isOpen())
        m_state->db.close();
    m_state.reset();
}

void Connection::open()
{
    release();
    // Only an Oracle string needs the settings file.
    const bool oracle = providerKind(property(QStringLiteral("Provider"))) == ProviderKind::Oracle;
    const QString oracleDriver = oracle
        ? ReadIni(globals().gIniFile, QStringLiteral("PARAM"), QStringLiteral("OracleDriver"))
        : QString();
    DriverSettings settings
        = driverSettings(m_connectionString, m_connectionTimeout, m_commandTimeout, oracleDriver);
    if (settings.driver.isEmpty())
        throw Failure(settings.failureCode, settings.failureText);
    if (m_access == Access::ReadOnly && settings.backend == Backend::Sqlite) {
        // Opened, never made: SQLite would create a missing file.
        settings.fileMustExist = true;
        settings.connectOptions += QStringLiteral(";QSQLITE_OPEN_READONLY");
    }
    if (!QSqlDatabase::isDriverAvailable(settings.driver))
        throw Failure(
            kGenericFailure,
            QStringLiteral("The Qt SQL driver %1 is not installed.").arg(settings.driver));
    if (settings.fileMustExist && !QFileInfo(settings.databaseName).isFile())
        throw Failure(kGenericFailure,
                      QStringLiteral("Could not find file '%1'.").arg(settings.databaseName));

    auto state = std::make_shared<ConnectionState>(newConnectionName());
    state->settings = settings;
    state->db = QSqlDatabase::addDatabase(settings.driver, state->name);
    QSqlDatabase &db = state->db;
    db.setDatabaseName(settings.databaseName);
    if (!settings.host.isEmpty())
        db.setHostName(settings.host);
    if (settings.port > 0)
        db.setPort(settings.port);
    if (!settings.user.isEmpty())
        db.setUserName(settings.user);
    if (!settings.password.isEmpty())
        db.setPassword(settings.password);
    db.setConnectOptions(settings.connectOptions);
    if (!db.open())
        throw failureOf(db.lastError());
    if (db.driver()->dbmsType() == QSqlDriver::PostgreSQL)
        requireStandardStrings(db);

    if (state->isSqlite()) {
        // SQLite opens any file lazily: read its schema now, so that a file
        // that is no database fails here ("file is not a database").
        {
            QSqlQuery probe(db);
            if (!probe.exec(QStringLiteral("select count(*) from sqlite_master")))
                throw failureOf(probe.lastError());
        }
        registerSqliteFunctions(db);
        setSqliteCommandTimeout(db, m_commandTimeout);
    }
    m_state = std::move(state);
}

bool Connection::isOpen() const
{
    return m_state && m_state->db.isOpen();
}

void Connection::close()
{
    m_dropped = false;
    release();
}

QSqlDatabase Connection::database() const
{
    return m_state ? m_state->database() : QSqlDatabase();
}

QString Connection::prepareSql(const QString &sql) const
{
    return m_state->settings.jetSyntax ? rewriteJetDateLiterals(sql) : sql;
}

Failure Connection::closedFailure()
{
    return Failure(kObjectClosed,
                   QStringLiteral("Operation is not allowed when the object is closed."));
}

QSqlQuery Connection::newQuery() const
{
    if (!isOpen())
        throw closedFailure();
    QSqlQuery query(m_state->db);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return query;
}

void Connection::recoverIfDropped()
{
    if (m_dropped) {
        reopen();
        return;
    }
    if (!m_state || !m_state->failed)
        return;
    // Some drivers close the connection themselves when its session is lost.
    if (m_state->db.isOpen()) {
        QSqlQuery probe(m_state->db);
        const QString sql = m_state->settings.backend == Backend::Oracle
            ? QStringLiteral("select 1 from dual")
            : QStringLiteral("select 1");
        if (probe.exec(sql)) {
            m_state->failed = false;
            return;
        }
    }
    reopen();
}

void Connection::reopen()
{
    // The session is gone. Results still held keep the old one, which
    // answers them with a failure of its own. While the server stays away
    // every statement tries again.
    m_dropped = true;
    open();
    m_dropped = false;
}

Recordset Connection::execute(const QString &sql)
{
    recoverIfDropped();
    QSqlQuery query = newQuery();
    if (m_state->isSqlite() && m_commandTimeout > 0)
        startSqliteCommandClock(m_state->db);
    if (!query.exec(prepareSql(sql))) {
        m_state->failed = true;
        throw failureOf(query.lastError());
    }
    return Recordset(m_state, std::move(query));
}

} // namespace rzt::db
