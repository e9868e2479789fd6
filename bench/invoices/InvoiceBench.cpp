// Report H over 200 store databases of 500 invoices each (SQLite files),
// against the sqlite3 shell running the same 200 statements on the same
// files in one session. Both are whole processes writing the rows as CSV:
//
//     rzt0301 report H --stores S01,...,S200 --csv h.csv
//     sqlite3 -batch < statements     (.open each file, the statement, into one CSV)
//
// The goal is a ratio of 1.5 at most (--quick: 50 stores).
//
//     scripts/bench invoices

#include "Harness.h"
#include "InvoiceSuite.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char *argv[])
{
    using namespace rzt::bench;
    QCoreApplication app(argc, argv);
    const int storeCount = intOption(app.arguments(), QStringLiteral("--stores"),
                                     "RZT_BENCH_STORES", quick(app.arguments()) ? 50 : 200);
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    const InvoiceSuite set = makeInvoiceSuite(dir.path(), storeCount);
    const QString &suite = set.suite;
    const QStringList &codes = set.codes;
    const QStringList &files = set.files;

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

    const QStringList command = {QStringLiteral(RZT_EXECUTABLE),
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
    Process program;
    program.program = command.first();
    program.arguments = command.mid(1);
    program.environment = {
        {QStringLiteral("RZT_PROGRAM_DIR"), suite + QStringLiteral("/BIN")},
        {QStringLiteral("RZT_SETTINGS_DIR"), set.settings},
        {QStringLiteral("XDG_RUNTIME_DIR"), set.runtime},
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
    };
    Process shell;
    shell.program = QStringLiteral("/usr/bin/sqlite3");
    shell.arguments = {QStringLiteral("-batch")};
    shell.input = script;

    Measure measure;
    measure.name = QStringLiteral("report H + CSV, %1 SQLite store databases x %2 invoices")
                       .arg(storeCount)
                       .arg(kInvoicesPerStore);
    measure.program = {QStringLiteral("rzt0301 H"), {program}, [&] { restoreHandOver(set); }};
    measure.floor = {QStringLiteral("sqlite3"), {shell}, {}};
    measure.goal = Goal::Time;
    measure.goalRatio = 1.5;
    run(measure);
    return 0;
}
