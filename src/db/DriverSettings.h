#pragma once

#include <QString>

namespace rzt::db {

// ADO's codes for the failures that do not come from a driver.
inline constexpr long kGenericFailure = -2147467259; // E_FAIL
inline constexpr long kObjectClosed = 3704;

// The provider families of the connection strings, and what stands in for
// each of them here.
enum class ProviderKind {
    Jet, // "Microsoft.Jet.OLEDB.4.0": a SQLite file with Jet date literals
    SqlServer, // "SQLOLEDB": ODBC through the FreeTDS driver
    OdbcBridge, // "MSDASQL": ODBC with the string's own Driver= or DSN=
    Oracle, // "MSDAORA": ODBC through the driver named by "OracleDriver"
    Sqlite, // "SQLite": a SQLite file
    Postgres, // "PostgreSQL": libpq
    Unknown,
};

// The family of a provider name, any case, with or without a version
// suffix ("SQLOLEDB.1"). An empty name is the ODBC bridge, as for ADO.
ProviderKind providerKind(const QString &provider);

// What a connection may do to its database. A read-only connection never
// creates a database file: the file must exist, and SQLite opens it for
// reading only, leaving nothing beside it that was not there. An existing
// one reads and writes a file that must be there (the head office: a
// missing file is a failure to connect, never a new empty database).
enum class Access { ReadWrite, ReadOnly, Existing };

// The database product behind a connection, as far as the program cares:
// which schema scripts and SQL forms apply.
enum class Backend { Sqlite, Postgres, SqlServer, Oracle, Other };

// How a connection string is opened through Qt SQL.
struct DriverSettings
{
    ProviderKind kind = ProviderKind::Unknown;
    Backend backend = Backend::Other;
    QString driver; // "QSQLITE", "QODBC", "QPSQL"; "" when it cannot be opened
    QString databaseName; // file, ODBC connection string or database
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString connectOptions;
    bool jetSyntax = false; // rewrite #...# date literals
    bool fileMustExist = false;
    // Why the string cannot be opened, when driver is "".
    long failureCode = 0;
    QString failureText;
};

// The settings for connectionString, with the connection time-out and the
// command time-out (seconds, 0 = none) applied where the driver has them.
// oracleDriver is the ODBC driver name for "MSDAORA" (settings file key
// "OracleDriver"); without it such a string cannot be opened.
DriverSettings driverSettings(const QString &connectionString, int connectionTimeout,
                              int commandTimeout, const QString &oracleDriver);

} // namespace rzt::db
