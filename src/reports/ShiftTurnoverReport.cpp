#include "reports/Reports.h"

#include "dates/DateForms.h"
#include "db/Dialect.h"
#include "output/PreviewDocument.h"
#include "output/ReportPreview.h"
#include "reports/WorkTableLoader.h"
#include "shell/Failure.h"
#include "shell/Grid.h"
#include "shell/Numbers.h"
#include "shell/UserInterface.h"

#include <QDate>

#include <cmath>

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

} // namespace

RunOutcome printShiftTurnover(ReportCriteria &criteria)
{
    FrameSettings settings;
    settings.label = QStringLiteral("fmRZT0301_cmdPrintRptE_Click");
    settings.title = QStringLiteral("單店營業額統計表(班別)");
    settings.tag = QStringLiteral("(E)");
    settings.headingGap = 100;
    settings.tableFontPoints = 10;
    settings.tableAlignment = 1; // centre

    return runReport(criteria, settings, [&](ReportRun &run) {
        DispElaMsg(QString(), 0);
        if (!run.checkDateRange())
            return;
        const QDate first = storageDate(run.dateB());
        const QDate last = storageDate(run.dateE());

        Grid &shifts = criteria.fgTmp;
        shifts.setRowCount(0);
        shifts.setColumnCount(4);
        LoadFG(shifts,
               QStringLiteral("select shiftid ,shiftname , '' , '' from shift ")
                   + QStringLiteral(" order by shiftid "));
        const int shiftCount = shifts.rowCount();
        if (shiftCount == 0) {
            run.stop(QStringLiteral("未設定班別..."));
            return;
        }

        DispElaMsg(QStringLiteral("開始列印..."));
        run.enterBusy();

        QString titles = QStringLiteral("營業日期");
        QString format = QStringLiteral("^1200");
        for (int s = 0; s < shiftCount; ++s) {
            titles += u'|' + shifts.text(s, kShiftName);
            format += QStringLiteral("|>900");
        }
        titles += QStringLiteral("|合計");
        format += QStringLiteral("|>1000");
        for (int s = 0; s < shiftCount; ++s) {
            titles += u'|' + shifts.text(s, kShiftName) + QStringLiteral("累計");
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
        for (qsizetype index = 0; index < stores.size(); ++index) {
            const QString &store = stores[index];
            const QString storeLiteral = QuotStr(store);
            double storeTotal = 0;
            int salesDays = 0;
            for (int s = 0; s < shiftCount; ++s) {
                shifts.setText(s, kDaySales, QString());
                shifts.setText(s, kRunningTotal, QString());
            }
            if (index > 0)
                doc.StartNewPage();

            run.writeHeading({QStringLiteral("統計日期:") + criteria.txtDateB
                                  + QStringLiteral(" - ") + criteria.txtDateE,
                              QStringLiteral("分店名稱:") + store});
            doc.TableBorderStyle = 3;
            run.beginTable(format, titles, kTitleShade);
            doc.TableBorderStyle = 0;

            for (int d = 0; d < days; ++d) {
                const QString day = first.addDays(d).toString(QStringLiteral("yyyy/MM/dd"));
                const QString dayLiteral = QuotDate(day);
                QString line = DBDateDisp(day);
                for (int s = 0; s < shiftCount; ++s)
                    shifts.setText(s, kDaySales, QString());

                db::Recordset rs = run.execute(
                    QStringLiteral("Select shiftid , sum(salesnet) as sumamt from possum ")
                    + QStringLiteral(" Where storeid = ") + storeLiteral
                    + QStringLiteral("   and opdate = ") + dayLiteral
                    + QStringLiteral(" group by shiftid ") + QStringLiteral(" order by shiftid "));
                if (rs.eof()) {
                    line += u';';
                } else {
                    ++salesDays;
                    for (; !rs.eof(); rs.moveNext()) {
                        const QString shift = rs.text(QStringLiteral("ShiftID"));
                        const double amount = fieldNumber(rs, QStringLiteral("SumAmt"));
                        const int row = shifts.findRow(shift, kShiftId);
                        if (row < 0)
                            continue; // a shift the shift table does not know
                        shifts.setText(row, kDaySales, plainNumber(amount));
                        shifts.setText(
                            row, kRunningTotal,
                            plainNumber(leadingNumber(shifts.text(row, kRunningTotal)) + amount));
                    }
                    rs.close();

                    rs = run.execute(QStringLiteral("Select  sum(salesnet) as sumamt from possum ")
                                     + QStringLiteral(" Where storeid = ") + storeLiteral
                                     + QStringLiteral("   and opdate = ") + dayLiteral);
                    const double dayTotal
                        = rs.eof() ? 0 : fieldNumber(rs, QStringLiteral("SumAmt"));
                    rs.close();
                    storeTotal += dayTotal;

                    for (int s = 0; s < shiftCount; ++s)
                        line += u'|' + shifts.text(s, kDaySales);
                    line += u'|' + plainNumber(dayTotal);
                    for (int s = 0; s < shiftCount; ++s)
                        line += u'|' + shifts.text(s, kRunningTotal);
                    line += u'|' + plainNumber(storeTotal) + u';';
                }
                userInterface().reportStep(store + u' ' + DBDateDisp(day));
                run.addRow(line, kTitleShade);
            }

            QString average = QStringLiteral("總平均");
            for (int s = 0; s < shiftCount; ++s) {
                average += u'|'
                    + plainNumber(perDay(leadingNumber(shifts.text(s, kRunningTotal)), salesDays));
            }
            average += u'|' + plainNumber(perDay(storeTotal, salesDays)) + u';';
            doc.TableBorderStyle = 2;
            run.addRow(average, kTitleShade);
            userInterface().processEvents();
        }

        run.finishDocument();
        DispElaMsg(QStringLiteral("列印完成"));
        // The pointer stays busy until the preview is closed.
        run.showPreview();
    });
}

} // namespace rzt::reports
