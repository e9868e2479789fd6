/*
 * Exercises the text handling under the database layer: parsing connection strings into
 * case-insensitive keys and values, masking every password in them, turning a provider string into
 * the Qt driver, kind, database name and options used to open it, and splitting schema scripts
 * into statements. The parser, the masker and the value writers are checked against each other, so
 * a password the driver would read is always one the masker hides. The numeric arguments to
 * driverSettings() show up in the options as timeouts.
 */
#include "db/ConnectionString.h"
#include "db/DriverSettings.h"
#include "db/Schema.h"
#include "shell/Failure.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace rzt::db;

// Keys and values are trimmed and keys match in any case. Inside a double-quoted value a doubled
// quote stands for one, so "a;b""c" gives a;b"c. Braces around the Driver value are dropped. In
// Key==x=1 the doubled "=" belongs to the key, giving key Key=x and value 1. The second User ID
// replaces the first. The single-quoted Extended Properties value is parsed again as a string of
// its own.
TEST(ConnectionStringTest, KeysMatchInAnyCaseAndQuotedValuesKeepTheirSeparators)
{
    const ConnectionString cs = ConnectionString::parse(
        QStringLiteral(" provider = SQLOLEDB.1 ; DATA SOURCE=srv,1433;Password=\"a;b\"\"c\";"
                       "Extended Properties='DSN=hq;UID=u;PWD=p';Driver={PostgreSQL "
                       "Unicode};Key==x=1;User ID=u1;User ID=u2"));
    EXPECT_EQ(cs.value(QStringLiteral("Provider")), QStringLiteral("SQLOLEDB.1"));
    EXPECT_EQ(cs.value(QStringLiteral("data source")), QStringLiteral("srv,1433"));
    EXPECT_EQ(cs.value(QStringLiteral("password")), QStringLiteral("a;b\"c"));
    EXPECT_EQ(cs.value(QStringLiteral("Driver")), QStringLiteral("PostgreSQL Unicode"));
    EXPECT_EQ(cs.value(QStringLiteral("Key=x")), QStringLiteral("1"));
    EXPECT_EQ(cs.value(QStringLiteral("User ID")), QStringLiteral("u2")); // the last one counts
    EXPECT_EQ(cs.extendedProperties().value(QStringLiteral("uid")), QStringLiteral("u"));
    EXPECT_FALSE(cs.contains(QStringLiteral("Initial Catalog")));
    // A quote that is never closed is part of the value, which ends at the
    // next ";" as ODBC reads it.
    const ConnectionString open = ConnectionString::parse(QStringLiteral("A=\"x;y=1;B={z"));
    EXPECT_EQ(open.value(QStringLiteral("a")), QStringLiteral("\"x"));
    // Because the unclosed quote ends at the ";", y=1 becomes a key of its own, and B keeps its
    // unclosed brace as plain text.
    EXPECT_EQ(open.value(QStringLiteral("y")), QStringLiteral("1"));
    EXPECT_EQ(open.value(QStringLiteral("b")), QStringLiteral("{z"));
}

