#include "db/Connection.h"

#include "db/ConnectionState.h"
#include "db/ConnectionString.h"
#include "db/SqliteSupport.h"
#include "shell/GlobalSettings.h"
#include "shell/Ini.h"
#include "shell/UserInterface.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDriver>
#include <QSqlQuery>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace rzt::db {

namespace {

// The longest a wait for a database holds the thread that runs a report
// before the user interface hears of it again.
constexpr std::chrono::milliseconds kWaitSlice(50);
// The busy time-out of Qt's SQLite driver, for a connection without a
// connection time-out of its own.
constexpr int kDefaultSqliteBusyWait = 5000;

QString newConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("rzt-db-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

namespace {

// The SQLite files this process holds open, with their number of
// connections: a lock of this process would not keep the removal out, and
// closing a descriptor of the file would drop this process's locks on it.
QMutex sqliteFilesLock;
QHash<QString, int> sqliteFilesOpen;

void sqliteFileOpened(const QString &database)
{
    const QMutexLocker lock(&sqliteFilesLock);
    ++sqliteFilesOpen[QFileInfo(database).absoluteFilePath()];
}

// Answers whether no other connection of this process has the file open.
bool sqliteFileReleased(const QString &database)
{
    const QMutexLocker lock(&sqliteFilesLock);
    const QString path = QFileInfo(database).absoluteFilePath();
    const auto it = sqliteFilesOpen.find(path);
    if (it == sqliteFilesOpen.end())
        return true;
    if (--it.value() > 0)
        return false;
    sqliteFilesOpen.erase(it);
    return true;
}

// SQLite reads a database in WAL mode through a "-wal" and a "-shm" file
// beside it, and makes them when they are not there, also for a connection
// that only reads; such a connection cannot remove them again. Opening the
// file as immutable or without locks would leave nothing, but would read
// a store database that its register writes meanwhile without noticing
// (and skip what is still in its log), so the files this connection made
// are removed after it is closed instead, under the condition SQLite
// itself removes them at the last close: no connection anywhere holds the
// database (nobody holds the shared-memory file's "dead man switch" lock
// byte, which every connection keeps a read lock on; taking the write lock
// keeps a new one out meanwhile), and the log holds nothing.
void removeUnusedSqliteFiles(const QString &database, bool walBefore, bool shmBefore)
{
    const QString wal = database + QStringLiteral("-wal");
    const QString shm = database + QStringLiteral("-shm");
    const bool walMade = !walBefore && QFileInfo::exists(wal);
    const bool shmMade = !shmBefore && QFileInfo::exists(shm);
    if (!walMade && !shmMade)
        return;
    const int fd = ::open(QFile::encodeName(shm).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 128; // the lock byte after SQLite's eight WAL locks at 120
    lock.l_len = 1;
    if (::fcntl(fd, F_SETLK, &lock) == 0) {
        const QFileInfo log(wal);
        if (!log.exists() || log.size() == 0) {
            if (walMade)
                QFile::remove(wal);
            if (shmMade)
                QFile::remove(shm);
        }
    }
    ::close(fd); // and its lock
}

} // namespace

ConnectionState::~ConnectionState()
{
    if (db.isOpen())
        db.close();
    db = QSqlDatabase(); // the registry's copy must be the last one
    QSqlDatabase::removeDatabase(name);
    if (counted && sqliteFileReleased(settings.databaseName) && sqliteReadOnly)
        removeUnusedSqliteFiles(settings.databaseName, walBefore, shmBefore);
}

bool ConnectionState::answers()
{
    if (!db.isOpen())
        return false;
    QSqlQuery probe(db);
    return probe.exec(settings.backend == Backend::Oracle ? QStringLiteral("select 1 from dual")
                                                          : QStringLiteral("select 1"));
}

void ConnectionState::throwFailure(const QSqlError &error)
{
    // A statement whose wait for a locked file the user stopped.
    if (isSqlite() && takeSqliteWaitCancelled(db))
        throw RunCancelled();
    const Failure failure = Connection::failureOf(error);
    if (!answers())
        throw RunEndingFailure(failure);
    throw failure;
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

// Opens the session and readies it: what a server must answer before the
// connection can be used.
void openSession(QSqlDatabase &db)
{
    if (!db.open())
        throw Connection::failureOf(db.lastError());
    if (db.driver()->dbmsType() == QSqlDriver::PostgreSQL)
        requireStandardStrings(db);
}

// openSession on a thread of its own, waited for at most seconds. A server
// that stops answering holds that thread in the driver, where nothing can
// end the wait; the connection is then given up and the thread keeps it
// (and releases it) until the driver returns. Otherwise the connection
// stays with the caller's thread alone.
void openWithin(const std::shared_ptr<ConnectionState> &state, int seconds)
{
    struct Opening
    {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        bool givenUp = false;
        std::exception_ptr failure;
    };
    auto opening = std::make_shared<Opening>();
    std::thread([held = state, opening]() mutable {
        std::exception_ptr failure;
        try {
            openSession(held->db);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(opening->lock);
        opening->done = true;
        opening->failure = failure;
        if (!opening->givenUp)
            held.reset(); // the caller still holds it
        opening->ended.notify_all();
    }).detach();

    // Waited for in slices: between them the user interface hears how long
    // the server has kept the run waiting, keeps its windows painting, and
    // may stop the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const auto started = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(opening->lock);
    while (!opening->done) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            opening->givenUp = true;
            throw LastingOpenFailure(
                kGenericFailure,
                QStringLiteral(
                    "The server took the connection but did not answer within %1 seconds.")
                    .arg(seconds));
        }
        if (opening->ended.wait_for(lock, std::min<std::chrono::steady_clock::duration>(
                                              deadline - now, kWaitSlice),
                                    [&] { return opening->done; }))
            break;
        RunProgress progress;
        progress.waited = int(std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::steady_clock::now() - started)
                                  .count());
        lock.unlock();
        const bool goOn = userInterface().progress(progress);
        lock.lock();
        if (!goOn && !opening->done) {
            opening->givenUp = true;
            throw RunCancelled();
        }
    }
    if (opening->failure)
        std::rethrow_exception(opening->failure);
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
    if (m_access != Access::ReadWrite && settings.backend == Backend::Sqlite) {
        // Opened, never made: SQLite would create a missing file.
        settings.fileMustExist = true;
        if (m_access == Access::ReadOnly)
            settings.connectOptions += QStringLiteral(";QSQLITE_OPEN_READONLY");
    }
    if (!QSqlDatabase::isDriverAvailable(settings.driver))
        throw Failure(
            kGenericFailure,
            QStringLiteral("The Qt SQL driver %1 is not installed.").arg(settings.driver));
    if (settings.fileMustExist && !QFileInfo(settings.databaseName).isFile())
        throw LastingOpenFailure(
            kGenericFailure,
            QStringLiteral("Could not find file '%1'.").arg(settings.databaseName));

    auto state = std::make_shared<ConnectionState>(newConnectionName());
    state->settings = settings;
    if (state->isSqlite()) {
        sqliteFileOpened(settings.databaseName);
        state->counted = true;
    }
    if (m_access == Access::ReadOnly && state->isSqlite()) {
        state->sqliteReadOnly = true;
        state->walBefore = QFileInfo::exists(settings.databaseName + QStringLiteral("-wal"));
        state->shmBefore = QFileInfo::exists(settings.databaseName + QStringLiteral("-shm"));
    }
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
    if (m_openTimeout > 0 && !state->isSqlite())
        openWithin(state, m_openTimeout);
    else
        openSession(db);

    if (state->isSqlite()) {
        // A file another program holds locked is waited for as the driver
        // would (the connection time-out, else its 5 s), with the window
        // painting meanwhile.
        setSqliteBusyWait(db, m_connectionTimeout > 0 ? m_connectionTimeout * 1000
                                                      : kDefaultSqliteBusyWait);
        // SQLite opens any file lazily: read its schema now, so that a file
        // that is no database fails here ("file is not a database").
        {
            QSqlQuery probe(db);
            if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
                if (takeSqliteWaitCancelled(db))
                    throw RunCancelled();
                const QSqlError error = probe.lastError();
                if (error.nativeErrorCode() == QLatin1String("26")) // SQLITE_NOTADB
                    throw LastingOpenFailure(failureOf(error));
                throw failureOf(error);
            }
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
    // A driver that lost its session takes itself for closed.
    if (m_state && !m_state->db.isOpen())
        throw RunEndingFailure(closedFailure());
    if (!isOpen())
        throw closedFailure();
    QSqlQuery query(m_state->db);
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return query;
}

void Connection::checkSession()
{
    if (!m_state || !m_state->answers())
        open();
}

Recordset Connection::execute(const QString &sql)
{
    QSqlQuery query = newQuery();
    if (m_state->isSqlite() && m_commandTimeout > 0)
        startSqliteCommandClock(m_state->db);
    if (!query.exec(prepareSql(sql)))
        m_state->throwFailure(query.lastError());
    return Recordset(m_state, std::move(query));
}

} // namespace rzt::db
