// Report H over 200 store databases of 500 invoices each (SQLite files),
// against the sqlite3 shell running the same 200 statements on the same
// files in one session. Both are whole processes writing the rows as CSV:
//
//     rzt0301 report H --stores S01,...,S200 --csv h.csv
//     sqlite3 -batch < statements     (.open each file, the statement, into one CSV)
//
// The goal is a ratio of 2 at most (--quick: 50 stores).
//
// Then the same stores with a tenth of the files missing and five held
// locked by another connection (an exclusive transaction of this process)
// for the whole measure, against the longest wait of a single store (H
// over one locked store: the connection's time-outs and retries) followed
// by H over the healthy stores alone. The store databases are read side by
// side, so the locked stores wait together and the missing ones cost
// nothing: the goal is a ratio of 1.5 at most.
//
//     scripts/bench invoices

#include "Harness.h"
#include "InvoiceSuite.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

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
    measure.goalRatio = 2.0;
    run(measure);
    // A tenth of the store files gone, five held locked.
    const int missingCount = storeCount / 10;
    const int lockedCount = std::min(5, storeCount - missingCount);
    QStringList healthy;
    QStringList locked;
    std::vector<QSqlDatabase> locks;
    for (int i = 0; i < codes.size(); ++i) {
        if (i % 10 == 9 && (i / 10) < missingCount) {
            QFile::remove(files.at(i));
        } else if (i % 10 == 4 && locked.size() < lockedCount) {
            locked << codes.at(i);
            const QString name = QStringLiteral("bench-lock-%1").arg(i);
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(files.at(i));
            if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("begin exclusive")))
                fail(QStringLiteral("cannot lock %1").arg(files.at(i)));
            locks.push_back(db);
        } else {
            healthy << codes.at(i);
        }
    }
    // Each start consumes the hand-over, and a run that left stores out
    // ends with status 6: every start of a side goes through the shell,
    // which puts the hand-over back first and checks the status.
    const QString handOverCopy = dir.filePath(QStringLiteral("handover.ini"));
    {
        QFile copy(handOverCopy);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(set.handedOver) != set.handedOver.size())
            fail(QStringLiteral("cannot write %1").arg(handOverCopy));
    }
    auto quoted = [](const QString &text) {
        return u'\'' + QString(text).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
    };
    auto reportH = [&](const QStringList &stores, int status) {
        QStringList words;
        for (QString word : command) {
            if (word == codes.join(u','))
                word = stores.join(u',');
            words << quoted(word);
        }
        return QStringLiteral("cp %1 %2 && { %3; test $? -eq %4; }")
            .arg(quoted(handOverCopy), quoted(set.settingsFile), words.join(u' '))
            .arg(status);
    };
    auto shellSide = [&](const QString &name, const QStringList &steps) {
        Process sh;
        sh.program = QStringLiteral("/bin/sh");
        sh.arguments = {QStringLiteral("-c"), steps.join(QStringLiteral(" && "))};
        sh.environment = program.environment;
        return Side {name, {sh}, {}};
    };
    Measure waiting;
    waiting.name = QStringLiteral("report H + CSV, %1 store databases, %2 missing and %3 locked")
                       .arg(storeCount)
                       .arg(missingCount)
                       .arg(lockedCount);
    waiting.program = shellSide(QStringLiteral("rzt0301 H"), {reportH(codes, 6)});
    waiting.floor = shellSide(QStringLiteral("one locked store + H over the healthy ones"),
                              {reportH(locked.mid(0, 1), 6), reportH(healthy, 0)});
    waiting.goal = Goal::Time;
    waiting.goalRatio = 1.5;
    waiting.minRounds = 3;
    run(waiting);
    for (QSqlDatabase &db : locks) {
        QSqlQuery(db).exec(QStringLiteral("rollback"));
        const QString name = db.connectionName();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    return 0;
}
