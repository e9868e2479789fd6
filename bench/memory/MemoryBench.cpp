// The memory of report H as its table grows: report H over 50, 200 and 400
// store databases of 500 invoices each (25,000, 100,000 and 200,000 table
// lines), written as PDF and CSV, so that the whole document is laid out and
// the export grid filled. The floor is the same run over the first store
// alone (500 lines): the growth of the whole process's peak from the floor
// to the program, per table line beyond the floor's, is the memory a line
// costs (document, export grid and all).
//
//     rzt0301 report H --stores S01,...,S400 --pdf h.pdf --csv h.csv
//     rzt0301 report H --stores S01 --pdf h1.pdf --csv h1.csv
//
// The goal is at most 300 bytes per line: with the process's own 60 MiB or
// so, 200,000 lines stay under 80 MiB, and the document's own share
// (PreviewDocument::tableMemory) under 200 bytes. --quick: 50 and 200
// stores.
//
//     scripts/bench memory

#include "Harness.h"
#include "InvoiceSuite.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

using namespace rzt::bench;

rzt::bench::Process report(const InvoiceSuite &set, const QStringList &stores,
                           const QString &folder, const QString &name)
{
    Process program;
    program.program = QStringLiteral(RZT_EXECUTABLE);
    program.arguments = {QStringLiteral("report"),   QStringLiteral("H"),
                         QStringLiteral("--from"),   QStringLiteral("113/03/01"),
                         QStringLiteral("--to"),     QStringLiteral("113/03/31"),
                         QStringLiteral("--stores"), stores.join(u','),
                         QStringLiteral("--pdf"),    folder + u'/' + name + QStringLiteral(".pdf"),
                         QStringLiteral("--csv"),    folder + u'/' + name + QStringLiteral(".csv")};
    program.environment = {
        {QStringLiteral("RZT_PROGRAM_DIR"), set.suite + QStringLiteral("/BIN")},
        {QStringLiteral("RZT_SETTINGS_DIR"), set.settings},
        {QStringLiteral("XDG_RUNTIME_DIR"), set.runtime},
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
    };
    return program;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const std::vector<int> sizes
        = quick(app.arguments()) ? std::vector<int> {50, 200} : std::vector<int> {50, 200, 400};
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    // RZT_BENCH_KEEP=1 keeps the suite and the last documents, to profile
    // the program by hand on them.
    if (qEnvironmentVariableIntValue("RZT_BENCH_KEEP") == 1) {
        dir.setAutoRemove(false);
        progress(QStringLiteral("kept in %1").arg(dir.path()));
    }
    // One data set of the largest size; the smaller runs take its first stores.
    const InvoiceSuite set = makeInvoiceSuite(dir.path(), sizes.back());

    for (int stores : sizes) {
        const QStringList codes = set.codes.mid(0, stores);
        Measure measure;
        measure.name = QStringLiteral("report H + PDF + CSV, %1 stores x %2 invoices: peak "
                                      "memory per table line")
                           .arg(stores)
                           .arg(kInvoicesPerStore);
        measure.program = {QStringLiteral("rzt0301 H, %1 stores").arg(stores),
                           {report(set, codes, dir.path(), QStringLiteral("h"))},
                           [&] { restoreHandOver(set); }};
        measure.floor = {QStringLiteral("rzt0301 H, 1 store"),
                         {report(set, codes.mid(0, 1), dir.path(), QStringLiteral("h1"))},
                         [&] { restoreHandOver(set); }};
        measure.goal = Goal::PeakPerUnit;
        measure.units = double(stores - 1) * kInvoicesPerStore;
        measure.unitName = QStringLiteral("line");
        measure.goalRatio = 300;
        run(measure);
    }
    return 0;
}
