// Report E over many stores and days with a PDF, its head office on
// PostgreSQL, against psql executing the same statements in one session:
// both as whole processes, the report once through libpq and once through
// ODBC. Each round runs the report and psql one after the other, in
// alternating order; the figure is the median over the rounds of the
// per-round ratio report / psql, with the peak resident memory of each.
// The goal is at most 1.3 on both drivers.
//
// It needs the PostgreSQL server of scripts/pg (RZT_TEST_PG_HOST, _PORT,
// _USER, _PASSWORD, _DB) and psql; scripts/bench starts the server when
// none is given. Size: --stores N (100), --days N (366), --rounds N (21),
// or RZT_BENCH_STORES, RZT_BENCH_DAYS, RZT_BENCH_ROUNDS.
//
//     build-bench/bench/rzt_shifts_bench --stores 100 --days 366 --rounds 21

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Recordset.h"
#include "shell/GlobalSettings.h"
#include "shell/SettingsStore.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct Size
{
    int stores = 100;
    int days = 366;
    int rounds = 21;
};

struct Server
{
    QString host, port, user, password, database;

    QString qpsql(const QString &schema = {}) const
    {
        QString s = QStringLiteral(
                        "Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4;Password=%5;")
                        .arg(host, port, database, user, password);
        if (!schema.isEmpty())
            s += QStringLiteral("Options=-c search_path=%1;").arg(schema);
        return s;
    }
    QString odbc(const QString &schema) const
    {
        return QStringLiteral("Provider=MSDASQL.1;Driver={PostgreSQL Unicode};Server=%1;Port=%2;"
                              "Database=%3;UID=%4;PWD=%5;ConnSettings=SET search_path TO %6;")
            .arg(host, port, database, user, password, schema);
    }
};

