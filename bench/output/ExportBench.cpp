// Writing the export grid of a large list report as a new workbook, against
// libxlsxwriter alone writing the same cells in its constant-memory mode:
// the floor for this workbook format. Each side is a process of its own
// (rzt_export_bench --side program, and rzt_xlsx_floor): the program first
// fills its export grid as a report does and then times the writing; the
// floor, a small program without Qt, makes each cell's text as it writes
// it. The peak memory is the whole process's. The goal is a peak
// of at most 1.5 times the floor's for 120,000 rows x 13 cells (--quick:
// 12,000 rows).
//
// Then a real report exported as a workbook: the whole process
//
//     rzt0301 report H --stores S01,...,S40 --xlsx h.xlsx
//
// over 40 SQLite store databases of 3,000 invoices each (120,000 lines of 13
// cells; --quick: 8 of 1,500), against the same floor writing as many rows.
// The goal is the program's peak: 60 MiB at most. Last the same run writing
// only CSV, which lays out no page either, against the sqlite3 shell running
// the same statements into one CSV file.
//
//     scripts/bench export

#include "ExportCells.h"
#include "Harness.h"

#include "output/ExportFiles.h"
#include "shell/Grid.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

constexpr int kColumns = rzt::bench::kExportColumns;

QString cellText(int row, int column)
{
    char text[64];
    rzt::bench::exportCellText(text, sizeof text, row, column);
    return QString::fromUtf8(text);
}

// The export grid as a report fills it, saved as a new workbook.
double program(int rows, const QString &path)
{
    rzt::Grid grid(rows, kColumns, 0);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < kColumns; ++column)
            grid.setText(row, column, cellText(row, column));
    QElapsedTimer clock;
    clock.start();
    if (!rzt::output::Save2XLS(rzt::output::ExportWindow::Print, grid, path))
        rzt::bench::fail(QStringLiteral("the export failed"));
    return double(clock.nsecsElapsed()) / 1e9;
}

using rzt::bench::fail;

