#include "reports/Reports.h"
#include "reports/Session.h"
#include "reports/ReportCharts.h"

#include "dates/DateForms.h"
#include "db/Dialect.h"
#include "db/HeadOffice.h"
#include "db/ReadAhead.h"
#include "output/PreviewDocument.h"
#include "output/ReportPreview.h"
#include "reports/StatementPlan.h"
#include "reports/WorkTableLoader.h"
#include "shell/Failure.h"
#include "shell/GlobalSettings.h"
#include "shell/Grid.h"
#include "shell/Numbers.h"
#include "shell/UserInterface.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace rzt::reports {

namespace {

// Columns of the shift table fgTmp.
constexpr int kShiftId = 0;
constexpr int kShiftName = 1;
constexpr int kDaySales = 2; // the shift's sales on the day being printed
constexpr int kRunningTotal = 3; // its running total for the store

constexpr int kPortraitShifts = 3; // more shifts print landscape

QDate storageDate(const QString &storage)
{
    const QDate date = QDate::fromString(storage, QStringLiteral("yyyy/MM/dd"));
    if (!date.isValid())
        throw Failure(FailureCode::TypeMismatch, QStringLiteral("日期錯誤: ") + storage);
    return date;
}

// The whole part of an amount per day; 0 without days.
double perDay(double amount, int days)
{
    return days == 0 ? 0 : std::floor(amount / days);
}

// The sums of one store on one day: per shift, in the order of the shift
// ids, and the day's total. No shift sums: the store has no row that day.
struct ShiftSum
{
    QString shift;
    double amount = 0;
};
struct DaySales
{
    std::vector<ShiftSum> shifts;
    double total = 0;
};

// The sums of one day, from the day's two statements.
DaySales salesOfDay(ReportRun &run, const QString &storeLiteral, const QString &dayLiteral)
{
    DaySales sales;
    const QString where = QStringLiteral(" Where storeid = ") + storeLiteral
        + QStringLiteral("   and opdate = ") + dayLiteral;
    db::Recordset rs = run.execute(
        QStringLiteral("Select shiftid , sum(salesnet) as sumamt from possum ") + where
        + QStringLiteral(" group by shiftid ") + QStringLiteral(" order by shiftid "));
    if (rs.eof())
        return sales;
    for (; !rs.eof(); rs.moveNext())
        sales.shifts.push_back(
            {rs.text(QStringLiteral("ShiftID")), fieldNumber(rs, QStringLiteral("SumAmt"))});
    rs.close();

    rs = run.execute(QStringLiteral("Select  sum(salesnet) as sumamt from possum ") + where);
    sales.total = rs.eof() ? 0 : fieldNumber(rs, QStringLiteral("SumAmt"));
    return sales;
}

// The business day of a grouped row's opdate: the day whose statement
// "opdate = <the day's literal>" finds that row, so that the grouped
// statements count exactly the rows the statements of single days count.
// A date column gives its date, a date and time only at midnight, and a
// date held as text (SQLite) only in the literal's own form
// "YYYY/MM/DD 00:00:00", as the database compares text; NULL and other
// values give none.
std::optional<QDate> literalDay(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        if (when.time() == QTime(0, 0))
            return when.date();
        return std::nullopt;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy/MM/dd"));
        if (day.isValid()
            && text == day.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 00:00:00"))
            return day;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The two grouped statements of one store over the range: the sums per day
// and shift, and the day totals.
QStringList rangeStatements(const QString &storeLiteral, const QString &firstLiteral,
                            const QString &lastLiteral)
{
    const QString where = QStringLiteral(" Where storeid = ") + storeLiteral
        + QStringLiteral("   and opdate >= ") + firstLiteral + QStringLiteral("   and opdate <= ")
        + lastLiteral;
    return {QStringLiteral("Select opdate , shiftid , sum(salesnet) as sumamt from possum ") + where
                + QStringLiteral(" group by opdate , shiftid ")
                + QStringLiteral(" order by opdate , shiftid "),
            QStringLiteral("Select opdate , sum(salesnet) as sumamt from possum ") + where
                + QStringLiteral(" group by opdate ") + QStringLiteral(" order by opdate ")};
}

// The sums of every day of the range, from the store's two grouped
// statements (results already read ahead, or run here). Each figure is
// still one sum of the database over the rows the statement of its day
// would sum.
std::map<QDate, DaySales> salesOfRange(ReportRun &run, const QStringList &statements,
                                       std::optional<std::vector<db::Recordset>> readAhead)
{
    const auto result = [&](int index) {
        if (!readAhead)
            return run.execute(statements[index]);
        run.session().settings().gSQL = statements[index];
        return std::move((*readAhead)[size_t(index)]);
    };
    // The fields are looked up by name once a statement, not once a row.
    std::map<QDate, DaySales> days;
    db::Recordset rs = result(0);
    if (!rs.eof()) {
        const int opDate = rs.fieldIndex(QStringLiteral("OPDate"));
        const int shiftId = rs.fieldIndex(QStringLiteral("ShiftID"));
        const int sumAmt = rs.fieldIndex(QStringLiteral("SumAmt"));
        for (; !rs.eof(); rs.moveNext()) {
            if (const std::optional<QDate> day = literalDay(rs.value(opDate)))
                days[*day].shifts.push_back({rs.text(shiftId), leadingNumber(rs.text(sumAmt))});
        }
    }
    rs.close();

    rs = result(1);
    if (!rs.eof()) {
        const int opDate = rs.fieldIndex(QStringLiteral("OPDate"));
        const int sumAmt = rs.fieldIndex(QStringLiteral("SumAmt"));
        for (; !rs.eof(); rs.moveNext()) {
            const std::optional<QDate> day = literalDay(rs.value(opDate));
            const auto found = day ? days.find(*day) : days.end();
            if (found != days.end())
                found->second.total = leadingNumber(rs.text(sumAmt));
        }
    }
    return days;
}

} // namespace

RunOutcome printShiftTurnover(Session &session, ReportCriteria &criteria)
{
    FrameSettings settings;
    settings.label = QStringLiteral("fmRZT0301_cmdPrintRptE_Click");
    settings.title = QStringLiteral("單店營業額統計表(班別)");
    settings.tag = QStringLiteral("(E)");
    settings.headingGap = 100;
    settings.tableFontPoints = 10;
    settings.tableAlignment = 1; // centre

    return runReport(session, criteria, settings, [&](ReportRun &run) {
        DispElaMsg(session.ui(), QString(), 0);
        if (!run.checkDateRange())
            return;
        const QDate first = storageDate(run.dateB());
        const QDate last = storageDate(run.dateE());

        Grid &shifts = criteria.fgTmp;
        shifts.setRowCount(0);
        shifts.setColumnCount(4);
        LoadFG(session, shifts,
               QStringLiteral("select shiftid ,shiftname , '' , '' from shift ")
                   + QStringLiteral(" order by shiftid "));
        const int shiftCount = shifts.rowCount();
        if (shiftCount == 0) {
            run.stop(QStringLiteral("未設定班別..."));
            return;
        }

        DispElaMsg(session.ui(), QStringLiteral("開始列印..."));
        run.enterBusy();

        QString titles = QStringLiteral("營業日期");
        QString format = QStringLiteral("^1200");
        for (int s = 0; s < shiftCount; ++s) {
            titles += u'|' + tableCell(shifts.text(s, kShiftName), kFrameSeparators);
            format += QStringLiteral("|>900");
        }
        titles += QStringLiteral("|合計");
        format += QStringLiteral("|>1000");
        for (int s = 0; s < shiftCount; ++s) {
            titles += u'|' + tableCell(shifts.text(s, kShiftName), kFrameSeparators)
                + QStringLiteral("累計");
            format += QStringLiteral("|>950");
        }
        titles += QStringLiteral("|總累計;");
        format += QStringLiteral("|>1050;");

        run.settings().exportColumns = 2 * shiftCount + 3;
        run.settings().orientation = shiftCount > kPortraitShifts ? 1 : 0; // landscape
        run.preparePreview();
        output::PreviewDocument &doc = run.document();

        const QStringList stores = run.storeCodes();
        const int days = static_cast<int>(first.daysTo(last)) + 1;
        const bool grouped = statementPlan() == StatementPlan::Grouped;
        // With a database server, a second session reads the next stores'
        // sums while this one lays out the current store's pages.
        std::vector<QStringList> statements;
        std::unique_ptr<db::ReadAhead> ahead;
        if (grouped) {
            for (const QString &store : stores)
                statements.push_back(rangeStatements(QuotStr(store), QuotDate(run.dateB()),
                                                     QuotDate(run.dateE())));
            if (db::ReadAhead::worthwhile(session.headOffice()))
                ahead = std::make_unique<db::ReadAhead>(session.headOffice(), statements);
        }
        for (qsizetype index = 0; index < stores.size(); ++index) {
            const QString &store = stores[index];
            run.atStore(store);
            const QString storeLiteral = QuotStr(store);
            double storeTotal = 0;
            int salesDays = 0;
            // The shifts' sales of the day and running totals, as the shift
            // table's columns hold them, kept here while the store's days are
            // written and put into the table when its average is.
            QStringList daySales(shiftCount);
            QStringList running(shiftCount);
            if (index > 0)
                doc.StartNewPage();

            run.writeHeading({QStringLiteral("統計日期:") + criteria.txtDateB
                                  + QStringLiteral(" - ") + criteria.txtDateE,
                              QStringLiteral("分店名稱:") + store});
            doc.TableBorderStyle = 3;
            const int titleRow = run.exportRow();
            run.beginTable(format, titles, kTitleShade);
            doc.TableBorderStyle = 0;

            std::map<QDate, DaySales> range;
            if (grouped)
                range = salesOfRange(run, statements[size_t(index)],
                                     ahead ? ahead->take()
                                           : std::optional<std::vector<db::Recordset>>());

            for (int d = 0; d < days; ++d) {
                const QDate date = first.addDays(d);
                const QString day = date.toString(QStringLiteral("yyyy/MM/dd"));
                const QString shown = DBDateDisp(day, session.dates());
                QString line = shown;
                daySales.fill(QString());

                DaySales sales;
                if (!grouped) {
                    sales = salesOfDay(run, storeLiteral, QuotDate(day));
                } else if (const auto found = range.find(date); found != range.end()) {
                    sales = std::move(found->second);
                }
                if (sales.shifts.empty()) {
                    line += u';';
                } else {
                    ++salesDays;
                    for (const ShiftSum &sum : sales.shifts) {
                        const int row = shifts.findRow(sum.shift, kShiftId);
                        if (row < 0)
                            continue; // a shift the shift table does not know
                        daySales[row] = plainNumber(sum.amount);
                        running[row] = plainNumber(leadingNumber(running[row]) + sum.amount);
                    }
                    storeTotal += sales.total;

                    for (int s = 0; s < shiftCount; ++s)
                        line += u'|' + daySales[s];
                    line += u'|' + plainNumber(sales.total);
                    for (int s = 0; s < shiftCount; ++s)
                        line += u'|' + running[s];
                    line += u'|' + plainNumber(storeTotal) + u';';
                }
                run.atStore(store, shown);
                run.addRow(line, kTitleShade);
            }

            QString average = QStringLiteral("總平均");
            for (int s = 0; s < shiftCount; ++s) {
                shifts.setText(s, kDaySales, daySales[s]);
                shifts.setText(s, kRunningTotal, running[s]);
                average += u'|' + plainNumber(perDay(leadingNumber(running[s]), salesDays));
            }
            average += u'|' + plainNumber(perDay(storeTotal, salesDays)) + u';';
            doc.TableBorderStyle = 2;
            run.addRow(average, kTitleShade);
            run.addChart(shiftChart(store, titleRow, days, shiftCount));
            session.ui().processEvents();
        }

        run.finishDocument();
        DispElaMsg(session.ui(), QStringLiteral("列印完成"));
        // The pointer stays busy until the preview is closed.
        run.showPreview();
    });
}

} // namespace rzt::reports
