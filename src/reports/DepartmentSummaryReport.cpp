/*
 * Builds the department summary report. For each chosen store, it gathers the order total, each
 * department's amount, the cake quantity and the losses over the criteria's date range into
 * criteria.fgTmp, then appends a totals row. The department list is loaded from xxcode into
 * fgKPType, and the cake department is found by its description. Figures come either per
 * department through CalcDayKPType or, under the grouped statement plan, all at once through
 * departmentFigures. The finished table is laid out in the preview document, and each row is also
 * added to the export grid as the same text.
 */
#include "reports/Reports.h"
#include "reports/Session.h"

#include "dates/DateForms.h"
#include "db/Dialect.h"
#include "output/PreviewDocument.h"
#include "output/ReportPreview.h"
#include "reports/StatementPlan.h"
#include "reports/WorkTableLoader.h"
#include "shell/Failure.h"
#include "shell/Grid.h"
#include "shell/Numbers.h"
#include "shell/UserInterface.h"

#include <algorithm>
#include <cmath>

namespace rzt::reports {

namespace {

// The export grid's width as the window designed it.
constexpr int kExportColumns = 36;
// Columns besides the departments: store, cakes, other departments, order
// amount, discounts, losses, net revenue.
constexpr int kFixedColumns = 7;

// Amounts of a store row are kept to four decimals, halves away from zero.
double money(double value)
{
    // 1.23455 × 10000 = 12345.5, which rounds to 12346, giving 1.2346.
    return std::round(value * 10000) / 10000;
}

// The month number of a date in storage form; the form of an empty or
// invalid date field has none.
int monthOf(const QString &storage)
{
    bool ok = false;
    // Characters at indexes 5 and 6 hold the month, so "03" there gives 3; a text that is not ten
    // characters long or not numeric there throws TypeMismatch.
    const int month = storage.mid(5, 2).toInt(&ok);
    if (storage.size() != 10 || !ok)
        throw Failure(FailureCode::TypeMismatch,
                      QStringLiteral("型態不符合: 統計日期 \"%1\"").arg(storage));
    return month;
}

QString joined(const Grid &grid, int row)
{
    QStringList cells;
    for (int column = 0; column < grid.columnCount(); ++column)
        cells << grid.text(row, column);
    // Cells are joined with '|' and the row ends with ';', the row text AddTableRows and AddFGLine
    // take.
    return cells.join(u'|') + u';';
}

} // namespace

RunOutcome printDepartmentSummary(Session &session, ReportCriteria &criteria)
{
    FrameSettings settings;
    settings.label = QStringLiteral("fmRZT0301_cmdPrintRptD_Click");
    settings.title = QStringLiteral("部門彙總表");

    return runReport(session, criteria, settings, [&](ReportRun &run) {
        const QString departmentList = QStringLiteral(" select Code , Dscp from xxcode")
            + QStringLiteral(" where CodeType = 'KPTYPE' ");
        db::Recordset rs = run.execute(departmentList + QStringLiteral("   and remark <> '' ")
                                       + QStringLiteral("   and remark is not null "));
        // If any department has a remark, the list is ordered by remark descending and then code;
        // otherwise it is ordered by code alone.
        const bool remarks = !rs.eof();
        rs.close();
        Grid &departments = criteria.fgKPType;
        LoadFG(session, departments,
               departmentList
                   + (remarks ? QStringLiteral(" order by remark desc , code ")
                              : QStringLiteral(" order by  code ")));

        rs = run.execute(departmentList + QStringLiteral("   and Dscp = '蛋糕' "));
        // Without such a department, cakeCode stays empty, the cake count stays 0 and its column
        // is narrowed to width 1 in the format below.
        const QString cakeCode = rs.eof() ? QString() : rs.text(QStringLiteral("Code"));
        rs.close();

        const int firstDepartment = departments.fixedRowCount();
        // max keeps departmentCount from going negative when the grid holds only fixed rows; for
        // example, 12 departments give 19 columns.
        const int departmentCount = std::max(0, departments.rowCount() - firstDepartment);
        const int columns = departmentCount + kFixedColumns;
        Grid &table = criteria.fgTmp;
        table.setRowCount(0);
        table.setColumnCount(columns);

        const QString dateB = DBDateSave(criteria.txtDateB, session.dates());
        const QString dateE = DBDateSave(criteria.txtDateE, session.dates());

        // The first title cell shows only the start date's month number plus a fixed suffix.
        QStringList titles {QString::number(monthOf(dateB)) + QStringLiteral("月  "),
                            QStringLiteral("蛋糕數")};
        for (int d = 0; d < departmentCount; ++d)
            titles << tableCell(departments.text(firstDepartment + d, 1), kFrameSeparators);
        titles << QStringLiteral("其他部門") << QStringLiteral("銷售合計") << QStringLiteral("折扣")
               << QStringLiteral("報損") << QStringLiteral("淨營收");
        table.appendRow(titles.join(u'|'));

        // The grouped plan asks for the figures of every department, and the
        // cake quantity, at once per store.
        const bool grouped = statementPlan() == StatementPlan::Grouped;
        QStringList codes;
        for (int d = 0; d < departmentCount; ++d)
            codes << departments.text(firstDepartment + d, 0);
        // A cake code that is not among the listed departments is appended, so the grouped call
        // returns its quantity in the same batch; it never becomes a column, since only the first
        // departmentCount figures are read.
        qsizetype cakeIndex = cakeCode.isEmpty() ? -1 : codes.indexOf(cakeCode);
        if (!cakeCode.isEmpty() && cakeIndex < 0) {
            cakeIndex = codes.size();
            codes << cakeCode;
        }

        for (const QString &store : run.storeCodes()) {
            run.atStore(store);
            double orderAmount = 0;
            double discounts = 0;
            double netSales = 0;
            double customers = 0;
            double average = 0;
            // Only the order amount, discounts and net sales are used; the customer count and
            // average are discarded.
            criteria.CalcDay_U_Total(store, dateB, dateE, orderAmount, discounts, netSales,
                                     customers, average);
            ReportCriteria::DepartmentFigures figures;
            if (grouped)
                figures = criteria.departmentFigures(store, dateB, dateE, codes);
            double cakes = 0;
            // Under the grouped plan, the cake quantity comes from figures; otherwise a separate
            // CalcDayKPType call fills it through the count pointer, and its amount is discarded.
            if (grouped && cakeIndex >= 0)
                cakes = figures.quantities[static_cast<size_t>(cakeIndex)];
            else if (!cakeCode.isEmpty())
                criteria.CalcDayKPType(store, dateB, dateE, cakeCode, &cakes);

            QStringList cells {tableCell(store, kFrameSeparators), plainNumber(cakes)};
            double departmentSum = 0;
            for (int d = 0; d < departmentCount; ++d) {
                // Each amount is rounded before it is shown and summed, and the running sum is
                // rounded again, so the other-departments figure is built from the same rounded
                // values.
                const double amount
                    = money(grouped ? figures.amounts[static_cast<size_t>(d)]
                                    : criteria.CalcDayKPType(store, dateB, dateE, codes[d]));
                departmentSum = money(departmentSum + amount);
                cells << plainNumber(amount);
            }
            const double order = money(orderAmount);

            rs = run.execute(QStringLiteral("select sum(odqty * price ) as TODAmt from prodrpt ")
                             + QStringLiteral(" Where proddate >= ") + QuotDate(dateB)
                             + QStringLiteral("   and proddate <= ") + QuotDate(dateE)
                             + QStringLiteral("   and StoreID = ") + QuotStr(store));
            // Losses are ordered quantity times price from prodrpt over the same range; no row
            // gives 0.
            const double losses = rs.eof() ? 0 : money(fieldNumber(rs, QStringLiteral("TODAmt")));
            rs.close();

            // "Other departments" is what the order amount leaves after the listed departments: an
            // order of 1000 and departments summing to 850 give 150.
            cells << plainNumber(money(order - departmentSum)) << plainNumber(order)
                  << plainNumber(money(discounts)) << plainNumber(losses)
                  << plainNumber(money(netSales));
            table.appendRow(cells.join(u'|'));
        }

        const int totalRow = table.rowCount();
        table.appendRow(QStringLiteral("合計"));
        // The totals row starts with only its label. Each column from 1 on adds the rows between
        // the title row and itself, reading the shown texts back through leadingNumber.
        for (int row = 1; row < totalRow; ++row) {
            for (int column = 1; column < columns; ++column) {
                table.setText(totalRow, column,
                              plainNumber(leadingNumber(table.text(totalRow, column))
                                          + leadingNumber(table.text(row, column))));
            }
        }

        // Title and program id come before the reset; the export grid keeps
        // its designed width unless the table is wider, so that no figure
        // is cut from an export.
        output::ReportPreview &frm = run.preview();
        frm.fvHeader = settings.title;
        frm.fvProgID = QStringLiteral("RZT0301(D)");
        frm.fvPeriod = criteria.periodText(false, session.dates());
        frm.ResetPage(std::max(kExportColumns, columns));
        output::PreviewDocument &doc = frm.document();
        doc.TableSeparators = kFrameSeparators;
        frm.AddFGLine(QStringLiteral("部門彙總表(KPTYPE)"));
        doc.FontFace = QStringLiteral("新細明體");
        doc.PageOrientation = 1; // landscape
        doc.TopMargin = 1200;
        doc.BottomMargin = 800;
        doc.LayoutValueA = 100;
        doc.LeftMargin = 500;
        doc.RightMargin = 500;
        doc.FontPoints = 9;
        doc.TextAlignment = 1; // centre
        doc.BeginDocument();

        const QString heading
            = QStringLiteral("查詢日期:") + criteria.txtDateB + u'-' + criteria.txtDateE;
        doc.WriteParagraph(heading);
        frm.AddFGLine(heading);
        doc.CursorY += 150;

        QString format = QStringLiteral(">800");
        // Widths run as follows: 800 for the store, then the cake column, 900 per department, and
        // a fixed tail for other departments, order amount, discounts, losses and net revenue.
        format += cakeCode.isEmpty() ? QStringLiteral("|>1") : QStringLiteral("|>900");
        for (int d = 0; d < departmentCount; ++d)
            format += QStringLiteral("|>900");
        format += QStringLiteral("|>900|>1200|>900|>900|>1200;");
        const QString titleLine = joined(table, 0);
        doc.AddTableRows(format, QString(), titleLine, std::nullopt, std::nullopt, false);
        frm.AddFGLine(titleLine);
        // Rows after the title pass titleLine along with their own text, and each row is added to
        // both the document and the export grid.
        for (int row = 1; row < table.rowCount(); ++row) {
            const QString line = joined(table, row);
            doc.AddTableRows(format, titleLine, line, std::nullopt, std::nullopt, true);
            frm.AddFGLine(line);
            RunProgress progress;
            // After every row, the row number and page total are handed to keepGoing.
            progress.rows = row;
            progress.pages = doc.PagesTotal();
            keepGoing(session.ui(), progress);
        }

        doc.FinishDocument();
        // The busy pointer is cleared before the preview opens.
        session.ui().setBusyPointer(false);
        run.showPreview();
    });
}

} // namespace rzt::reports
