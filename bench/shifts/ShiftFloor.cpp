// The floor of report E with no database at all: the same document, laid
// out from the figures of the benchmark's data set held in memory and
// written as PDF through the program's own document layer (the report
// preview with its page stamping, the layout, the PDF renderer).
//
//     rzt_shifts_floor --stores S001,S002,... --days 366 --pdf FILE

#include "ShiftFigures.h"

#include "output/PreviewDocument.h"
#include "output/ReportPreview.h"
#include "shell/Numbers.h"

#include <QGuiApplication>

#include <cmath>
#include <cstdio>

using namespace rzt;
using namespace rzt::bench::shifts;

// Lays out report E as a PDF with no database, from the in-memory figures of ShiftFigures.h,
// through the program's own preview and document layer. It reads --stores, --days and --pdf,
// builds one table format and one title line of nine columns (date, one per shift, the day's
// total, a running total per shift, the overall running total), then gives each store a page with
// its date range, its name, a header row, one row per day and a closing average row. The calls run
// in a fixed order: ResetPage and BeginDocument before any row, then FinishDocument, then savePdf.
int main(int argc, char *argv[])
{
    // Without a display the GUI application needs a platform plugin; offscreen is set only when
    // the caller has not chosen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Gives the argument after a flag, or an empty QString when the flag is absent or comes last.
    const auto value = [&](const QString &name) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };
    const QStringList stores = value(QStringLiteral("--stores")).split(u',', Qt::SkipEmptyParts);
    const int days = value(QStringLiteral("--days")).toInt();
    const QString pdf = value(QStringLiteral("--pdf"));
    // toInt gives 0 for text that is not a number, so a bad --days also ends here with exit code
    // 2.
    if (stores.isEmpty() || days <= 0 || pdf.isEmpty()) {
        std::fputs("usage: rzt_shifts_floor --stores LIST --days N --pdf FILE\n", stderr);
        return 2;
    }
    const QStringList shiftNames
        = {QStringLiteral("早班"), QStringLiteral("午班"), QStringLiteral("晚班")};
    constexpr int kShade = 0xFFFF;

    // Cells are separated by '|' and a row ends with ';', the two separators set on the document
    // below.
    QString titles = QStringLiteral("營業日期");
    QString format = QStringLiteral("^1200");
    for (const QString &name : shiftNames) {
        titles += u'|' + name;
        format += QStringLiteral("|>900");
    }
    titles += QStringLiteral("|合計");
    format += QStringLiteral("|>1000");
    for (const QString &name : shiftNames) {
        titles += u'|' + name + QStringLiteral("累計");
        format += QStringLiteral("|>950");
    }
    titles += QStringLiteral("|總累計;");
    format += QStringLiteral("|>1050;");

    output::ReportPreview preview;
    // 2 * 3 + 3 = 9 columns, the same count as the cells of titles and format.
    preview.ResetPage(2 * kShifts + 3);
    preview.fvHeader = QStringLiteral("單店營業額統計表(班別)");
    preview.fvProgID = QStringLiteral("rzt0301(E)");
    output::PreviewDocument &doc = preview.document();
    doc.PageOrientation = 0;
    doc.TableSeparators = QStringLiteral("|;");
    doc.BeginDocument();

    const QDate first = firstDay();
    const QString range = first.toString(u"yyyy/MM/dd") + QStringLiteral(" - ")
        + first.addDays(days - 1).toString(u"yyyy/MM/dd");
    for (int store = 0; store < stores.size(); ++store) {
        // Each store after the first starts on a new page, so there is one store per page.
        if (store > 0)
            doc.StartNewPage();
        doc.FontPoints = 12;
        doc.TextAlignment = 0;
        doc.WriteParagraph(QStringLiteral("統計日期:") + range);
        doc.WriteParagraph(QStringLiteral("分店名稱:") + stores[store]);
        doc.CursorY += 100;
        doc.FontPoints = 10;
        doc.TextAlignment = 1;
        doc.TableBorderStyle = 3;
        doc.AddTableRows(format, QString(), titles, std::nullopt, kShade, true);
        doc.TableBorderStyle = 0;

        // The running totals cover the whole date range of one store; sold stays false for a shift
        // until its first sale, which keeps that running column empty until then.
        double running[kShifts] = {};
        bool sold[kShifts] = {};
        double storeTotal = 0;
        int salesDays = 0;
        for (int day = 0; day < days; ++day) {
            QString line = first.addDays(day).toString(u"yyyy/MM/dd");
            QString cells[kShifts];
            double dayTotal = 0;
            bool any = false;
            for (int shift = 0; shift < kShifts; ++shift) {
                if (const std::optional<long> amount = tenths(store, day, shift)) {
                    // Tenths become an amount: 34567 tenths give 3456.7.
                    const double sales = double(*amount) / 10;
                    running[shift] += sales;
                    sold[shift] = true;
                    dayTotal += sales;
                    cells[shift] = plainNumber(sales);
                    any = true;
                }
            }
            // The first day, 2024/01/01, is a Monday: no shift sells, so the row is the date and
            // ';' alone. The next day, a Tuesday, has no third shift, so its cell and its running
            // column are both empty.
            if (!any) {
                line += u';';
            } else {
                // Only days with a sale count, so the averages divide by selling days and not by
                // all days.
                ++salesDays;
                storeTotal += dayTotal;
                for (const QString &cell : cells)
                    line += u'|' + cell;
                line += u'|' + plainNumber(dayTotal);
                for (int shift = 0; shift < kShifts; ++shift)
                    line += u'|' + (sold[shift] ? plainNumber(running[shift]) : QString());
                line += u'|' + plainNumber(storeTotal) + u';';
            }
            doc.AddTableRows(format, titles, line, kShade, std::nullopt, true);
        }
        QString average = QStringLiteral("總平均");
        for (const double total : running)
            average += u'|' + plainNumber(salesDays == 0 ? 0 : std::floor(total / salesDays));
        average
            += u'|' + plainNumber(salesDays == 0 ? 0 : std::floor(storeTotal / salesDays)) + u';';
        doc.TableBorderStyle = 2;
        doc.AddTableRows(format, titles, average, kShade, std::nullopt, true);
    }
    doc.FinishDocument();
    preview.savePdf(pdf);
    return 0;
}
