// Report F (period revenue) on a SQLite head office, as whole processes:
//
//  - over 100 stores with a PDF, against the sqlite3 shell running the
//    same 100 statements in one session;
//  - over one store with a PDF, against the shell running its statement
//    plus a bare QPdfWriter writing its page (rzt_page_floor): the floor is
//    the sum of the two processes' times.
//
// The head office is a demo suite of 100 stores over 92 days (2024/03/01 to
// 2024/05/31; --quick: 20 stores). Goal: the one-store run within 3 times
// its floor; the run over 100 stores has none of its own and shows where
// the fixed costs stand.
//
//     scripts/bench periods

#include "Harness.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Recordset.h"
#include "shell/GlobalSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace rzt::bench;

// Builds a demo SQLite head office in a temporary folder with rzt-demo, then times report F as a
// whole process against sqlite3 shell floors. The store codes are read from the Store table, and
// each gets the same revenue-sum statement the report sends, built with the program's own quoting
// helpers. Shell scripts open the head office read-only and hold those statements, while every
// report start first rewrites the settings store saved right after the demo. Two measures run: all
// stores against one shell session, and the first store against the shell plus rzt_page_floor,
// with a time goal of three times the floor.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int stores
        = intOption(args, QStringLiteral("--stores"), "RZT_BENCH_STORES", quick(args) ? 20 : 100);
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    const QString suite = dir.filePath(QStringLiteral("suite"));
    const QString settings = dir.filePath(QStringLiteral("settings/settings.ini"));
    QDir(dir.path()).mkpath(QStringLiteral("settings"));
    QDir(dir.path()).mkpath(QStringLiteral("run"));
    // The run folder is made owner-only (mode 0700), the mode expected of an XDG_RUNTIME_DIR,
    // because the report process receives it as one below.
    QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    progress(QStringLiteral("report F data set: %1 stores x 92 days").arg(stores));
    {
        QProcess demo;
        demo.start(QStringLiteral(RZT_DEMO_EXE),
                   {suite, QStringLiteral("--stores"), QString::number(stores),
                    QStringLiteral("--days"), QStringLiteral("92"), QStringLiteral("--start"),
                    QStringLiteral("2024/03/01"), QStringLiteral("--provider"),
                    QStringLiteral("sqlite"), QStringLiteral("--settings"), settings});
        // Waits up to 900000 ms (15 minutes) for the suite; a timeout or a nonzero exit stops the
        // bench with the demo's standard error.
        if (!demo.waitForFinished(900000) || demo.exitCode() != 0)
            fail(QStringLiteral("rzt-demo failed: ")
                 + QString::fromUtf8(demo.readAllStandardError()));
    }
    {
        QFile ini(suite + QStringLiteral("/DAT/IDPARAM.INI"));
        if (!ini.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write IDPARAM.INI"));
        // Written after the demo, so it replaces whatever IDPARAM.INI the demo left, fixing the
        // calendar format as YYYY/MM/DD with CRLF line ends.
        ini.write("[PARAM]\r\nCalendar=YYYY/MM/DD\r\n");
    }
    QByteArray handedOver;
    {
        QFile file(settings);
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("no settings store"));
        // These bytes are the settings store as the demo left it; each report start writes them
        // back, so every run begins from the same hand-over.
        handedOver = file.readAll();
    }

    // The stores, and the statement report F sends for each.
    const QString headOffice = suite + QStringLiteral("/DAT/HQ.db");
    QStringList codes;
    QStringList statements;
    {
        rzt::db::Connection cnn(QStringLiteral("Provider=SQLite;Data Source=") + headOffice);
        cnn.open();
        // The statements below are quoted with QuotStr and QuotDate only after SetDBType has seen
        // this connection, so they are built for the same database the report reads.
        rzt::SetDBType(&cnn);
        for (rzt::db::Recordset rs
             = cnn.execute(QStringLiteral("select StoreID from Store order by StoreID"));
             !rs.eof(); rs.moveNext())
            codes << rs.text(0);
        for (const QString &store : std::as_const(codes))
            statements << QStringLiteral(
                              "select sum(SalesNet) as SumNet , sum(CheckAmt) as sumCheckAmt ,"
                              "  sum(custTotal) as SumCust  from Dsales where storeid = ")
                    + rzt::QuotStr(store) + QStringLiteral("   and opdate >=")
                    + rzt::QuotDate(QStringLiteral("2024/03/01"))
                    + QStringLiteral("   and opdate <=")
                    + rzt::QuotDate(QStringLiteral("2024/05/31")) + u';';
        // The global connection is reset before any measured process opens the same file.
        rzt::globals().gCnn.reset();
    }
    // Writes a shell script named name into the temporary folder, with a read-only .open of the
    // head office and then one statement per line, and returns its path; a write failure stops the
    // bench.
    const auto script = [&](const QString &name, const QStringList &lines) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write ") + path);
        file.write(
            (QStringLiteral(".open --readonly ") + headOffice + u'\n' + lines.join(u'\n') + u'\n')
                .toUtf8());
        return path;
    };

    // The report side runs the program on the given store codes, joined with commas into one
    // --stores argument, with its program, settings and runtime folders pointed inside the
    // temporary folder.
    const auto report = [&](const QString &name, const QStringList &selected) {
        Process process;
        process.program = QStringLiteral(RZT_EXECUTABLE);
        process.arguments = {QStringLiteral("report"),   QStringLiteral("F"),
                             QStringLiteral("--from"),   QStringLiteral("2024/03/01"),
                             QStringLiteral("--to"),     QStringLiteral("2024/05/31"),
                             QStringLiteral("--stores"), selected.join(u','),
                             QStringLiteral("--pdf"),    dir.filePath(QStringLiteral("f.pdf"))};
        process.environment = {
            {QStringLiteral("RZT_PROGRAM_DIR"), suite + QStringLiteral("/BIN")},
            {QStringLiteral("RZT_SETTINGS_DIR"), dir.filePath(QStringLiteral("settings"))},
            {QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run"))},
            {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
        };
        return Side {name, {process}, [&] {
                         // Every start consumes the hand-over, as from the menu.
                         QFile file(settings);
                         // Truncate drops any bytes the previous run added beyond the saved size,
                         // and a short write counts as a failure.
                         if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                             || file.write(handedOver) != handedOver.size())
                             fail(QStringLiteral("cannot write the settings store"));
                     }};
    };
    const auto shell = [&](const QString &file) {
        Process process;
        process.program = QStringLiteral("/usr/bin/sqlite3");
        // With -batch and the script as standard input, one sqlite3 session runs every statement
        // in the file.
        process.arguments = {QStringLiteral("-batch")};
        process.input = file;
        return process;
    };

    {
        Measure measure;
        measure.name = QStringLiteral("report F + PDF, SQLite, %1 stores").arg(codes.size());
        measure.program = report(QStringLiteral("rzt0301 F"), codes);
        measure.floor = {
            QStringLiteral("sqlite3"), {shell(script(QStringLiteral("all.sql"), statements))}, {}};
        run(measure);
    }
    {
        Measure measure;
        measure.name = QStringLiteral("report F + PDF, SQLite, one store");
        measure.program = report(QStringLiteral("rzt0301 F"), {codes.first()});
        Process page;
        page.program = QStringLiteral(RZT_PAGE_FLOOR_EXE);
        page.arguments = {dir.filePath(QStringLiteral("page.pdf"))};
        page.environment = {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}};
        // The floor is two processes, the shell with only the first store's statement and the bare
        // page writer, whose times are summed.
        measure.floor = {QStringLiteral("sqlite3 + QPdfWriter page"),
                         {shell(script(QStringLiteral("one.sql"), {statements.first()})), page},
                         {}};
        measure.goal = Goal::Time;
        measure.goalRatio = 3;
        run(measure);
    }
    return 0;
}
