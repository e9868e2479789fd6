/*
 * Prepares the PostgreSQL data and the measured sides of the report E benchmark. Server reads the
 * RZT_TEST_PG_* environment and builds libpq or ODBC connection strings. The ShiftSuite
 * constructor creates a fresh schema, has the demo tool build a suite whose head office is that
 * schema, fills shift and possum from ShiftFigures.h and writes the statements report E sends to
 * statements.sql. handOver must come after construction: it runs the hand-off tool and captures
 * the settings store, whose bytes report() hands to a callable that writes them back into the
 * settings file. psql() and floor() describe the two baselines; the destructor drops the schema
 * unless RZT_BENCH_KEEP=1.
 */
#include "ShiftSuite.h"

#include "ShiftFigures.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Recordset.h"
#include "shell/GlobalSettings.h"
#include "shell/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>

namespace rzt::bench::shifts {

namespace {

// Waits up to 900000 ms (15 minutes); a timeout, a crash or a nonzero exit code ends the bench
// through fail, with the tool's standard error.
void runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(900000) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0)
        fail(program + QStringLiteral(" failed: ")
             + QString::fromUtf8(tool.readAllStandardError()));
}

QString dayText(const QDate &day)
{
    // The slash-separated dates match the Calendar written to IDPARAM.INI and the --from and --to
    // of the report.
    return day.toString(u"yyyy/MM/dd");
}

} // namespace

Server Server::fromEnvironment()
{
    // Only the host is checked; the other variables pass through even when empty.
    if (qEnvironmentVariableIsEmpty("RZT_TEST_PG_HOST"))
        fail(QStringLiteral("no PostgreSQL server: start one with scripts/pg start DIR "
                            "(scripts/bench does)"));
    return {qEnvironmentVariable("RZT_TEST_PG_HOST"), qEnvironmentVariable("RZT_TEST_PG_PORT"),
            qEnvironmentVariable("RZT_TEST_PG_USER"), qEnvironmentVariable("RZT_TEST_PG_PASSWORD"),
            qEnvironmentVariable("RZT_TEST_PG_DB")};
}

// An empty atPort keeps the server's own port, while a proxy port routes the connection through
// the delay proxy; with no schema, no search_path option is added.
QString Server::libpq(const QString &schema, const QString &atPort) const
{
    QString s
        = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4;Password=%5;")
              .arg(host, atPort.isEmpty() ? port : atPort, database, user, password);
    if (!schema.isEmpty())
        s += QStringLiteral("Options=-c search_path=%1;").arg(schema);
    return s;
}

// Unlike libpq(), the search_path is always set, even when schema is empty.
QString Server::odbc(const QString &schema) const
{
    return QStringLiteral("Provider=MSDASQL.1;Driver={PostgreSQL Unicode};Server=%1;Port=%2;"
                          "Database=%3;UID=%4;PWD=%5;ConnSettings=SET search_path TO %6;")
        .arg(host, port, database, user, password, schema);
}