// The invoices of one store database: count of them over March 2024 on three
// registers, with card payments, buyer numbers and void marks.
void writeInvoices(const QString &path, int store, int count)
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
        for (int i = 0; i < count; ++i) {
            const QString date = first.addDays(i % 31).toString(QStringLiteral("yyyy/MM/dd"));
            const int amount = 35 + (store * 131 + i * 97) % 2400;
            query.addBindValue(QStringLiteral("BA%1").arg(10000000 + store * 10000 + i));
            query.addBindValue(date + QStringLiteral(" 00:00:00"));
            query.addBindValue(
                date
                + QStringLiteral(" %1:%2:00").arg(8 + i % 13).arg(i % 60, 2, 10, QLatin1Char('0')));
            query.addBindValue(date + QStringLiteral(" 00:00:00"));
            query.addBindValue(QStringLiteral("S%1").arg(store));
            query.addBindValue(QStringLiteral("0%1").arg(1 + i % 3));
            query.addBindValue(i % 7 == 0 ? amount + 0.5 : double(amount));
            query.addBindValue(i % 20 == 0 ? QStringLiteral("12345678") : QStringLiteral(""));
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

// Report H over store databases of a demo suite, exported as a workbook and
// as CSV by the whole program.
void measureReport(const QStringList &args, const QString &floorProgram)
{
    using namespace rzt::bench;
    const int storeCount = intOption(args, QStringLiteral("--stores"), "RZT_BENCH_EXPORT_STORES",
                                     quick(args) ? 8 : 40);
    const int invoices = intOption(args, QStringLiteral("--invoices"), "RZT_BENCH_EXPORT_INVOICES",
                                   quick(args) ? 1500 : 3000);
    const int lines = storeCount * invoices;
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    const QString suite = dir.filePath(QStringLiteral("suite"));
    const QString settings = dir.filePath(QStringLiteral("settings"));
    QDir().mkpath(settings);
    const QString settingsFile = settings + QStringLiteral("/settings.ini");
    QDir(dir.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    progress(
        QStringLiteral("making %1 store databases of %2 invoices").arg(storeCount).arg(invoices));
    Process demo;
    demo.program = QStringLiteral(RZT_DEMO_EXE);
    demo.arguments = {suite,
                      QStringLiteral("--stores"),
                      QString::number(storeCount),
                      QStringLiteral("--days"),
                      QStringLiteral("1"),
                      QStringLiteral("--start"),
                      QStringLiteral("2024/03/01"),
                      QStringLiteral("--provider"),
                      QStringLiteral("sqlite"),
                      QStringLiteral("--settings"),
                      settingsFile};
    runSide({QStringLiteral("rzt-demo"), {demo}, {}});
    QFile handoff(settingsFile);
    if (!handoff.open(QIODevice::ReadOnly))
        fail(QStringLiteral("no settings store"));
    const QByteArray handedOver = handoff.readAll();
    handoff.close();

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
    if (codes.size() != storeCount)
        fail(QStringLiteral("%1 store databases instead of %2").arg(codes.size()).arg(storeCount));
    for (int i = 0; i < files.size(); ++i)
        writeInvoices(files.at(i), i + 1, invoices);

    const auto report = [&](const QString &option, const QString &file) {
        Process process;
        process.program = QStringLiteral(RZT_EXECUTABLE);
        process.arguments
            = {QStringLiteral("report"),    QStringLiteral("H"),    QStringLiteral("--from"),
               QStringLiteral("113/03/01"), QStringLiteral("--to"), QStringLiteral("113/03/31"),
               QStringLiteral("--stores"),  codes.join(u','),       option,
               dir.filePath(file)};
        process.environment = {
            {QStringLiteral("RZT_PROGRAM_DIR"), suite + QStringLiteral("/BIN")},
            {QStringLiteral("RZT_SETTINGS_DIR"), settings},
            {QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run"))},
            {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
        };
        return process;
    };
    // Every start consumes the hand-over, as from the menu.
    const auto handOver = [&] {
        QFile store(settingsFile);
        if (!store.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || store.write(handedOver) != handedOver.size())
            fail(QStringLiteral("cannot write the settings store"));
    };

    Process raw;
    raw.program = floorProgram;
    raw.arguments = {QString::number(lines), dir.filePath(QStringLiteral("raw.xlsx"))};
    Measure workbook;
    workbook.name = QStringLiteral("report H as a workbook: %1 lines x %2 cells (whole process)")
                        .arg(lines)
                        .arg(kColumns);
    workbook.program = Side {QStringLiteral("rzt0301 H --xlsx"),
                             {report(QStringLiteral("--xlsx"), QStringLiteral("h.xlsx"))},
                             handOver};
    workbook.floor = Side {QStringLiteral("libxlsxwriter constant memory"), {raw}, {}};
    workbook.note = QStringLiteral("goal: program peak <= 60 MiB; no page laid out");
    run(workbook);

    // The shell's statements: those of the program, into one CSV file.
    const QString script = dir.filePath(QStringLiteral("statements.sql"));
    {
        QFile out(script);
        if (!out.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write the statements"));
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
    Process shell;
    shell.program = QStringLiteral("/usr/bin/sqlite3");
    shell.arguments = {QStringLiteral("-batch")};
    shell.input = script;
    Measure csv;
    csv.name = QStringLiteral("report H + CSV: %1 lines (whole process)").arg(lines);
    csv.program = Side {QStringLiteral("rzt0301 H --csv"),
                        {report(QStringLiteral("--csv"), QStringLiteral("h.csv"))},
                        handOver};
    csv.floor = Side {QStringLiteral("sqlite3"), {shell}, {}};
    csv.note = QStringLiteral("no page laid out");
    run(csv);
}

} // namespace

int main(int argc, char **argv)
{
    using namespace rzt::bench;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows
        = intOption(args, QStringLiteral("--rows"), "RZT_BENCH_ROWS", quick(args) ? 12000 : 120000);
    const qsizetype side = args.indexOf(QStringLiteral("--side"));
    if (side >= 0 && side + 2 < args.size()) {
        const QString path = args[side + 2];
        reportSeconds(program(rows, path));
        return 0;
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    Process ours;
    ours.program = QCoreApplication::applicationFilePath();
    ours.arguments = {QStringLiteral("--rows"), QString::number(rows), QStringLiteral("--side"),
                         QStringLiteral("program"), dir.filePath(QStringLiteral("program.xlsx"))};
    ours.selfTimed = true;
    Process raw;
    raw.program = QCoreApplication::applicationDirPath() + QStringLiteral("/rzt_xlsx_floor");
    raw.arguments = {QString::number(rows), dir.filePath(QStringLiteral("raw.xlsx"))};
    raw.selfTimed = true;
    Measure measure;
    measure.name
        = QStringLiteral("workbook: %1 x %2 cells (time of the writing)").arg(rows).arg(kColumns);
    measure.program = Side {QStringLiteral("Save2XLS"), {ours}, {}};
    measure.floor = Side {QStringLiteral("libxlsxwriter constant memory"), {raw}, {}};
    measure.goal = Goal::Memory;
    measure.goalRatio = 1.5;
    run(measure);

    measureReport(args, raw.program);
    return 0;
}
