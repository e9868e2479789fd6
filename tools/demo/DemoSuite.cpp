#include "demo/DemoSuite.h"

#include "demo/MissingStoreDatabase.h"
#include "demo/TableWriter.h"

#include "common/Handoff.h"
#include "common/SchemaScript.h"

#include "db/DriverSettings.h"
#include "db/Encrypt.h"
#include "shell/Codepage.h"
#include "shell/Failure.h"
#include "shell/SafeFile.h"
#include "shell/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace rzt::tools {

const QString DemoSuite::appId = QStringLiteral("QM3");
const QString DemoSuite::userId = QStringLiteral("DEMO");
const QString DemoSuite::groupId = QStringLiteral("ADMIN");

namespace {

const QString kHeadOfficePassword = QStringLiteral("RztDemo1");
const QString kStorePassword = QStringLiteral("demo");

// Raises an Internal Failure that combines the context with the driver's error text; being
// noreturn, it lets callers test and fail without an else branch.
[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    throw Failure(FailureCode::Internal, QStringLiteral("%1: %2").arg(what, error.text()));
}

void exec(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        fail(statement, query.lastError());
}

// A SQLite database file made under the name "<file>.part" and renamed over
// the file only when it is complete.
class SqliteFile
{
public:
    // The connection name includes the path, so each file has its own Qt connection and StoreFiles
    // can keep several store files registered at once.
    explicit SqliteFile(QString path)
        : m_path(std::move(path))
        , m_connection(QStringLiteral("rzt-demo:") + m_path)
    { }
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;
    // Closes the connection and deletes the part file unless install() succeeded, so an exception
    // anywhere in the build leaves no ".part" behind.
    ~SqliteFile()
    {
        close();
        if (!m_renamed)
            QFile::remove(partPath());
    }

    QString partPath() const { return m_path + QStringLiteral(".part"); }

    // Deletes any part file left by an earlier run, opens a new one under this object's connection
    // and runs the named schema script for SQLite.
    QSqlDatabase create(const QString &schema)
    {
        QFile::remove(partPath());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
            db.setDatabaseName(partPath());
            if (!db.open())
                fail(partPath(), db.lastError());
            // The file is renamed into place only once complete, so nothing
            // needs the journal.
            exec(db, QStringLiteral("PRAGMA journal_mode = OFF"));
            exec(db, QStringLiteral("PRAGMA synchronous = OFF"));
            runStatements(db, schemaStatements(schema, db::Backend::Sqlite));
        }
        return database();
    }

    // Passing false returns the registered connection without trying to open it.
    QSqlDatabase database() const { return QSqlDatabase::database(m_connection, false); }

    // Does nothing if the connection is not registered, so install() followed by the destructor
    // closes only once.
    void close()
    {
        if (!QSqlDatabase::contains(m_connection))
            return;
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }

    // Replaces the file by the finished database.
    void install()
    {
        close();
        // std::rename is used because QFile::rename will not overwrite an existing file, and with
        // --force the target may be the file of an earlier run.
        if (std::rename(QFile::encodeName(partPath()).constData(),
                        QFile::encodeName(m_path).constData())
            != 0)
            throw Failure(FailureCode::FileAccess,
                          QStringLiteral("Cannot rename %1").arg(partPath()));
        // Set only after the rename succeeds, so a failed rename still lets the destructor remove
        // the part file.
        m_renamed = true;
    }

private:
    QString m_path;
    QString m_connection;
    bool m_renamed = false;
};

// The StoreDatabases that DemoData writes through: one SqliteFile per store in DAT, all kept until
// install() so no store file replaces its predecessor before the whole run has succeeded.
class StoreFiles : public StoreDatabases
{
public:
    explicit StoreFiles(QString datFolder)
        : m_dat(std::move(datFolder))
    { }

    static QString fileName(const DemoStore &store)
    {
        // A compNo of "0001", for example, gives "STORE_0001.db".
        return QStringLiteral("STORE_%1.db").arg(store.compNo);
    }

    QSqlDatabase open(const DemoStore &store) override
    {
        // Each call adds a new file; the vector owns them all until install() or destruction.
        m_files.push_back(std::make_unique<SqliteFile>(m_dat + QLatin1Char('/') + fileName(store)));
        return m_files.back()->create(QStringLiteral("store"));
    }
    // Closes the most recently opened file, relying on DemoData opening and closing stores one at
    // a time.
    void close(const DemoStore &) override { m_files.back()->close(); }