// The schema is "bench_" plus 12 hex digits of a random UUID, so runs do not share tables. m_suite
// is built from m_dir, so m_dir has to be declared before it in the class.
ShiftSuite::ShiftSuite(const Server &server, int stores, int days)
    : m_server(server)
    , m_days(days)
    , m_schema(QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12))
    , m_suite(m_dir.filePath(QStringLiteral("suite")))
{
    if (!m_dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    // RZT_BENCH_KEEP=1 keeps the suite and the last documents for a look.
    if (qEnvironmentVariableIntValue("RZT_BENCH_KEEP") == 1) {
        m_dir.setAutoRemove(false);
        progress(QStringLiteral("kept in %1").arg(m_dir.path()));
    }
    {
        // The schema does not exist yet, so this connection carries no search_path.
        db::Connection cnn(m_server.libpq({}));
        cnn.open();
        cnn.execute(QStringLiteral("create schema ") + m_schema);
    }
    QDir(m_dir.path()).mkpath(QStringLiteral("settings"));
    QDir(m_dir.path()).mkpath(QStringLiteral("run"));
    // The run folder becomes the program's XDG_RUNTIME_DIR in report(), so only its owner may use
    // it.
    QFile::setPermissions(path(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    progress(QStringLiteral("report E data set: %1 stores x %2 days").arg(stores).arg(days));
    // A demo suite whose head office is the schema; one day of the demo's
    // own data, then the shifts and their sales at the size asked for.
    runTool(QStringLiteral(RZT_DEMO_EXE),
            {m_suite, QStringLiteral("--stores"), QString::number(stores), QStringLiteral("--days"),
             QStringLiteral("1"), QStringLiteral("--start"), dayText(firstDay()),
             QStringLiteral("--provider"), QStringLiteral("sqlite"), QStringLiteral("--settings"),
             path(QStringLiteral("settings/settings.ini")), QStringLiteral("--postgres"),
             m_server.libpq(m_schema)});
    // The menu database of the demo's hand-over: a start of the program
    // clears the hand-over, so later ones are written from it.
    m_menu = SettingsStore(path(QStringLiteral("settings/settings.ini")))
                 .read(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("IDMENUCNTSTR"));
    // The suite's calendar is western, so the dates are typed as such.
    {
        // Written after the demo tool has built the suite, so these two lines replace whatever the
        // file held.
        QFile ini(m_suite + QStringLiteral("/DAT/IDPARAM.INI"));
        if (!ini.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write IDPARAM.INI"));
        ini.write("[PARAM]\r\nCalendar=YYYY/MM/DD\r\n");
    }

    db::Connection cnn(m_server.libpq(m_schema));
    cnn.open();
    // gCnn is reset at both ends of the set-up that uses this local connection.
    globals().gCnn.reset();
    SetDBType(&cnn);
    // Stores sorted by StoreID give the indexes that tenths() takes, and the same list goes to the
    // report and to the floor, so all three see the same figures per store.
    for (db::Recordset rs
         = cnn.execute(QStringLiteral("select StoreID from Store order by StoreID"));
         !rs.eof(); rs.moveNext())
        m_stores << rs.text(0);
    cnn.execute(QStringLiteral("delete from shift"));
    // The ShiftIDs '1' to '3' are shift + 1 in the inserts below.
    cnn.execute(QStringLiteral("insert into shift (ShiftID, ShiftName) values "
                               "('1', '早班'), ('2', '午班'), ('3', '晚班')"));
    cnn.execute(QStringLiteral("delete from possum"));
    QStringList values;
    // Rows go to the server 5000 per insert; an empty batch sends nothing, and the last call after
    // the loops sends the remainder.
    const auto flush = [&] {
        if (values.isEmpty())
            return;
        cnn.execute(
            QStringLiteral("insert into possum (StoreID, OPDate, ShiftID, SalesNet) values ")
            + values.join(u','));
        values.clear();
    };
    for (int store = 0; store < m_stores.size(); ++store) {
        for (int day = 0; day < days; ++day) {
            for (int shift = 0; shift < kShifts; ++shift) {
                const std::optional<long> amount = tenths(store, day, shift);
                if (!amount)
                    continue;
                // The amount is split into whole units and one tenth digit: 34567 becomes 3456.7.
                values << QStringLiteral("('%1', '%2', '%3', %4.%5)")
                              .arg(m_stores[store], dayText(firstDay().addDays(day)))
                              .arg(shift + 1)
                              .arg(*amount / 10)
                              .arg(*amount % 10);
                if (values.size() == 5000)
                    flush();
            }
        }
    }
    flush();
    // Fresh statistics give the planner the table's real size before anything is timed.
    cnn.execute(QStringLiteral("analyze possum"));

    // The statements report E sends, in its order, for psql: the day's
    // total only after a day whose sums by shift gave rows.
    QFile script(path(QStringLiteral("statements.sql")));
    if (!script.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write the statements"));
    // Each day gets the per-shift statement, and the day's total only when some shift sold. 2024
    // has 366 days and 53 Mondays, so one store at 366 days has 366 + 313 = 679 statements, which
    // m_statements counts.
    for (int store = 0; store < m_stores.size(); ++store) {
        const QString storeLiteral = QuotStr(m_stores[store]);
        QByteArray lines;
        for (int day = 0; day < days; ++day) {
            const QString literal = QuotDate(dayText(firstDay().addDays(day)));
            lines += (QStringLiteral("Select shiftid , sum(salesnet) as sumamt from possum  Where "
                                     "storeid = ")
                      + storeLiteral + QStringLiteral("   and opdate = ") + literal
                      + QStringLiteral(" group by shiftid  order by shiftid ;\n"))
                         .toUtf8();
            ++m_statements;
            bool sold = false;
            for (int shift = 0; shift < kShifts; ++shift)
                sold = sold || tenths(store, day, shift).has_value();
            if (!sold)
                continue;
            lines
                += (QStringLiteral("Select  sum(salesnet) as sumamt from possum  Where storeid = ")
                    + storeLiteral + QStringLiteral("   and opdate = ") + literal
                    + QStringLiteral(";\n"))
                       .toUtf8();
            ++m_statements;
        }
        // One write per store keeps the buffer to a single store's statements.
        script.write(lines);
    }
    globals().gCnn.reset();
}

ShiftSuite::~ShiftSuite()
{
    // A kept suite keeps its head office too, to run the program by hand.
    if (qEnvironmentVariableIntValue("RZT_BENCH_KEEP") == 1)
        return;
    // Errors in dropping are swallowed, so the destructor never throws.
    try {
        db::Connection cnn(m_server.libpq({}));
        cnn.open();
        // Keeps the server's notices about objects dropped by cascade out of the output.
        cnn.execute(QStringLiteral("set client_min_messages to warning"));
        cnn.execute(QStringLiteral("drop schema ") + m_schema + QStringLiteral(" cascade"));
    } catch (...) { }
}

// The hand-off tool writes the settings file for the given connection, direct or through the
// proxy, and its bytes are read back whole.
QByteArray ShiftSuite::handOver(const QString &connection) const
{
    const QString settings = path(QStringLiteral("settings/settings.ini"));
    runTool(QStringLiteral(RZT_HANDOFF_EXE),
            {QStringLiteral("--settings"), settings, QStringLiteral("--user"),
             QStringLiteral("DEMO"), QStringLiteral("--group"), QStringLiteral("ADMIN"),
             QStringLiteral("--menu"), m_menu, QStringLiteral("--connection"), connection});
    QFile file(settings);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("no settings store"));
    return file.readAll();
}

// The report covers firstDay() to lastDay() for every store of the suite; the caller's environment
// comes first, and the four variables set below replace any keys of the same names.
Side ShiftSuite::report(const QString &name, const QByteArray &handedOver,
                        const std::map<QString, QString> &environment) const
{
    Process process;
    process.program = QStringLiteral(RZT_EXECUTABLE);
    process.arguments
        = {QStringLiteral("report"),     QStringLiteral("E"),    QStringLiteral("--from"),
           dayText(firstDay()),          QStringLiteral("--to"), dayText(lastDay()),
           QStringLiteral("--stores"),   m_stores.join(u','),    QStringLiteral("--pdf"),
           path(QStringLiteral("e.pdf"))};
    process.environment = environment;
    process.environment[QStringLiteral("RZT_PROGRAM_DIR")] = m_suite + QStringLiteral("/BIN");
    process.environment[QStringLiteral("RZT_SETTINGS_DIR")] = path(QStringLiteral("settings"));
    process.environment[QStringLiteral("XDG_RUNTIME_DIR")] = path(QStringLiteral("run"));
    process.environment[QStringLiteral("QT_QPA_PLATFORM")] = QStringLiteral("offscreen");
    const QString settings = path(QStringLiteral("settings/settings.ini"));
    return {name, {process}, [settings, handedOver] {
                // Every start consumes the hand-over, as from the menu.
                QFile file(settings);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                    || file.write(handedOver) != handedOver.size())
                    fail(QStringLiteral("cannot write the settings store"));
            }};
}

// -X skips the user's psqlrc, ON_ERROR_STOP makes the first failing statement end psql with a
// nonzero exit code, and the output goes to /dev/null so only executing the statements is timed.
// The PG* variables carry the connection, and PGOPTIONS sets the search_path so the unqualified
// possum resolves to the bench schema.
Side ShiftSuite::psql() const
{
    Process process;
    process.program = QStringLiteral("/usr/bin/psql");
    process.arguments = {QStringLiteral("-X"), QStringLiteral("-q"),
                         QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                         QStringLiteral("-o"), QStringLiteral("/dev/null"),
                         QStringLiteral("-f"), path(QStringLiteral("statements.sql"))};
    process.environment = {
        {QStringLiteral("PGHOST"), m_server.host},
        {QStringLiteral("PGPORT"), m_server.port},
        {QStringLiteral("PGUSER"), m_server.user},
        {QStringLiteral("PGPASSWORD"), m_server.password},
        {QStringLiteral("PGDATABASE"), m_server.database},
        {QStringLiteral("PGOPTIONS"), QStringLiteral("-c search_path=") + m_schema},
    };
    return {QStringLiteral("psql"), {process}, {}};
}

// The floor gets the same store list and day count as the report, so both lay out the same
// document; it needs no settings restored before it starts.
Side ShiftSuite::floor() const
{
    Process process;
    process.program = QStringLiteral(RZT_SHIFTS_FLOOR_EXE);
    process.arguments
        = {QStringLiteral("--stores"), m_stores.join(u','),     QStringLiteral("--days"),
           QString::number(m_days),    QStringLiteral("--pdf"), path(QStringLiteral("floor.pdf"))};
    process.environment[QStringLiteral("QT_QPA_PLATFORM")] = QStringLiteral("offscreen");
    return {QStringLiteral("no-database floor"), {process}, {}};
}

} // namespace rzt::bench::shifts
