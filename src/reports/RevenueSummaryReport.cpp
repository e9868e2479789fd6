/*
 * Builds and prints the store revenue summary. Each selected store's sales rows in DSales over the
 * date range are summed into one row of the list grid: a column per department code, the fixed
 * amount columns, and, when the settings ask for them, a stock-difference column and three shift
 * columns. A totals row is then added. The grid's text is formatted and laid out as a landscape
 * table whose font shrinks until it fits between the margins. With stock counting on, a second
 * page lists order amounts by delivery method, split by payment type for two of the methods.
 */
#include "reports/Reports.h"
#include "reports/Session.h"

#include "db/Dialect.h"
#include "db/Lookups.h"
#include "output/PreviewDocument.h"
#include "output/ReportPreview.h"
#include "reports/WorkTableLoader.h"
#include "shell/Failure.h"
#include "shell/GlobalSettings.h"
#include "shell/Grid.h"
#include "shell/Numbers.h"
#include "shell/UserInterface.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace rzt::reports {

namespace {

// The shift columns always sit at the right end, after the stock-difference column, so the stock
// column is found by counting back past them.
constexpr int kShiftColumns = 3;
// Figures print with grouped thousands and no decimals.
const QString kPrintedNumber = QStringLiteral("#,##0");
// The smallest size the table is set in to fit the paper; a table that does
// not fit even then is centred on the paper.
constexpr double kSmallestTablePoints = 5;

// The print width in twips of a position: 0 is the store (left-aligned);
// the narrow columns are those of the service charge, discounts, tax,
// pay-outs and customers; the others are right-aligned amounts.
int columnWidth(int position)
{
    if (position == 0)
        return 1250;
    switch (position) {
    case 2:
    case 6:
    case 8:
    case 11:
    case 13:
        return 700;
    default:
        return 900;
    }
}

// A department code becomes part of a column name in the store statement,
// so only letters, digits and the underscore are taken.
void checkDepartmentCode(const QString &code)
{
    // Built once and reused for every code; an empty code fails too, as the pattern needs at least
    // one character.
    static const QRegularExpression columnPart(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!columnPart.match(code).hasMatch())
        throw Failure(FailureCode::InvalidCall,
                      QStringLiteral("部門代號不能作為欄位名稱: ") + code);
}

// Reads the leading number of a cell's text; the totals row is summed from the grid's text, not
// from the database.
double cellNumber(const Grid &grid, int row, int column)
{
    return leadingNumber(grid.text(row, column));
}

// The description of a code, or the code itself when it has none.
QString codeName(GlobalSettings &record, const QString &codeType, const QString &code)
{
    QString name;
    if (!getCodeDscp(record, codeType, code, name))
        name = code;
    return name;
}

} // namespace

