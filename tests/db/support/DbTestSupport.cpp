/*
 * Builds the temporary surroundings the database tests run in. SuiteFolder points the process-wide
 * GlobalSettings and the RZT_SETTINGS_DIR variable at a fresh temporary folder, and puts both back
 * when it is destroyed. The SQLite helpers create files from schema scripts and can install one as
 * the shared gCnn connection. PgServer reads the PostgreSQL server from the environment, and
 * PgSchema gives each test a uniquely named schema that is dropped afterwards. A SuiteFolder must
 * exist before openSqliteHeadOffice is called, because the SuiteFolder constructor replaces the
 * whole settings record, gCnn included.
 */
#include "DbTestSupport.h"

#include "db/Schema.h"
#include "shell/Codepage.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace rzt::test {

// m_saved and the saved variable are taken before anything below changes them. m_hadSettingsDir
// tells an unset variable apart from one set to empty, so the destructor can restore either case.
SuiteFolder::SuiteFolder()
    : m_saved(globals())
    , m_savedSettingsDir(qgetenv("RZT_SETTINGS_DIR"))
    , m_hadSettingsDir(qEnvironmentVariableIsSet("RZT_SETTINGS_DIR"))
{
    QDir root(m_dir.path());
    for (const char *sub : {"BIN", "DAT", "LOG", "settings"})
        root.mkpath(QLatin1String(sub));
    // The settings store is refused in a folder others may write, which a
    // umask of 002 would make.
    QFile::setPermissions(path(QStringLiteral("settings")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("RZT_SETTINGS_DIR", path(QStringLiteral("settings")).toLocal8Bit());
    GlobalSettings &g = globals();
    // Resetting to a default record keeps values left by an earlier test, such as a connection or
    // a date quote, out of this one. Only the fields set below point into the folder.
    g = GlobalSettings();
    g.program.folder = programFolder();
    g.program.executableName = QStringLiteral("rzt0301");
    g.gIniFile = path(QStringLiteral("DAT/IDPARAM.INI"));
    g.gLogFile = path(QStringLiteral("LOG/rzt0301.LOG"));
    g.gErrFile = path(QStringLiteral("LOG/rzt0301.ERR"));
    g.gDateQuote = QStringLiteral("'");
}

SuiteFolder::~SuiteFolder()
{
    // Restoring the copied record also replaces gCnn, so the globals stop holding a connection
    // opened by openSqliteHeadOffice once the folder goes.
    globals() = m_saved;
    if (m_hadSettingsDir)
        qputenv("RZT_SETTINGS_DIR", m_savedSettingsDir);
    else
        qunsetenv("RZT_SETTINGS_DIR");
}

void SuiteFolder::writeIni(const QString &paramLines) const
{
    // Writes a single [PARAM] header with CRLF line ends. For example,
    // writeIni("StoreConnections=3") gives "[PARAM]\r\nStoreConnections=3\r\n".
    writeAll(globals().gIniFile, "[PARAM]\r\n" + paramLines.toUtf8() + "\r\n");
}

namespace {
QString readLog(const QString &path)
{
    // An absent log reads as an empty string, so a test can expect QString() when nothing was
    // logged.
    return QFile::exists(path) ? fromSystemCodepage(readAll(path)) : QString();
}
} // namespace

QString SuiteFolder::errorLog() const
{
    return readLog(globals().gErrFile);
}

QString SuiteFolder::activityLog() const
{
    return readLog(globals().gLogFile);
}

void makeSqliteFile(const QString &path, const QString &script)
{
    db::Connection cnn(QStringLiteral("Provider=SQLite;Data Source=") + path);
    cnn.open();
    db::runScript(cnn, script);
}

void openSqliteHeadOffice(const QString &path)
{
    makeSqliteFile(path, db::schemaScript(QStringLiteral("headoffice"), db::Backend::Sqlite));
    GlobalSettings &g = globals();
    g.gCnn
        = std::make_shared<db::Connection>(QStringLiteral("Provider=SQLite;Data Source=") + path);
    g.gCnn->open();
    g.gDBType = QStringLiteral("SQL_DB");
    g.gDateQuote = QStringLiteral("'");
}

PgServer PgServer::through(int otherPort) const
{
    PgServer relayed = *this;
    // Only the port changes, so the copy's connection strings reach whatever listens on otherPort,
    // such as a ServerRelay, at the same host.
    relayed.port = QString::number(otherPort);
    return relayed;
}

QString PgServer::qpsqlString(const QString &schema) const
{
    QString s
        = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4;Password=%5;")
              .arg(host, port, database, user, password);
    // Without a schema the session keeps the server's default search path.
    if (!schema.isEmpty())
        s += QStringLiteral("Options=-c search_path=%1;").arg(schema);
    return s;
}

QString PgServer::odbcString(const QString &schema) const
{
    QString s = QStringLiteral("Provider=MSDASQL.1;Driver={PostgreSQL Unicode};Server=%1;Port=%2;"
                               "Database=%3;UID=%4;PWD=%5;")
                    .arg(host, port, database, user, password);
    if (!schema.isEmpty())
        s += QStringLiteral("ConnSettings=SET search_path TO %1;").arg(schema);
    return s;
}

std::optional<PgServer> pgServer()
{
    // Only the host decides whether a server is configured; the other variables may be empty.
    if (qEnvironmentVariableIsEmpty("RZT_TEST_PG_HOST"))
        return std::nullopt;
    return PgServer {
        qEnvironmentVariable("RZT_TEST_PG_HOST"), qEnvironmentVariable("RZT_TEST_PG_PORT"),
        qEnvironmentVariable("RZT_TEST_PG_USER"), qEnvironmentVariable("RZT_TEST_PG_PASSWORD"),
        qEnvironmentVariable("RZT_TEST_PG_DB")};
}

// Id128 gives 32 hex digits with no braces or dashes. Keeping 16 of them after "t_" gives a plain
// identifier that the statements below can use without quoting.
PgSchema::PgSchema(const PgServer &server)
    : m_server(server)
    , m_name(QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16))
{
    db::Connection cnn(m_server.qpsqlString());
    cnn.open();
    cnn.execute(QStringLiteral("create schema ") + m_name);
    // The functions the report statements need live in the test's schema.
    cnn.execute(QStringLiteral("set search_path to ") + m_name);
    db::runScript(cnn, db::schemaScript(QStringLiteral("postgres-functions.sql")));
}

PgSchema::~PgSchema()
{
    // Every failure is swallowed, because a destructor that threw while a failing test unwinds
    // would end the process.
    try {
        db::Connection cnn(m_server.qpsqlString());
        cnn.open();
        // Raising the message threshold keeps the notices about the objects the cascade drops from
        // being sent to the client.
        cnn.execute(QStringLiteral("set client_min_messages to warning"));
        cnn.execute(QStringLiteral("drop schema ") + m_name + QStringLiteral(" cascade"));
    } catch (...) { }
}

} // namespace rzt::test