// One finished process: wall time, peak resident memory, exit status.
struct Measure
{
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

// Runs program with arguments and the extra environment, standard output
// and error to /dev/null, and measures it with wait4.
Measure measure(const QString &program, const QStringList &arguments,
                const std::map<QString, QString> &environment)
{
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &bytes : storage)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    // The child must not write out what this process still holds.
    std::fflush(stdout);
    std::fflush(stderr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto &[key, value] : environment)
            setenv(key.toLocal8Bit().constData(), value.toLocal8Bit().constData(), 1);
        if (std::freopen("/dev/null", "w", stdout) == nullptr
            || std::freopen("/dev/null", "w", stderr) == nullptr)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Measure m;
    int status = 0;
    rusage usage {};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m.peakKiB = usage.ru_maxrss;
        m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return m;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int option(const QStringList &args, const QString &name, const char *env, int fallback)
{
    const qsizetype at = args.indexOf(name);
    if (at >= 0 && at + 1 < args.size())
        return args[at + 1].toInt();
    return qEnvironmentVariableIntValue(env) > 0 ? qEnvironmentVariableIntValue(env) : fallback;
}

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "shifts bench: %s\n", qPrintable(message));
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    Size size;
    size.stores = option(args, QStringLiteral("--stores"), "RZT_BENCH_STORES", size.stores);
    size.days = option(args, QStringLiteral("--days"), "RZT_BENCH_DAYS", size.days);
    size.rounds = option(args, QStringLiteral("--rounds"), "RZT_BENCH_ROUNDS", size.rounds);

    if (qEnvironmentVariableIsEmpty("RZT_TEST_PG_HOST"))
        fail(QStringLiteral("no PostgreSQL server: start one with scripts/pg start DIR"));
    const Server server {
        qEnvironmentVariable("RZT_TEST_PG_HOST"), qEnvironmentVariable("RZT_TEST_PG_PORT"),
        qEnvironmentVariable("RZT_TEST_PG_USER"), qEnvironmentVariable("RZT_TEST_PG_PASSWORD"),
        qEnvironmentVariable("RZT_TEST_PG_DB")};

    QTemporaryDir dir;
    const QString schema
        = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    {
        rzt::db::Connection cnn(server.qpsql());
        cnn.open();
        cnn.execute(QStringLiteral("create schema ") + schema);
    }
    struct DropSchema
    {
        const Server &server;
        QString schema;
        ~DropSchema()
        {
            try {
                rzt::db::Connection cnn(server.qpsql());
                cnn.open();
                cnn.execute(QStringLiteral("set client_min_messages to warning"));
                cnn.execute(QStringLiteral("drop schema ") + schema + QStringLiteral(" cascade"));
            } catch (...) { }
        }
    } dropSchema {server, schema};

    // A demo suite whose head office is the schema, then the shifts and the
    // shift summaries at the size asked for.
    const QString suite = dir.filePath(QStringLiteral("suite"));
    const QString settings = dir.filePath(QStringLiteral("settings/settings.ini"));
    QDir(dir.path()).mkpath(QStringLiteral("settings"));
    QDir(dir.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        QProcess demo;
        demo.start(QStringLiteral(RZT_DEMO_EXE),
                   {suite, QStringLiteral("--stores"), QString::number(size.stores),
                    QStringLiteral("--days"), QStringLiteral("1"), QStringLiteral("--start"),
                    QStringLiteral("2024/01/01"), QStringLiteral("--provider"),
                    QStringLiteral("sqlite"), QStringLiteral("--settings"), settings,
                    QStringLiteral("--postgres"), server.qpsql(schema)});
        if (!demo.waitForFinished(600000) || demo.exitCode() != 0)
            fail(QStringLiteral("rzt-demo failed: ")
                 + QString::fromUtf8(demo.readAllStandardError()));
    }
    const QDate first(2024, 1, 1);
    const QDate last = first.addDays(size.days - 1);
    QStringList stores;
    QStringList statements;
    {
        rzt::db::Connection cnn(server.qpsql(schema));
        cnn.open();
        rzt::globals().gCnn.reset();
        rzt::SetDBType(&cnn);
        cnn.execute(QStringLiteral("delete from shift"));
        cnn.execute(QStringLiteral("insert into shift (ShiftID, ShiftName) values "
                                   "('1', '早班'), ('2', '午班'), ('3', '晚班')"));
        cnn.execute(QStringLiteral("delete from possum"));
        // Every store sells on six days of seven, on two or three shifts.
        cnn.execute(
            QStringLiteral(
                "insert into possum (StoreID, OPDate, ShiftID, SalesNet) "
                "select s.StoreID, d::date, h.ShiftID, 3000 + (abs(hashtext(s.StoreID || d::text "
                "|| "
                "h.ShiftID)) % 50000) / 10.0 from Store s cross join generate_series('%1'::date, "
                "'%2'::date, '1 day') d cross join shift h where extract(dow from d) <> 1 and not "
                "(h.ShiftID = '3' and extract(dow from d) = 2)")
                .arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate)));
        cnn.execute(QStringLiteral("analyze possum"));
        for (rzt::db::Recordset rs
             = cnn.execute(QStringLiteral("select StoreID from Store order by StoreID"));
             !rs.eof(); rs.moveNext())
            stores << rs.text(0);

        // The statements report E sends, in its order.
        for (const QString &store : stores) {
            for (QDate day = first; day <= last; day = day.addDays(1)) {
                const QString dayLiteral = rzt::QuotDate(day.toString(u"yyyy/MM/dd"));
                statements << QStringLiteral("Select shiftid , sum(salesnet) as sumamt from "
                                             "possum  Where storeid = ")
                        + rzt::QuotStr(store) + QStringLiteral("   and opdate = ") + dayLiteral
                        + QStringLiteral(" group by shiftid  order by shiftid ;");
                statements << QStringLiteral("Select  sum(salesnet) as sumamt from possum  "
                                             "Where storeid = ")
                        + rzt::QuotStr(store) + QStringLiteral("   and opdate = ") + dayLiteral
                        + u';';
            }
        }
    }
    const QString script = dir.filePath(QStringLiteral("statements.sql"));
    {
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write ") + script);
        file.write(statements.join(u'\n').toUtf8() + '\n');
    }

    // The settings store as the menu program leaves it, once per driver.
    const QString menu = rzt::SettingsStore(settings).read(
        QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("IDMENUCNTSTR"));
    const auto handOff = [&](const QString &connection) {
        QProcess handoff;
        handoff.start(QStringLiteral(RZT_HANDOFF_EXE),
                      {QStringLiteral("--settings"), settings, QStringLiteral("--user"),
                       QStringLiteral("DEMO"), QStringLiteral("--group"), QStringLiteral("ADMIN"),
                       QStringLiteral("--menu"), menu, QStringLiteral("--connection"), connection});
        if (!handoff.waitForFinished(60000) || handoff.exitCode() != 0)
            fail(QStringLiteral("rzt-handoff failed: ")
                 + QString::fromUtf8(handoff.readAllStandardError()));
        QFile file(settings);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    struct Driver
    {
        const char *name;
        QByteArray settings;
    };
    std::vector<Driver> drivers;
    drivers.push_back({"libpq", handOff(server.qpsql(schema))});
    drivers.push_back({"ODBC", handOff(server.odbc(schema))});

    const std::map<QString, QString> reportEnv {
        {QStringLiteral("RZT_PROGRAM_DIR"), suite + QStringLiteral("/BIN")},
        {QStringLiteral("RZT_SETTINGS_DIR"), dir.filePath(QStringLiteral("settings"))},
        {QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run"))},
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
    };
    const QString storeList = stores.join(u',');
    const QString pdf = dir.filePath(QStringLiteral("e.pdf"));
    const QStringList reportArgs = {QStringLiteral("report"),   QStringLiteral("E"),
                                    QStringLiteral("--from"),   first.toString(u"yyyy/MM/dd"),
                                    QStringLiteral("--to"),     last.toString(u"yyyy/MM/dd"),
                                    QStringLiteral("--stores"), storeList,
                                    QStringLiteral("--pdf"),    pdf};
    // The suite's calendar is western, so the dates are typed as such.
    {
        QFile ini(suite + QStringLiteral("/DAT/IDPARAM.INI"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[PARAM]\r\nCalendar=YYYY/MM/DD\r\n");
    }
    const std::map<QString, QString> psqlEnv {
        {QStringLiteral("PGHOST"), server.host},
        {QStringLiteral("PGPORT"), server.port},
        {QStringLiteral("PGUSER"), server.user},
        {QStringLiteral("PGPASSWORD"), server.password},
        {QStringLiteral("PGDATABASE"), server.database},
        {QStringLiteral("PGOPTIONS"), QStringLiteral("-c search_path=") + schema},
    };
    const QStringList psqlArgs = {QStringLiteral("-X"), QStringLiteral("-q"),
                                  QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                  QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                  QStringLiteral("-f"), script};

    std::printf("report E: %d stores x %d days, %lld statements, %d rounds per driver\n",
                int(stores.size()), size.days, static_cast<long long>(statements.size()),
                size.rounds);
    const auto runReport = [&](const Driver &driver) {
        QFile file(settings);
        file.open(QIODevice::WriteOnly);
        file.write(driver.settings);
        file.close();
        const Measure m = measure(QStringLiteral(RZT_EXECUTABLE), reportArgs, reportEnv);
        if (m.status != 0)
            fail(QStringLiteral("rzt0301 report E ended with %1").arg(m.status));
        return m;
    };
    const auto runPsql = [&] {
        const Measure m = measure(QStringLiteral("/usr/bin/psql"), psqlArgs, psqlEnv);
        if (m.status != 0)
            fail(QStringLiteral("psql ended with %1").arg(m.status));
        return m;
    };

    bool allMet = true;
    for (const Driver &driver : drivers) {
        runReport(driver); // warm-up
        runPsql();
        std::vector<double> ratios, reportTimes, psqlTimes;
        long reportPeak = 0, psqlPeak = 0;
        for (int round = 0; round < size.rounds; ++round) {
            Measure report, psql;
            if (round % 2 == 0) {
                report = runReport(driver);
                psql = runPsql();
            } else {
                psql = runPsql();
                report = runReport(driver);
            }
            ratios.push_back(report.seconds / psql.seconds);
            reportTimes.push_back(report.seconds);
            psqlTimes.push_back(psql.seconds);
            reportPeak = std::max(reportPeak, report.peakKiB);
            psqlPeak = std::max(psqlPeak, psql.peakKiB);
        }
        const double ratio = median(ratios);
        allMet = allMet && ratio <= 1.3;
        std::printf("%-6s report %.2f s, psql %.2f s (medians); ratio median %.3f (min %.3f, "
                    "max %.3f), goal <= 1.3 %s; peak memory report %ld MiB, psql %ld MiB\n",
                    driver.name, median(reportTimes), median(psqlTimes), ratio,
                    *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()),
                    ratio <= 1.3 ? "met" : "MISSED", reportPeak / 1024, psqlPeak / 1024);
        std::fflush(stdout);
    }
    return allMet ? 0 : 3;
}