RunOutcome printRevenueSummary(Session &session, ReportCriteria &criteria)
{
    FrameSettings settings;
    settings.label = QStringLiteral("fmRZT0301_cmdPrintRptA_Click");
    settings.title = QStringLiteral("分店營收彙總表");
    settings.tag = QStringLiteral("(A)");
    settings.orientation = 1; // landscape
    settings.leftMargin = 200;
    settings.rightMargin = 200;
    settings.headingGap = 200;
    settings.tableFontPoints = 8;
    settings.tableAlignment = 1; // centre
    settings.noStoreMessage = QStringLiteral("請選擇要列印的分店");

    return runReport(session, criteria, settings, [&](ReportRun &run) {
        // The stores are checked only once the table is laid out.
        if (!run.checkDateRange())
            return;
        run.enterBusy();

        const GlobalSettings &g = session.settings();
        // Stock counting adds both the stock-difference column and the delivery-analysis page.
        const bool stockCount = g.gProdAPP == QLatin1String("Y");

        // Department columns, each sum under its own title: the department
        // sums come first in the store statement, then the fixed ones.
        Grid &departments = criteria.fgDept;
        // The department rows read below start right after the fixed rows, which is where the loop
        // reads them from.
        departments.setRowCount(departments.fixedRowCount());
        LoadFG(session, departments,
               QStringLiteral("Select code , dscp from xxCode ")
                   + QStringLiteral(" Where codetype = 'Itemcode' ")
                   + QStringLiteral(" Order by code "));
        QString titles = QStringLiteral("店別");
        QString departmentSums;
        int departmentColumns = 0;
        // Without department codes there are no department columns and no "其它" column either, and
        // departmentColumns stays 0.
        if (departments.rowCount() > departments.fixedRowCount()) {
            for (int row = departments.fixedRowCount(); row < departments.rowCount(); ++row) {
                const QString code = departments.text(row, 0);
                checkDepartmentCode(code);
                titles += u'|' + tableCell(departments.text(row, 1), kFrameSeparators);
                departmentSums += QStringLiteral(",sum(DeptAmt") + code
                    + QStringLiteral(") as SumDeptAmt") + code;
                ++departmentColumns;
            }
            // The catch-all DeptAmt00 sum gets the last department column and is counted with the
            // others, so departmentColumns is the number of codes plus one.
            titles += QStringLiteral("|其它");
            departmentSums += QStringLiteral(",sum(DeptAmt00) as sumDeptAmt00 ");
            ++departmentColumns;
        }
        // Thirteen fixed titles, in the order of the thirteen fixed sums of the select list after
        // the department sums; the two must stay in step, as fields are copied to columns by
        // position.
        titles += QStringLiteral("|點單|服務費|總額|招待|折價|折扣|營收|代小");
        titles += QStringLiteral("|抵扣|預收|支出|結帳|客數");
        if (stockCount)
            titles += QStringLiteral("|盤差");
        QString custApp;
        // When the parameter cannot be read, the shift columns are left out.
        if (!getParamValue(session.settings(), QStringLiteral("CustApp"), custApp))
            custApp.clear();
        const bool shifts = custApp == QLatin1String("SP");
        if (shifts)
            titles += QStringLiteral("|班別1|班別2|班別3");

        // The total's terms depend on the criteria; with free items and tax both added it reads
        // "sum(OrderAmt + Service + itemFreeamt  + tax ) as SumTotalAmt".
        QString totalTerms = QStringLiteral("sum(OrderAmt + Service");
        if (criteria.chkAddFree)
            totalTerms += QStringLiteral(" + itemFreeamt ");
        if (criteria.chkPayType3NI == QLatin1String("Y"))
            totalTerms += QStringLiteral(" - PayAmt3 ");
        if (criteria.chkTaxIsSales == QLatin1String("Y"))
            totalTerms += QStringLiteral(" + tax ");
        const QString dateB = QuotDate(run.dateB());
        const QString dateE = QuotDate(run.dateE());
        const QString selectList = departmentSums
            + QStringLiteral(", sum(OrderAmt) as sumOrderAmt , sum(Service) as SumService , ")
            + totalTerms + QStringLiteral(") as SumTotalAmt ")
            + QStringLiteral(", sum(itemFreeamt) as SumItemFreeAmt , sum(DOAmt) as sumDOAmt , "
                             "sum(Discount) as SumDiscount , sum(SalesNet) as SumSalesNet ,"
                             "sum(Tax) as SumTax ")
            + QStringLiteral(", sum(PrePayAmt + DeductAmt) as sumPrePayAmt , sum(NIAmt) as "
                             "SumNIAmt , Sum(CashOut) as SumCashAmt ,Sum(CheckAmt) as "
                             "SumCheckAmt ")
            + QStringLiteral(", sum(CustTotal) as SumCust from DSales")
            + QStringLiteral(" where opdate >= ") + dateB + QStringLiteral("   And opdate <= ")
            + dateE;
        // Every part of the list begins with a comma: the first department sum, or ",
        // sum(OrderAmt)" when there are none. Dropping the first character leaves a valid select
        // list either way.
        const QString storeStatement = QStringLiteral("Select ") + selectList.mid(1);

        Grid &list = criteria.fgList;
        list.setRowCount(0);
        list.setFixedRowCount(1);
        list.setColumnTitles(titles);
        const int columns = list.columnCount();
        // With no departments and both extras on, columns is 1 + 13 + 1 + 3 = 18, so the stock
        // column is 14 and the shifts fill 15 to 17.
        const int stockColumn = shifts ? columns - 1 - kShiftColumns : columns - 1;

        for (const QString &store : run.storeCodes()) {
            run.atStore(store);
            // The store's row is added before its query, so a store without sales still gets a row
            // that holds only its code.
            const int row = list.rowCount();
            list.setRowCount(row + 1);
            list.setText(row, 0, store);

            db::Recordset rs
                = run.execute(storeStatement + QStringLiteral(" And StoreID = ") + QuotStr(store));
            // A store with no summed row also skips its stock and shift queries.
            if (rs.eof())
                continue;
            // Fields are copied in order into columns 1 onward; the bound keeps an extra field
            // from running past the last column.
            for (int field = 0; field < rs.fieldCount() && field + 1 < columns; ++field)
                list.setText(row, field + 1, rs.text(field));
            rs.close();

            if (stockCount) {
                rs = run.execute(QStringLiteral("select sum(adjustqty * price) as sumAmt from "
                                                "prodrpt ")
                                 + QStringLiteral(" where proddate >= ") + dateB
                                 + QStringLiteral("   And proddate <= ") + dateE
                                 + QStringLiteral(" And StoreID = ") + QuotStr(store));
                // A store with no stock adjustments shows 0 rather than an empty cell.
                const double difference = rs.eof() ? 0 : fieldNumber(rs, QStringLiteral("SumAmt"));
                list.setText(row, stockColumn, plainNumber(difference));
                rs.close();
            }
            if (shifts) {
                rs = run.execute(QStringLiteral(" select shiftid , sum(checkamt) as sumAmt from "
                                                "ocheck ")
                                 + QStringLiteral(" where opdate >= ") + dateB
                                 + QStringLiteral("   And opdate <= ") + dateE
                                 + QStringLiteral(" And StoreID = ") + QuotStr(store)
                                 + QStringLiteral(" group by shiftid"));
                // Shift ids 1, 2 and 3 map to the third-, second- and last-from-right columns;
                // with 18 columns, shift "2" lands in column 16. Any other id is skipped.
                for (; !rs.eof(); rs.moveNext()) {
                    const QString shift = rs.text(QStringLiteral("ShiftID"));
                    int fromRight = 0;
                    if (shift == QLatin1String("1"))
                        fromRight = 3;
                    else if (shift == QLatin1String("2"))
                        fromRight = 2;
                    else if (shift == QLatin1String("3"))
                        fromRight = 1;
                    else
                        continue;
                    list.setText(row, columns - fromRight,
                                 plainNumber(fieldNumber(rs, QStringLiteral("SumAmt"))));
                }
            }
        }
        // Every store code gets a row, so only an empty store list leaves the grid with nothing
        // below its title row.
        if (list.rowCount() <= 1) {
            run.stop(settings.noStoreMessage);
            return;
        }

        const int totalRow = list.rowCount();
        list.setRowCount(totalRow + 1);
        list.setText(totalRow, 0, QStringLiteral("合計"));
        // Each column is summed over the store rows, from row 1 up to the row before the new
        // totals row.
        for (int column = 1; column < columns; ++column) {
            double sum = 0;
            for (int row = 1; row < totalRow; ++row)
                sum += cellNumber(list, row, column);
            list.setText(totalRow, column, plainNumber(sum));
        }

        DispElaMsg(session.ui(), QStringLiteral("開始列印..."));
        // The export takes the grid's full width, extra columns included.
        run.settings().exportColumns = columns;
        run.preparePreview();
        const QString heading = QStringLiteral("統計日期：") + criteria.txtDateB
            + QStringLiteral(" - ") + criteria.txtDateE;
        run.writeHeading({heading});

        // The lines as printed: the titles, then each store and the totals
        // with their figures formatted.
        std::vector<QStringList> lines;
        // The titles are taken as the grid holds them; the department descriptions in them were
        // passed through tableCell when the titles were built.
        QStringList titleCells;
        for (int column = 0; column < columns; ++column)
            titleCells << list.text(0, column);
        lines.push_back(titleCells);
        for (int row = 1; row < list.rowCount(); ++row) {
            QStringList cells {tableCell(list.text(row, 0), kFrameSeparators)};
            for (int column = 1; column < columns; ++column) {
                const QString cell = list.text(row, column);
                // An empty cell stays empty rather than printing 0, so a store without sales
                // prints blank figures.
                cells << (cell.isEmpty() ? cell
                                         : formatNumber(leadingNumber(cell), kPrintedNumber));
            }
            lines.push_back(cells);
        }

        // Each column takes the width of its position (the department
        // columns that of an ordinary amount), or what its widest text
        // needs. A table wider than the paper between the margins is set in
        // a smaller font, all of it, with its widths in proportion: a figure
        // is never drawn smaller than the others or cut at its column's
        // edges.
        output::PreviewDocument &page = run.document();
        const int printable = page.PageWidthTwips() - page.LeftMargin - page.RightMargin;
        // A negative layout value is treated as no padding.
        const int padding = std::max(0, page.LayoutValueA);
        const double basePoints = settings.tableFontPoints;
        std::vector<int> widths;
        double points = basePoints;
        // The font starts at 8 points and steps down by 0.5. There are at most seven passes, 8
        // down to 5, and the loop stops at the first size whose table fits.
        for (;; points -= 0.5) {
            page.FontPoints = points;
            widths.clear();
            int tableWidth = 0;
            for (int column = 0; column < columns; ++column) {
                // The store column is position 0, and every department column takes position 1,
                // the width of an ordinary amount. With five department columns, column 7 (服務費) is
                // position 2, one of the narrow 700-twip columns.
                const int position = column == 0  ? 0
                    : column <= departmentColumns ? 1
                                                  : column - departmentColumns;
                double widest = 0;
                for (const QStringList &cells : lines)
                    widest = std::max(widest, page.TextWidth(cells.value(column)));
                // The position's width is scaled with the font: the store column's 1250 twips
                // become 937 at 6 points (1250 × 6 / 8, truncated). A column whose widest text,
                // plus padding, is wider keeps that width instead.
                const int width
                    = std::max(static_cast<int>(columnWidth(position) * points / basePoints),
                               static_cast<int>(std::ceil(widest)) + padding);
                widths.push_back(width);
                tableWidth += width;
            }
            // At 5 points the last widths are kept even if the table is still too wide; the
            // centred alignment then places it on the paper.
            if (tableWidth <= printable || points <= kSmallestTablePoints)
                break;
        }
        // The table is then set at the size the widths were measured in.
        run.settings().tableFontPoints = points;
        QStringList formats;
        // Only the store column is left-aligned; a format reads like "<1250|>900|>700|…".
        for (int column = 0; column < columns; ++column)
            formats << (column == 0 ? QStringLiteral("<") : QStringLiteral(">"))
                    + QString::number(widths[static_cast<size_t>(column)]);
        run.beginTable(formats.join(u'|') + u';', titleCells.join(u'|') + u';', kTitleShade);

        for (size_t line = 1; line < lines.size(); ++line) {
            run.addRow(lines[line].join(u'|') + u';', kTitleShade);
            session.ui().processEvents();
        }

        // The delivery analysis is written both to the page and, line by line, through AddFGLine.
        if (stockCount) {
            output::ReportPreview &frm = run.preview();
            output::PreviewDocument &doc = frm.document();
            doc.StartNewPage();
            doc.TextAlignment = 0;
            doc.FontPoints = 14;
            doc.WriteParagraph(QStringLiteral("訂單交貨分析:"));
            frm.AddFGLine(QStringLiteral("訂單交貨分析:"));
            doc.FontPoints = 12;
            doc.WriteParagraph(heading);
            frm.AddFGLine(heading);
            doc.CursorY += 200;
            doc.FontPoints = 10;

            const QString format = QStringLiteral("<2800|>2500;");
            const QString deliveryTitles = QStringLiteral("交貨方式|訂單金額;");
            doc.AddTableRows(format, QString(), deliveryTitles, std::nullopt, std::nullopt, true);
            frm.AddFGLine(deliveryTitles);
            const auto addLine = [&](const QString &line) {
                doc.AddTableRows(format, deliveryTitles, line, std::nullopt, std::nullopt, true);
                frm.AddFGLine(line);
            };

            // Each result is read to its end before the next statement: the
            // names are looked up, and the payments summed, on the same
            // connection.
            const auto amounts = [&](const QString &sql, const QString &codeField) {
                std::vector<std::pair<QString, double>> rows;
                db::Recordset rs = run.execute(sql);
                for (; !rs.eof(); rs.moveNext())
                    rows.emplace_back(rs.text(codeField),
                                      fieldNumber(rs, QStringLiteral("SumAmt")));
                return rows;
            };
            const auto methods
                = amounts(QStringLiteral("select  shipterm , sum(amt) as sumAmt from po_h")
                              + QStringLiteral(" where shipdate >= ") + dateB
                              + QStringLiteral("   And shipdate <= ") + dateE
                              + QStringLiteral(" group by shipterm  ")
                              + QStringLiteral(" order by shipterm  "),
                          QStringLiteral("Shipterm"));
            // Each delivery method's description is looked up, falling back to its code.
            for (const auto &[method, amount] : methods) {
                const QString name
                    = tableCell(codeName(session.settings(), QStringLiteral("ShipTerm"), method),
                                kFrameSeparators);
                // The two methods named here are split into one line per payment type, written as
                // "method-payment". Every other method gets a single line with its total.
                if (name != QStringLiteral("外送") && name != QStringLiteral("宅配")) {
                    addLine(name + u'|' + plainNumber(amount) + u';');
                    continue;
                }
                const auto payments
                    = amounts(QStringLiteral("select  paytype , sum(amt) as sumAmt from po_h")
                                  + QStringLiteral(" where shipdate >= ") + dateB
                                  + QStringLiteral("   And shipdate <= ") + dateE
                                  + QStringLiteral("   and shipterm = ") + QuotStr(method)
                                  + QStringLiteral(" group by paytype  ")
                                  + QStringLiteral(" order by paytype  "),
                              QStringLiteral("paytype"));
                for (const auto &[payment, paid] : payments) {
                    addLine(name + u'-'
                            + tableCell(
                                codeName(session.settings(), QStringLiteral("PayType"), payment),
                                kFrameSeparators)
                            + u'|' + plainNumber(paid) + u';');
                }
            }
        }

        // The pointer stays busy while the preview is open.
        run.finishDocument();
        run.showPreview();
        DispElaMsg(session.ui(), QStringLiteral("列印完成!!"));
    });
}

} // namespace rzt::reports