    void install()
    {
        // Renames in the order the stores were opened; a failing rename throws, and the files not
        // yet installed are removed by their destructors.
        for (const auto &file : m_files)
            file->install();
    }

private:
    QString m_dat;
    std::vector<std::unique_ptr<SqliteFile>> m_files;
};

} // namespace

DemoSuite::DemoSuite(DemoOptions options)
    : m_options(std::move(options))
{
    // Made absolute because the path is written into connection strings and the settings store,
    // which are read from other working directories.
    m_options.folder = QDir(m_options.folder).absolutePath();
}

QString DemoSuite::datPath(const QString &name) const
{
    return m_options.folder + QStringLiteral("/DAT/") + name;
}

void DemoSuite::checkTargets() const
{
    // With replace set nothing is checked, and the earlier files are later overwritten by the
    // renames.
    if (m_options.replace)
        return;
    QStringList existing;
    for (const QString &path :
         {m_options.folder + QStringLiteral("/BIN/IDMSG.MDB"),
          datPath(QStringLiteral("IDPARAM.INI")), datPath(QStringLiteral("QM35MENU.db")),
          datPath(QStringLiteral("HQ.db"))}) {
        if (QFileInfo::exists(path))
            existing << path;
    }
    // Any store database in DAT also counts; the list is sorted by name, and the error message
    // names only the first entry found.
    existing += QDir(m_options.folder + QStringLiteral("/DAT"))
                    .entryList({QStringLiteral("STORE_*.db")}, QDir::Files, QDir::Name);
    if (!existing.isEmpty())
        throw Failure(
            FailureCode::FileAccess,
            QStringLiteral("The folder already holds a demo suite (%1); use --force to replace it.")
                .arg(existing.constFirst()));
}

void DemoSuite::create()
{
    checkTargets();
    for (const char *sub : {"BIN", "DAT", "LOG"}) {
        if (!QDir().mkpath(m_options.folder + QLatin1Char('/') + QLatin1String(sub)))
            throw Failure(
                FailureCode::FileAccess,
                QStringLiteral("Cannot create %1/%2").arg(m_options.folder, QLatin1String(sub)));
    }
    // With the default provider this gives "Provider=Microsoft.Jet.OLEDB.4.0;Data
    // Source=<folder>/DAT/QM35MENU.db".
    m_menuConnection = QStringLiteral("Provider=%1;Data Source=%2")
                           .arg(m_options.provider, datPath(QStringLiteral("QM35MENU.db")));

    writeCatalogue();
    writeMenu();
    // Must come before the hand-off values below, which read the head-office connection and
    // password it sets.
    writeHeadOfficeAndStores();
    writeSettingsFile();

    HandoffValues values;
    values.appId = appId;
    values.userId = userId;
    values.groupId = groupId;
    values.menuConnection = m_menuConnection;
    values.headOfficeConnection = m_headOfficeConnection;
    // The SQLite head office uses the fixed demo password; PostgreSQL uses the password from the
    // options or the one taken out of its string.
    values.password
        = m_options.postgres.isEmpty() ? kHeadOfficePassword : m_options.postgresPassword;
    values.freeAmt2 = QStringLiteral("N");
    values.payType3NI = QStringLiteral("Y");
    values.taxIsSales = QStringLiteral("N");
    SettingsStore store(m_options.settingsFile);
    writeHandoff(store, values);
    // And for the desktop entry's launcher, which hands the user over anew
    // at every start.
    rememberHandoff(store, values);
}

void DemoSuite::writeSettingsFile() const
{
    // CRLF line endings, converted to the system codepage and written atomically.
    const QString ini = QStringLiteral("[PARAM]\r\n"
                                       "CustName=好味道烘焙坊\r\n"
                                       "Calendar=CC/MM/DD\r\n"
                                       "DateSep=/\r\n"
                                       "AmtFmt=#,##0\r\n");
    writeFileAtomically(datPath(QStringLiteral("IDPARAM.INI")), toSystemCodepage(ini));
}

