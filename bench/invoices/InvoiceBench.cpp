// Report H over 200 store databases of 500 invoices each (SQLite files),
// against the sqlite3 shell running the same 200 statements on the same
// files in one session. Both are whole processes writing the rows as CSV:
//
//     rzt0301 report H --stores S01,...,S200 --csv h.csv
//     sqlite3 -batch < statements     (.open each file, the statement, into one CSV)
//
// They run in alternated pairs (the order swaps every round) over
// RZT_BENCH_ROUNDS rounds (default 21) after one warm-up pair. Prints the
// median of the per-round ratios program / shell, the median wall times and
// the median peak resident memory of each; the goal is a ratio of 1.5 at
// most.
//
//     build-bench/bench/rzt_invoices_bench

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kStores = 200;
constexpr int kInvoices = 500;

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "invoices bench: %s\n", qPrintable(what));
    std::exit(1);
}

struct Run
{
    double seconds = 0;
    long peakKiB = 0;
};

// Runs a whole process with stdin from inputFile (or /dev/null) and its
// output thrown away; its wall time and peak resident memory.
Run runProcess(const QStringList &command, const QString &inputFile,
               const QList<QPair<QByteArray, QByteArray>> &environment)
{
    std::vector<QByteArray> args;
    for (const QString &arg : command)
        args.push_back(QFile::encodeName(arg));
    std::vector<char *> argv;
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const QByteArray input
        = QFile::encodeName(inputFile.isEmpty() ? QStringLiteral("/dev/null") : inputFile);

    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid < 0)
        fail(QStringLiteral("fork failed"));
    if (pid == 0) {
        for (const auto &[name, value] : environment)
            setenv(name.constData(), value.constData(), 1);
        const int in = open(input.constData(), O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(QStringLiteral("%1 failed (status %2)").arg(command.first()).arg(status));
    return {clock.nsecsElapsed() / 1e9, usage.ru_maxrss};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The invoices of one store: 500 in March 2024 on three registers, a few
// card payments, buyer numbers and void marks.
void writeInvoices(const QString &path, int store)
{
    const QString name = QStringLiteral("bench-store");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            fail(db.lastError().text());
        QSqlQuery query(db);
        query.exec(QStringLiteral("delete from INVOICE"));
        db.transaction();
        query.prepare(QStringLiteral(
            "insert into INVOICE (InvNo, InvDate, FileDate, OPDate, StoreID, POSID, InvAmt, BNo, "
            "Remark, UserID, DelMark) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QDate first(2024, 3, 1);
        for (int i = 0; i < kInvoices; ++i) {
            const QDate day = first.addDays(i % 31);
            const QString date = day.toString(QStringLiteral("yyyy/MM/dd"));
            const int amount = 35 + (store * 131 + i * 97) % 2400;
            query.addBindValue(QStringLiteral("BA%1").arg(10000000 + store * 1000 + i));
            query.addBindValue(date + QStringLiteral(" 00:00:00"));
            query.addBindValue(
                date
                + QStringLiteral(" %1:%2:00").arg(8 + i % 13).arg(i % 60, 2, 10, QLatin1Char('0')));
            query.addBindValue(date + QStringLiteral(" 00:00:00"));
            query.addBindValue(QStringLiteral("S%1").arg(store));
            query.addBindValue(QStringLiteral("0%1").arg(1 + i % 3));
            query.addBindValue(i % 7 == 0 ? amount + 0.5 : double(amount));
            query.addBindValue(i % 20 == 0 ? QStringLiteral("12345678") : QString(""));
            query.addBindValue(i % 4 == 0 ? QStringLiteral("C/4123456789012345")
                                          : QStringLiteral("現金"));
            query.addBindValue(i % 5 == 0 ? QStringLiteral("CASHIER01") : QStringLiteral("A001"));
            query.addBindValue(i % 50 == 0 ? QStringLiteral("Y") : QStringLiteral("N"));
            if (!query.exec())
                fail(query.lastError().text());
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = std::max(1,
                                qEnvironmentVariableIntValue("RZT_BENCH_ROUNDS") > 0
                                    ? qEnvironmentVariableIntValue("RZT_BENCH_ROUNDS")
                                    : 21);
    QTemporaryDir dir;
    // RZT_BENCH_KEEP=1 keeps the suite for a closer look.
    if (qEnvironmentVariableIntValue("RZT_BENCH_KEEP") == 1) {
        dir.setAutoRemove(false);
        std::printf("suite kept in %s\n", qPrintable(dir.path()));
    }
    const QString suite = dir.filePath(QStringLiteral("suite"));
    const QString settings = dir.filePath(QStringLiteral("settings"));
    QDir().mkpath(settings);
    const QString settingsFile = settings + QStringLiteral("/settings.ini");

    // A demo suite of 200 stores (one day of sales each), whose store
    // databases then get 500 invoices each.
    std::printf("making %d store databases of %d invoices...\n", kStores, kInvoices);
    std::fflush(stdout);
    runProcess({QStringLiteral(RZT_DEMO_EXE), suite, QStringLiteral("--stores"),
                QString::number(kStores), QStringLiteral("--days"), QStringLiteral("1"),
                QStringLiteral("--start"), QStringLiteral("2024/03/01"),
                QStringLiteral("--provider"), QStringLiteral("sqlite"),
                QStringLiteral("--settings"), settingsFile},
               {}, {});
    QFile handoff(settingsFile);
    if (!handoff.open(QIODevice::ReadOnly))
        fail(QStringLiteral("no settings store"));
    const QByteArray handedOver = handoff.readAll();
    handoff.close();

    // The stores and their files, as the program reaches them.
    QStringList codes;
    QStringList files;
    {
        QSqlDatabase hq
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hq"));
        hq.setDatabaseName(suite + QStringLiteral("/DAT/HQ.db"));
        hq.open();
        QSqlQuery stores(QStringLiteral("select StoreID, CompNo from Store order by StoreID"), hq);
        while (stores.next()) {
            const QString file
                = suite + QStringLiteral("/DAT/STORE_%1.db").arg(stores.value(1).toString());
            if (!QFile::exists(file))
                continue; // the newly opened store without a database
            codes << stores.value(0).toString();
            files << file;
        }
        hq.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hq"));
    if (codes.size() != kStores)
        fail(QStringLiteral("%1 store databases instead of %2").arg(codes.size()).arg(kStores));
    for (int i = 0; i < files.size(); ++i)
        writeInvoices(files.at(i), i + 1);

    // The same statements for the shell, in one session, into one CSV file.
    const QString script = dir.filePath(QStringLiteral("statements.sql"));
    {
        QFile out(script);
        out.open(QIODevice::WriteOnly);
        out.write(QStringLiteral(".mode csv\n.output %1\n")
                      .arg(dir.filePath(QStringLiteral("shell.csv")))
                      .toUtf8());
        for (const QString &file : files) {
            out.write(
                QStringLiteral(".open --readonly %1\n"
                               "SELECT Invno, Filedate, Invamt, Bno, Remark, Userid, Delmark "
                               ", POSID From INVOICE where opdate >= '2024/03/01 00:00:00' and "
                               "opdate <= '2024/03/31 00:00:00' ORDER BY POSID , InvDate, InvNo;\n")
                    .arg(file)
                    .toUtf8());
        }
    }

    const QStringList program = {QStringLiteral(RZT_EXECUTABLE),
                                 QStringLiteral("report"),
                                 QStringLiteral("H"),
                                 QStringLiteral("--from"),
                                 QStringLiteral("113/03/01"),
                                 QStringLiteral("--to"),
                                 QStringLiteral("113/03/31"),
                                 QStringLiteral("--stores"),
                                 codes.join(u','),
                                 QStringLiteral("--csv"),
                                 dir.filePath(QStringLiteral("h.csv"))};
    const QList<QPair<QByteArray, QByteArray>> environment = {
        {"RZT_PROGRAM_DIR", QFile::encodeName(suite + QStringLiteral("/BIN"))},
        {"RZT_SETTINGS_DIR", QFile::encodeName(settings)},
        {"QT_QPA_PLATFORM", "offscreen"},
    };
    const auto runProgram = [&] {
        // Every start consumes the hand-over, as from the menu.
        QFile store(settingsFile);
        store.open(QIODevice::WriteOnly | QIODevice::Truncate);
        store.write(handedOver);
        store.close();
        return runProcess(program, {}, environment);
    };
    const auto runShell = [&] {
        return runProcess({QStringLiteral("/usr/bin/sqlite3"), QStringLiteral("-batch")}, script,
                          {});
    };

    runProgram();
    runShell();
    std::vector<double> ratios, programTimes, shellTimes, programPeaks, shellPeaks;
    for (int round = 0; round < rounds; ++round) {
        Run p;
        Run s;
        if (round % 2 == 0) {
            p = runProgram();
            s = runShell();
        } else {
            s = runShell();
            p = runProgram();
        }
        ratios.push_back(p.seconds / s.seconds);
        programTimes.push_back(p.seconds);
        shellTimes.push_back(s.seconds);
        programPeaks.push_back(double(p.peakKiB));
        shellPeaks.push_back(double(s.peakKiB));
    }
    const auto lines = [](const QString &path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll().count('\n');
    };
    std::printf("report H, %d stores x %d invoices (%lld CSV lines; shell %lld), %d rounds:\n"
                "  program %.3f s, peak %.1f MiB; sqlite3 shell %.3f s, peak %.1f MiB (medians)\n"
                "  program / shell %.2f (median of the rounds' ratios; goal <= 1.5)\n",
                kStores, kInvoices, (long long)lines(dir.filePath(QStringLiteral("h.csv"))),
                (long long)lines(dir.filePath(QStringLiteral("shell.csv"))), rounds,
                median(programTimes), median(programPeaks) / 1024, median(shellTimes),
                median(shellPeaks) / 1024, median(ratios));
    return 0;
}
