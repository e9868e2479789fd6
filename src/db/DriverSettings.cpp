/*
 * Translates a provider connection string into the Qt SQL driver, backend and connection
 * parameters that stand in for its provider. providerKind picks the family from the "Provider"
 * key. driverSettings then builds that family's fields: a SQLite file name, an ODBC string
 * assembled pair by pair with odbcValue quoting, or libpq host, port and options. A string that
 * cannot be opened comes back with an empty driver and a failure code and text, set by unopenable.
 * The connection time-out is applied last for every QODBC result.
 */
#include "db/DriverSettings.h"

#include "db/ConnectionString.h"

#include <QStringList>

namespace rzt::db {

namespace {

// ADO's own failure codes, as the callers' logs have always shown them.
constexpr long kProviderNotFound = 3706;

bool startsWith(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// "srv", "srv,1433" or "srv:5432" → host and port.
void splitHostPort(const QString &dataSource, QString *host, int *port)
{
    // A comma takes precedence. A colon counts only when it is the only one, so a text with
    // several colons is never split.
    qsizetype sep = dataSource.lastIndexOf(QLatin1Char(','));
    if (sep < 0 && dataSource.count(QLatin1Char(':')) == 1)
        sep = dataSource.indexOf(QLatin1Char(':'));
    *host = dataSource.trimmed();
    // A separator at position 0, or a port that is not a number, leaves the whole trimmed text as
    // the host and the port unchanged. For example, "srv,abc" stays the host and the port stays
    // -1.
    if (sep > 0) {
        bool ok = false;
        const int value = dataSource.mid(sep + 1).trimmed().toInt(&ok);
        if (ok) {
            *port = value;
            *host = dataSource.left(sep).trimmed();
        }
    }
    if (*host == QLatin1String("(local)") || *host == QLatin1String("."))
        *host = QStringLiteral("localhost");
}

QString odbcPair(const char *key, const QString &value)
{
    return QLatin1String(key) + QLatin1Char('=') + odbcValue(value) + QLatin1Char(';');
}

// Keys of an ADO string that mean nothing to an ODBC driver.
bool isAdoOnlyKey(const QString &key)
{
    static const QStringList keys = {
        QStringLiteral("Provider"),
        QStringLiteral("Persist Security Info"),
        QStringLiteral("Extended Properties"),
        QStringLiteral("Data Source"),
        QStringLiteral("Initial Catalog"),
        QStringLiteral("User ID"),
        QStringLiteral("Password"),
        QStringLiteral("Connect Timeout"),
    };
    return keys.contains(key, Qt::CaseInsensitive);
}

// Clearing driver is what marks the settings as unopenable. The other fields keep whatever was
// filled in before.
void unopenable(DriverSettings *settings, long code, const QString &text)
{
    settings->driver.clear();
    settings->failureCode = code;
    settings->failureText = text;
}

} // namespace

ProviderKind providerKind(const QString &provider)
{
    const QString name = provider.trimmed();
    // A blank or missing Provider key counts as the ODBC bridge.
    if (name.isEmpty() || startsWith(name, "MSDASQL"))
        return ProviderKind::OdbcBridge;
    if (startsWith(name, "Microsoft.Jet.OLEDB") || startsWith(name, "Microsoft.ACE.OLEDB"))
        return ProviderKind::Jet;
    if (startsWith(name, "SQLOLEDB"))
        return ProviderKind::SqlServer;
    if (startsWith(name, "MSDAORA"))
        return ProviderKind::Oracle;
    // SQLite and PostgreSQL must match exactly, apart from case; "SQLite3" is Unknown.
    if (name.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return ProviderKind::Sqlite;
    if (name.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        return ProviderKind::Postgres;
    return ProviderKind::Unknown;
}

DriverSettings driverSettings(const QString &connectionString, int connectionTimeout,
                              int commandTimeout, const QString &oracleDriver)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    const QString provider = cs.value(QStringLiteral("Provider"));
    DriverSettings s;
    s.kind = providerKind(provider);
    const QString dataSource = cs.value(QStringLiteral("Data Source"));
    const QString user = cs.value({QStringLiteral("User ID"), QStringLiteral("UID"),
                                   QStringLiteral("User"), QStringLiteral("Username")});
    const QString password = cs.value({QStringLiteral("Password"), QStringLiteral("PWD")});

    switch (s.kind) {
    case ProviderKind::Jet:
    case ProviderKind::Sqlite:
        s.driver = QStringLiteral("QSQLITE");
        s.backend = Backend::Sqlite;
        s.databaseName = dataSource;
        s.jetSyntax = s.kind == ProviderKind::Jet;
        // A desktop database file is opened, never made; a native SQLite
        // string may name a new file.
        s.fileMustExist = s.kind == ProviderKind::Jet;
        // The busy time-out is in milliseconds: a connection time-out of 9 gives
        // QSQLITE_BUSY_TIMEOUT=9000.
        if (connectionTimeout > 0)
            s.connectOptions
                = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(connectionTimeout * 1000);
        if (dataSource.isEmpty())
            unopenable(&s, kGenericFailure,
                       QStringLiteral("No database file given (Data Source)."));
        break;

    case ProviderKind::SqlServer: {
        s.driver = QStringLiteral("QODBC");
        s.backend = Backend::SqlServer;
        QString host;
        int port = -1;
        splitHostPort(dataSource, &host, &port);
        // The port is written only when splitHostPort read one. "srv,1433" gives
        // Server=srv;Port=1433; and a bare "srv" gives no Port pair.
        QString odbc = odbcPair("Driver", QStringLiteral("FreeTDS")) + odbcPair("Server", host);
        if (port > 0)
            odbc += odbcPair("Port", QString::number(port));
        const QString catalog
            = cs.value({QStringLiteral("Initial Catalog"), QStringLiteral("Database")});
        if (!catalog.isEmpty())
            odbc += odbcPair("Database", catalog);
        // UID and PWD are always written, even when empty.
        odbc += odbcPair("UID", user) + odbcPair("PWD", password)
            + odbcPair("TDS_Version", QStringLiteral("7.4"))
            + odbcPair("ClientCharset", QStringLiteral("UTF-8"));
        s.databaseName = odbc;
        break;
    }

    case ProviderKind::OdbcBridge: {
        s.driver = QStringLiteral("QODBC");
        // The program takes every ODBC bridge for PostgreSQL.
        s.backend = Backend::Postgres;
        QString odbc;
        // The ODBC string may be the whole connection string or nested in
        // Extended Properties; ADO's own keys are translated.
        const ConnectionString ext = cs.extendedProperties();
        // Every non-ADO key of the outer string comes first, then those nested in Extended
        // Properties. That key itself is dropped as ADO-only. A key present in both is written
        // twice.
        for (const ConnectionString *part : {&cs, &ext}) {
            for (const auto &e : part->entries()) {
                if (!isAdoOnlyKey(e.key))
                    odbc += e.key + QLatin1Char('=') + odbcValue(e.value) + QLatin1Char(';');
            }
        }
        // Data Source becomes the DSN only when neither level names a DSN of its own.
        if (!dataSource.isEmpty() && !cs.contains(QStringLiteral("DSN"))
            && !ext.contains(QStringLiteral("DSN")))
            odbc += odbcPair("DSN", dataSource);
        if (!user.isEmpty() && !cs.contains(QStringLiteral("UID"))
            && !ext.contains(QStringLiteral("UID")))
            odbc += odbcPair("UID", user);
        // Only an ADO "Password" needs translating here: a PWD key in either string was already
        // copied by the loop above.
        if (cs.contains(QStringLiteral("Password")) && !cs.contains(QStringLiteral("PWD"))
            && !ext.contains(QStringLiteral("PWD")))
            odbc += odbcPair("PWD", password);
        s.databaseName = odbc;
        break;
    }

    case ProviderKind::Oracle:
        s.driver = QStringLiteral("QODBC");
        s.backend = Backend::Oracle;
        // Without a configured driver name, nothing else is filled in, and the failure text names
        // the settings key to set.
        if (oracleDriver.trimmed().isEmpty()) {
            unopenable(&s, kGenericFailure,
                       QStringLiteral("No ODBC driver for Oracle is configured: set the key "
                                      "\"OracleDriver\" of section [PARAM] in the settings file."));
            break;
        }
        s.databaseName = odbcPair("Driver", oracleDriver.trimmed()) + odbcPair("DBQ", dataSource)
            + odbcPair("UID", user) + odbcPair("PWD", password);
        break;

    case ProviderKind::Postgres: {
        s.driver = QStringLiteral("QPSQL");
        s.backend = Backend::Postgres;
        // Host or Server keys take precedence over Data Source. An explicit Port key then
        // overrides any port read from it; a non-numeric Port converts to 0.
        QString host = cs.value({QStringLiteral("Host"), QStringLiteral("Server")});
        int port = -1;
        if (host.isEmpty())
            splitHostPort(dataSource, &host, &port);
        const QString portText = cs.value(QStringLiteral("Port"));
        if (!portText.isEmpty())
            port = portText.toInt();
        s.host = host;
        s.port = port;
        s.databaseName = cs.value({QStringLiteral("Database"), QStringLiteral("Initial Catalog")});
        s.user = user;
        s.password = password;
        QStringList options;
        if (connectionTimeout > 0)
            options << QStringLiteral("connect_timeout=%1").arg(connectionTimeout);
        // Server settings for the session: the string's own "Options"
        // (libpq's form, e.g. "-c search_path=x") and the command time-out.
        QString serverOptions = cs.value(QStringLiteral("Options"));
        // statement_timeout is in milliseconds: a command time-out of 30 adds "-c
        // statement_timeout=30000".
        if (commandTimeout > 0)
            serverOptions += QStringLiteral(" -c statement_timeout=%1").arg(commandTimeout * 1000);
        serverOptions = serverOptions.trimmed();
        if (!serverOptions.isEmpty()) {
            // Backslashes are escaped before quotes, so the backslashes added for quotes are not
            // doubled again. The value then sits in single quotes as one option.
            serverOptions.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            serverOptions.replace(QLatin1Char('\''), QStringLiteral("\\'"));
            options << QStringLiteral("options='%1'").arg(serverOptions);
        }
        // The QPSQL connect options are joined with ";".
        s.connectOptions = options.join(QLatin1Char(';'));
        break;
    }

    case ProviderKind::Unknown:
        unopenable(
            &s, kProviderNotFound,
            QStringLiteral("Provider cannot be found. It may not be properly installed. (%1)")
                .arg(provider));
        break;
    }

    // This replaces connectOptions outright. No QODBC branch above sets it, so nothing is lost.
    if (s.driver == QLatin1String("QODBC") && connectionTimeout > 0)
        s.connectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(connectionTimeout);
    return s;
}

} // namespace rzt::db