void DemoSuite::writeCatalogue() const
{
    SqliteFile file(m_options.folder + QStringLiteral("/BIN/IDMSG.MDB"));
    {
        const QSqlDatabase db = file.create(QStringLiteral("catalogue"));
        TableWriter msg(db, QStringLiteral("Msg"),
                        {QStringLiteral("MsgID"), QStringLiteral("MsgText")});
        msg.add({QStringLiteral("ProgStopRun"), QStringLiteral("程式停止執行!")});
        msg.add({QStringLiteral("ErrorDate"), QStringLiteral("日期格式錯誤, 請重新輸入!")});
        msg.add({QStringLiteral("Connect_IDMENU_Fail"), QStringLiteral("無法連接主選單資料庫!")});
        msg.add({QStringLiteral("ErrorNoUserRec"),
                 QStringLiteral("查無使用者資料, 請由主選單重新登入!")});
        msg.add({QStringLiteral("ErrorNoRightRec"), QStringLiteral("未設定本程式的使用權限!")});
        msg.add({QStringLiteral("ErrorNoRunRight"), QStringLiteral("您沒有執行本程式的權限!")});
        msg.finish();
    }
    file.install();
}

void DemoSuite::writeMenu() const
{
    SqliteFile file(datPath(QStringLiteral("QM35MENU.db")));
    {
        const QSqlDatabase db = file.create(QStringLiteral("menu"));
        TableWriter users(
            db, QStringLiteral("ID_User"),
            {QStringLiteral("UserID"), QStringLiteral("UserName"), QStringLiteral("GrpID")});
        users.add({userId, QStringLiteral("示範使用者"), groupId});
        users.add({QStringLiteral("CLERK"), QStringLiteral("門市人員"), QStringLiteral("STORE")});
        users.add({QStringLiteral("AUDIT"), QStringLiteral("稽核人員"), QStringLiteral("AUDIT")});
        users.finish();
        TableWriter rights(
            db, QStringLiteral("ID_Right"),
            {QStringLiteral("GrpID"), QStringLiteral("APID"), QStringLiteral("ProgID"),
             QStringLiteral("RFlag"), QStringLiteral("AFlag"), QStringLiteral("QFlag"),
             QStringLiteral("UFlag"), QStringLiteral("DFlag"), QStringLiteral("PFlag")});
        // Builds one ID_Right row from group, appId and program, followed by six flags taken one
        // character each from the flag string, so that string needs at least six characters; for
        // example "-NYNNY" gives "", "N", "Y", "N", "N", "Y".
        const auto right = [&](const char *group, const char *prog, const char *flags) {
            QVariantList row = {QString::fromLatin1(group), appId, QString::fromLatin1(prog)};
            for (int i = 0; i < 6; ++i)
                row << (flags[i] == '-' ? QStringLiteral("") : QString(QLatin1Char(flags[i])));
            rights.add(row);
        };
        // RFlag, AFlag, QFlag, UFlag, DFlag, PFlag; "-" stands for an empty flag.
        right("ADMIN", "RZT0301", "YYYYYY");
        right("ADMIN", "QM0301", "YYYYYY");
        right("STORE", "RZT0301", "NNYNNY"); // may not run the program
        right("AUDIT", "RZT0301", "-NYNNY"); // an empty run flag allows the start
        rights.finish();
    }
    file.install();
}