// Password, PWD and Jet OLEDB:Database Password are all masked, in any case. Each value, even an
// empty one, becomes exactly four stars. A top-level quoted value loses its quotes along with its
// text, while a password inside a nested string keeps the quotes that enclose that string.
TEST(ConnectionStringTest, MaskingHidesEveryPasswordAndKeepsTheRest)
{
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"Provider=SQLOLEDB;Data Source=s;Password=secret;",
         "Provider=SQLOLEDB;Data Source=s;Password=****;"},
        {"a=1;password=x;PWD=y;Jet OLEDB:Database Password=z",
         "a=1;password=****;PWD=****;Jet OLEDB:Database Password=****"},
        {"Password=\"se;cret\";b=2", "Password=****;b=2"},
        // What follows the closing quote is masked with it.
        {"Password={se}cret;b=2", "Password=****;b=2"},
        {"PWD='se' cret", "PWD=****"},
        // An unquoted value that is a string of its own.
        {"Provider=MSDASQL;Extended Properties=PWD=secret;DSN=x",
         "Provider=MSDASQL;Extended Properties=PWD=****;DSN=x"},
        {"Extended Properties=Jet OLEDB:Database Password='it''s'",
         "Extended Properties=Jet OLEDB:Database Password=****"},
        {"Provider=MSDASQL;Extended Properties=\"DSN=x;PWD=secret\"",
         "Provider=MSDASQL;Extended Properties=\"DSN=x;PWD=****\""},
        {"x;Password=;Password=p2;", "x;Password=****;Password=****;"},
        {"Provider=SQLite;Data Source=/a/b.db", "Provider=SQLite;Data Source=/a/b.db"},
        // A value that opens a quote and never closes it ends at the next ";".
        {"Driver=\"x;Server=h;PWD=secret1;", "Driver=\"x;Server=h;PWD=****;"},
        {"Driver={x;Server=h;Password=secret1", "Driver={x;Server=h;Password=****"},
        // Passwords in any nested string, enclosed again as written.
        {"Provider=MSDASQL;Extended Properties='Driver={PostgreSQL Unicode};PWD=secret1'",
         "Provider=MSDASQL;Extended Properties='Driver={PostgreSQL Unicode};PWD=****'"},
        {"Provider=MSDASQL;Driver=\"x;Server=h;PWD=secret1\"",
         "Provider=MSDASQL;Driver=\"x;Server=h;PWD=****\""},
        {"Driver={x;PWD=se}}cret1};UID=u", "Driver={x;PWD=****};UID=u"},
        {"Provider=MSDASQL;Extended Properties=\"Extended Properties='PWD=secret1';DSN=x\"",
         "Provider=MSDASQL;Extended Properties=\"Extended Properties='PWD=****';DSN=x\""},
    };
    // The input is printed with each mismatch, so a failing case can be found in the table.
    for (const auto &c : cases)
        EXPECT_EQ(maskPasswords(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// The writer of a connection string and the masker read it alike: a
// password that the ODBC string handed to the driver holds as a key of its
// own is masked, and one written by connectionStringValue() is masked whole.
TEST(ConnectionStringTest, WhatTheDriverReadsAsAPasswordIsMasked)
{
    // Each string hides PWD where a driver still finds it: after a quote that is never closed, or
    // inside Extended Properties. driverSettings() with zero timeouts and no driver name must pass
    // ;PWD=secret1; on to the driver, and the masker must remove secret1 from the same text.
    for (const char *text : {"Provider=MSDASQL;Driver=\"x;Server=h;PWD=secret1;",
                             "Provider=MSDASQL;Extended Properties=\"Driver={x};PWD=secret1\"",
                             "Provider=MSDASQL;Extended Properties='Driver=\"x;PWD=secret1'"}) {
        const QString connectionString = QString::fromUtf8(text);
        const QString odbc = driverSettings(connectionString, 0, 0, {}).databaseName;
        EXPECT_TRUE(odbc.contains(QStringLiteral(";PWD=secret1;"))) << odbc.toStdString();
        EXPECT_FALSE(maskPasswords(connectionString).contains(QStringLiteral("secret1"))) << text;
    }
    // These passwords begin with a quote or brace, contain ";" or spaces, or look like another
    // key. Each one, written by connectionStringValue(), must parse back unchanged, leave the
    // following UID readable, and be masked whole. Written by odbcValue(), it must also parse back
    // unchanged.
    for (const char *password : {"\"secret1", "{secret1", "sec;ret1", " secret1 ", "'x;PWD=y"}) {
        const QString connectionString = QStringLiteral("Provider=MSDASQL;DSN=x;Password=")
            + connectionStringValue(QString::fromUtf8(password)) + QStringLiteral(";UID=u");
        const ConnectionString parsed = ConnectionString::parse(connectionString);
        EXPECT_EQ(parsed.value(QStringLiteral("Password")), QString::fromUtf8(password));
        EXPECT_EQ(parsed.value(QStringLiteral("UID")), QStringLiteral("u"));
        EXPECT_EQ(maskPasswords(connectionString),
                  QStringLiteral("Provider=MSDASQL;DSN=x;Password=****;UID=u"))
            << password;
        // Written for a driver, it reads back as it was.
        const QString odbc = QStringLiteral("DSN=x;PWD=") + odbcValue(QString::fromUtf8(password))
            + QStringLiteral(";UID=u");
        EXPECT_EQ(ConnectionString::parse(odbc).value(QStringLiteral("PWD")),
                  QString::fromUtf8(password))
            << odbc.toStdString();
    }
    // A value made of two double quotes is wrapped in braces, so it is not read as an empty quoted
    // value.
    EXPECT_EQ(odbcValue(QStringLiteral("\"\"")), QStringLiteral("{\"\"}"));
}

// Each row maps a provider onto a Qt driver, a kind and a database name. Jet and SQLite both open
// a file through QSQLITE. SQLOLEDB becomes a FreeTDS ODBC string, with hq,1444 split into Server
// and Port. A Data Source with no provider becomes a DSN. An unknown provider, or Oracle given no
// driver name, gets an empty driver.
TEST(DriverSettingsTest, ProvidersMapOntoTheirDrivers)
{
    const struct
    {
        const char *connectionString;
        const char *driver;
        ProviderKind kind;
        const char *databaseName; // or a part of it, for ODBC strings
    } cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/IDMSG.MDB", "QSQLITE", ProviderKind::Jet,
         "/x/IDMSG.MDB"},
        {"provider=sqlite;data source=/x/hq.db", "QSQLITE", ProviderKind::Sqlite, "/x/hq.db"},
        {"Provider=sqloledb.1;Data Source=hq,1444;Initial Catalog=QM35;User ID=sa;Password=p;x",
         "QODBC", ProviderKind::SqlServer,
         "Driver=FreeTDS;Server=hq;Port=1444;Database=QM35;UID=sa;PWD=p;"},
        {"Provider=MSDASQL.1;Driver={PostgreSQL Unicode};Server=h;Database=d;UID=u;PWD=p", "QODBC",
         ProviderKind::OdbcBridge, "Driver={PostgreSQL Unicode};Server=h;Database=d;UID=u;PWD=p;"},
        {"Provider=MSDASQL;Extended Properties=\"DSN=hq;UID=u\";Password=p", "QODBC",
         ProviderKind::OdbcBridge, "DSN=hq;UID=u;PWD=p;"},
        {"Data Source=hq", "QODBC", ProviderKind::OdbcBridge, "DSN=hq;"},
        {"Provider=PostgreSQL;Host=h;Database=d", "QPSQL", ProviderKind::Postgres, "d"},
        {"Provider=Nonesuch.1;Data Source=x", "", ProviderKind::Unknown, ""},
        {"Provider=MSDAORA.1;Data Source=orcl;User ID=u", "", ProviderKind::Oracle, ""},
    };
    for (const auto &c : cases) {
        const DriverSettings s
            = driverSettings(QString::fromUtf8(c.connectionString), 9, 0, QString());
        EXPECT_EQ(s.driver, QString::fromUtf8(c.driver)) << c.connectionString;
        EXPECT_EQ(s.kind, c.kind) << c.connectionString;
        // The check uses contains() because the ODBC strings may carry more keys. An empty
        // expected name matches any result.
        EXPECT_TRUE(s.databaseName.contains(QString::fromUtf8(c.databaseName)))
            << s.databaseName.toStdString();
    }
    // Without a driver a string says why it cannot open.
    EXPECT_EQ(driverSettings(QStringLiteral("Provider=Nonesuch"), 9, 0, {}).failureCode, 3706);
    EXPECT_TRUE(driverSettings(QStringLiteral("Provider=MSDAORA"), 9, 0, {})
                    .failureText.contains(QLatin1String("OracleDriver")));
    // With the settings file's driver, Oracle goes through ODBC.
    const DriverSettings oracle
        = driverSettings(QStringLiteral("Provider=MSDAORA.1;Data Source=orcl;User ID=u;Password=p"),
                         9, 0, QStringLiteral("Oracle 19"));
    EXPECT_EQ(oracle.databaseName, QStringLiteral("Driver={Oracle 19};DBQ=orcl;UID=u;PWD=p;"));
    EXPECT_EQ(oracle.connectOptions, QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=9"));
}

// Data Source db.local:5433 is split into host and port, and Initial Catalog becomes the database.
// The 9-second connect timeout is passed as is. The statement timeout of 5 is written in
// milliseconds, 5000, and appended to the string's own -c options inside a single quoted options
// value.
TEST(DriverSettingsTest, PostgreSqlTakesTimeoutsAndSessionOptions)
{
    const DriverSettings s = driverSettings(
        QStringLiteral("Provider=PostgreSQL;Data Source=db.local:5433;Initial Catalog=hq;User ID=u;"
                       "Password=p;Options=-c search_path=s1"),
        9, 5, QString());
    EXPECT_EQ(s.host, QStringLiteral("db.local"));
    EXPECT_EQ(s.port, 5433);
    EXPECT_EQ(s.databaseName, QStringLiteral("hq"));
    EXPECT_EQ(s.user, QStringLiteral("u"));
    EXPECT_EQ(s.password, QStringLiteral("p"));
    EXPECT_EQ(
        s.connectOptions,
        QStringLiteral("connect_timeout=9;options='-c search_path=s1 -c statement_timeout=5000'"));
}

// Semicolons count only outside quoted text (where '' is one quote), comments and $$ bodies. The
// empty statement left by ";;" is dropped, giving three statements. The leading line comment is
// not part of the first one, and the final ";" is not part of the last.
TEST(SchemaTest, ScriptsSplitOutsideQuotesCommentsAndDollarBodies)
{
    const QStringList statements = splitStatements(
        QStringLiteral("-- a comment; with a semicolon\ncreate table a (x text default ';');\n"
                       "/* block; */ insert into a values ('it''s; here');\n"
                       "create function f() returns int language sql as $$ select 1; $$;;\n"));
    ASSERT_EQ(statements.size(), 3);
    EXPECT_EQ(statements[0], QStringLiteral("create table a (x text default ';')"));
    EXPECT_EQ(statements[1].trimmed(), QStringLiteral("insert into a values ('it''s; here')"));
    EXPECT_TRUE(statements[2].endsWith(QLatin1String("$$ select 1; $$")));

    // Given only a name, schemaScript() reads one of the listed script files. Given a name and a
    // backend, an unknown name throws rzt::Failure.
    EXPECT_TRUE(schemaScriptNames().contains(QStringLiteral("postgres-functions.sql")));
    EXPECT_TRUE(
        schemaScript(QStringLiteral("postgres-functions.sql")).contains(QLatin1String("month")));
    EXPECT_THROW(schemaScript(QStringLiteral("nonesuch"), Backend::Sqlite), rzt::Failure);
}
