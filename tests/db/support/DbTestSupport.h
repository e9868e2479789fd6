#pragma once

#include "db/Connection.h"
#include "shell/GlobalSettings.h"

#include "TestSupport.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace rzt::test {

// A suite folder in a temporary directory: BIN (the program folder), DAT
// with the settings file, LOG with the logs, and a settings store of its
// own. The global settings record points there while the object lives.
class SuiteFolder
{
public:
    SuiteFolder();
    ~SuiteFolder();
    SuiteFolder(const SuiteFolder &) = delete;
    SuiteFolder &operator=(const SuiteFolder &) = delete;

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString programFolder() const { return path(QStringLiteral("BIN")); }

    // Writes the settings file's [PARAM] section from "key=value" lines.
    void writeIni(const QString &paramLines) const;

    // The logs, decoded; "" when absent.
    QString errorLog() const;
    QString activityLog() const;

private:
    QTemporaryDir m_dir;
    GlobalSettings m_saved;
    QByteArray m_savedSettingsDir;
    bool m_hadSettingsDir;
};

// Creates (or extends) a SQLite file by running script on it.
void makeSqliteFile(const QString &path, const QString &script);

// A new SQLite head office with the whole schema at path, opened as gCnn
// with the SQLite dialect and its date quote.
void openSqliteHeadOffice(const QString &path);

// The connection strings of the PostgreSQL test server that scripts/test
// starts (RZT_TEST_PG_HOST, _PORT, _USER, _PASSWORD, _DB), or nothing when
// it is not there.
struct PgServer
{
    QString host;
    QString port;
    QString user;
    QString password;
    QString database;

    // Through libpq, and through ODBC ("MSDASQL" with the PostgreSQL
    // Unicode driver). schema, when given, is the session's search path.
    QString qpsqlString(const QString &schema = {}) const;
    QString odbcString(const QString &schema = {}) const;
    // The same server reached at another port of this host (a relay in
    // front of it).
    PgServer through(int otherPort) const;
};
std::optional<PgServer> pgServer();

// A schema of its own on the test server for one test, dropped with it, so
// that tests running at the same time do not meet.
class PgSchema
{
public:
    explicit PgSchema(const PgServer &server);
    ~PgSchema();
    const QString &name() const { return m_name; }

private:
    PgServer m_server;
    QString m_name;
};

} // namespace rzt::test

// Skips a test that needs the PostgreSQL server when it is not running;
// in CI (CI=true) that is a failure instead.
#define RZT_REQUIRE_PG(server)                                                                     \
    const std::optional<::rzt::test::PgServer> server = ::rzt::test::pgServer();                   \
    if (!server) {                                                                                 \
        if (qgetenv("CI") == "true")                                                               \
            FAIL() << "the PostgreSQL test server is not running (scripts/test starts it)";        \
        GTEST_SKIP() << "no PostgreSQL test server (RZT_TEST_PG_HOST unset)";                      \
    }