void DemoSuite::writeHeadOfficeAndStores()
{
    // The same size and seed produce the same rows, so two runs with equal options fill equal
    // tables.
    DemoData data(m_options.size);
    StoreFiles stores(m_options.folder + QStringLiteral("/DAT"));

    // The store connection keeps the "[DBNAME]" placeholder in place of a single store file name;
    // the store password is stored encrypted with kPasswordKey.
    QVariantList apsys
        = {QStringLiteral("AP01"),
           QStringLiteral("Provider=%1;Data Source=%2")
               .arg(m_options.provider, datPath(QStringLiteral("STORE_[DBNAME].db"))),
           Encrypt(kStorePassword, kPasswordKey)};
    const auto writeApsys = [&](const QSqlDatabase &db) {
        TableWriter writer(
            db, QStringLiteral("id_apsys"),
            {QStringLiteral("APID"), QStringLiteral("ADOCntStr"), QStringLiteral("DBPWD")});
        writer.add(apsys);
        // Another system's row, which the store connection must not take.
        writer.add({QStringLiteral("BK"),
                    QStringLiteral("Provider=SQLOLEDB;Data Source=backup;Initial Catalog=[DBNAME]"),
                    QStringLiteral("")});
        writer.finish();
    };

    if (m_options.postgres.isEmpty()) {
        const QString path = datPath(QStringLiteral("HQ.db"));
        SqliteFile headOffice(path);
        {
            QSqlDatabase db = headOffice.create(QStringLiteral("headoffice"));
            // Every head-office row goes into one transaction, which is committed only after all
            // of them have been written.
            if (!db.transaction())
                fail(path, db.lastError());
            writeApsys(db);
            data.write(db, stores);
            // Written after DemoData, so the extra store's id is the one following the generated
            // stores.
            MissingStoreDatabase::write(db, m_options.size.stores);
            if (!db.commit())
                fail(path, db.lastError());
        }
        // Store files are installed before the head office, and both only after the commit has
        // succeeded.
        stores.install();
        headOffice.install();
        m_headOfficeConnection
            = QStringLiteral("Provider=%1;Data Source=%2").arg(m_options.provider, path);
        return;
    }

    std::optional<QString> inString;
    // The connection kept for the hand-off is the string without its password; a password found in
    // the string overrides the one given separately.
    m_headOfficeConnection = takePassword(m_options.postgres, &inString);
    if (inString)
        m_options.postgresPassword = *inString;
    const db::DriverSettings settings
        = db::driverSettings(m_options.postgres, 9, 0, QStringLiteral(""));
    // The tables are written through libpq: an ODBC string, even one to a
    // PostgreSQL server, is not what this path opens.
    if (settings.kind != db::ProviderKind::Postgres)
        throw Failure(FailureCode::InvalidCall,
                      QStringLiteral("--postgres needs a \"Provider=PostgreSQL;...\" string"));
    const QString connection = QStringLiteral("rzt-demo:postgres");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(settings.host);
        // A port is set only when the string gives a positive one; otherwise the driver's default
        // is used.
        if (settings.port > 0)
            db.setPort(settings.port);
        db.setDatabaseName(settings.databaseName);
        db.setUserName(settings.user);
        db.setPassword(m_options.postgresPassword);
        db.setConnectOptions(settings.connectOptions);
        try {
            if (!db.open())
                fail(QStringLiteral("PostgreSQL %1").arg(settings.databaseName), db.lastError());
            const QStringList statements
                = schemaStatements(QStringLiteral("headoffice"), db::Backend::Postgres);
            // Only the schema the tables go to counts: QSqlDatabase::tables()
            // lists those of every schema on the search path and beyond.
            QStringList present;
            {
                QSqlQuery current(db);
                if (!current.exec(QStringLiteral("select table_name from "
                                                 "information_schema.tables where table_schema = "
                                                 "current_schema()")))
                    fail(QStringLiteral("PostgreSQL %1").arg(settings.databaseName),
                         current.lastError());
                while (current.next())
                    present << current.value(0).toString();
            }
            QStringList clashing;
            // Names are compared case-insensitively because the schema script and
            // information_schema may spell the same table with different case.
            for (const QString &table : createdTables(statements)) {
                if (present.contains(table, Qt::CaseInsensitive))
                    clashing << table;
            }
            if (!clashing.isEmpty() && !m_options.replace)
                throw Failure(
                    FailureCode::FileAccess,
                    QStringLiteral("The database already holds the head-office tables (%1); use "
                                   "--force to replace them.")
                        .arg(clashing.join(QStringLiteral(", "))));
            // One transaction: the tables are replaced only when all is loaded.
            if (!db.transaction())
                fail(QStringLiteral("BEGIN"), db.lastError());
            // The drops run inside the transaction, so a later failure rolls back to the old
            // tables; CASCADE also removes objects that depend on them.
            for (const QString &table : clashing)
                exec(db, QStringLiteral("DROP TABLE %1 CASCADE").arg(table));
            runStatements(db, statements);
            writeApsys(db);
            data.write(db, stores);
            MissingStoreDatabase::write(db, m_options.size.stores);
            if (!db.commit())
                fail(QStringLiteral("COMMIT"), db.lastError());
        } catch (...) {
            // Rolls back, closes, then drops this handle so removeDatabase finds no copy in use,
            // and rethrows the original exception.
            db.rollback();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            throw;
        }
        db.close();
    }
    // Called after the scope so the local handle no longer exists.
    QSqlDatabase::removeDatabase(connection);
    // Store files are renamed into place only after the head-office commit has succeeded.
    stores.install();
}

} // namespace rzt::tools
