// The store figures of the main window that report D reads: totals of the
// daily summaries and the amounts of departments.

#include "reports/ReportCriteria.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/HeadOffice.h"
#include "db/Recordset.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/Numbers.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace rzt::reports {

namespace {

// Every statement in this file runs through here on the head office connection, and the text is
// first stored in the global gSQL, so that global holds the statement being run.
db::Recordset execute(const QString &sql)
{
    GlobalSettings &g = globals();
    g.gSQL = sql;
    return headOfficeConnection(g).execute(g.gSQL);
}

double number(const db::Recordset &rs, const QString &field)
{
    return leadingNumber(rs.text(field));
}

// The most statements of single departments joined into one, far below
// the terms a compound statement may have (500 in SQLite).
constexpr qsizetype kJoinedStatements = 100;

// Runs the statements of positions 0 to count - 1 joined by "union all",
// a chunk of them at a time, and calls take with the position each row
// names in its first field, while rs stands on that row.
void runJoined(db::Recordset &rs, qsizetype count,
               const std::function<QString(qsizetype)> &statementOf,
               const std::function<void(size_t)> &take)
{
    // For example, 250 departments run as three statements, covering positions 0–99, 100–199 and
    // 200–249.
    for (qsizetype first = 0; first < count; first += kJoinedStatements) {
        const qsizetype end = std::min(first + kJoinedStatements, count);
        QStringList statements;
        for (qsizetype position = first; position < end; ++position)
            statements << statementOf(position);
        // The result is assigned into the caller's rs, so the caller's cleanup can close it if a
        // later step throws.
        rs = execute(statements.join(QStringLiteral(" union all ")));
        for (; !rs.eof(); rs.moveNext()) {
            const qsizetype position = rs.text(0).toLongLong();
            // A row naming a position outside the current chunk is ignored, so take never gets an
            // index beyond count.
            if (position >= first && position < end)
                take(static_cast<size_t>(position));
        }
        // Each chunk's result is closed before the next statement runs on the same connection.
        rs.close();
    }
}

} // namespace

bool ReportCriteria::CalcDay_U_Total(const QString &pvStoreID, const QString &pvDateB,
                                     const QString &pvDateE, double &pvOrderAmt, double &pvDiscount,
                                     double &pvSalesAmt, double &pvCustTotal,
                                     double &pvCustAvgAmt) const
{
    // All outputs are zeroed first, so a failed or empty query leaves zeros behind.
    pvOrderAmt = 0;
    pvDiscount = 0;
    pvSalesAmt = 0;
    pvCustTotal = 0;
    pvCustAvgAmt = 0;
    db::Recordset rs;
    return trap(
        QStringLiteral("fmQM0306_CalcDay_U_Total"), ShowErrMsg,
        [&] {
            rs = execute(
                QStringLiteral("Select sum(orderamt) as sumOrderAmt ,sum(service) as sumService, ")
                + QStringLiteral(" sum(Discount) as sumDiscount , sum(CustTotal) as SumCustTotal ,")
                + QStringLiteral(" sum(DOAmt) as sumDOAmt , sum(itemfreeamt) as sumItemFree from "
                                 "Dsales ")
                + QStringLiteral(" Where storeid = ") + QuotStr(pvStoreID)
                + QStringLiteral("   and opdate >= ") + QuotDate(pvDateB)
                + QStringLiteral("   and opdate <= ") + QuotDate(pvDateE));
            double service = 0;
            double discount = 0;
            double priceReductions = 0;
            double complimentary = 0;
            // Without a row, every sum stays 0.
            if (!rs.eof()) {
                pvOrderAmt = number(rs, QStringLiteral("sumOrderAmt"));
                pvCustTotal = number(rs, QStringLiteral("SumCustTotal"));
                service = number(rs, QStringLiteral("sumService"));
                discount = number(rs, QStringLiteral("sumDiscount"));
                priceReductions = number(rs, QStringLiteral("sumDOAmt"));
                complimentary = number(rs, QStringLiteral("sumItemFree"));
            }
            // When chkFreeAmt2 is "Y", complimentary amounts count as ordered amounts, which also
            // raises the sales figure below.
            if (chkFreeAmt2 == QLatin1String("Y"))
                pvOrderAmt += complimentary;
            // With orderamt 1000, service 100, Discount 50 and DOAmt 30, sales come to 1000 + 100
            // − 50 − 30 = 1020, and the reported discount is 50 + 30 = 80.
            pvSalesAmt = pvOrderAmt + service - discount - priceReductions;
            pvDiscount = discount + priceReductions;
            // The average per customer rounds halves up: 1020 over 8 customers is 127.5, and
            // floor(128.0) gives 128. With no customers it gives 0 instead of dividing by zero.
            pvCustAvgAmt = pvCustTotal == 0 ? 0 : std::floor(pvSalesAmt / pvCustTotal + 0.5);
        },
        [&] { rs.close(); });
}

double ReportCriteria::CalcDayKPType(const QString &pvStoreID, const QString &pvDateB,
                                     const QString &pvDateE, const QString &pvKPType,
                                     double *pvItemCount) const
{
    double amount = 0;
    db::Recordset rs;
    const bool completed = trap(
        QStringLiteral("fmQM0306_CalcDayKPType"), ShowErrMsg,
        [&] {
            // Rows with a negative price are left out of both the amount and the quantity.
            rs = execute(QStringLiteral("Select Sum(i.Amt) as SumAmt, Sum(i.Qty) as SumQty ")
                         + QStringLiteral(" From ORDERSUM i ")
                         + QStringLiteral(" Where i.KPType = ") + QuotStr(pvKPType)
                         + QStringLiteral("   AND i.OPDate >= ") + QuotDate(pvDateB)
                         + QStringLiteral("   AND i.OPDate <= ") + QuotDate(pvDateE)
                         + QStringLiteral("   AND i.storeid = ") + QuotStr(pvStoreID)
                         + QStringLiteral("   AND i.Price >= 0 "));
            double quantity = 0;
            if (!rs.eof()) {
                amount = number(rs, QStringLiteral("SumAmt"));
                quantity = number(rs, QStringLiteral("SumQty"));
            }
            // The first result is closed before the second statement runs on the same connection.
            rs.close();

            rs = execute(QStringLiteral("Select sum(ItemFreeAmt) as sumItemFreeAmt from kptypesum ")
                         + QStringLiteral(" Where KPType = ") + QuotStr(pvKPType)
                         + QStringLiteral("   AND OPDate >= ") + QuotDate(pvDateB)
                         + QStringLiteral("   AND OPDate <= ") + QuotDate(pvDateE)
                         + QStringLiteral("   AND storeid = ") + QuotStr(pvStoreID));
            const double complimentary
                = rs.eof() ? 0 : number(rs, QStringLiteral("sumItemFreeAmt"));
            // Complimentary amounts join the amount only, never the item count.
            if (chkFreeAmt2 == QLatin1String("Y"))
                amount += complimentary;
            // The count is written only when a pointer is given and both statements have
            // completed.
            if (pvItemCount)
                *pvItemCount = quantity;
        },
        [&] { rs.close(); });
    // On failure 0 is returned, even if the first statement had already set amount.
    return completed ? amount : 0;
}

ReportCriteria::DepartmentFigures
ReportCriteria::departmentFigures(const QString &pvStoreID, const QString &pvDateB,
                                  const QString &pvDateE, const QStringList &pvKPTypes) const
{
    const auto count = static_cast<size_t>(pvKPTypes.size());
    // Both vectors start at zero in list order; a department whose row never arrives keeps 0.
    DepartmentFigures figures {std::vector<double>(count), std::vector<double>(count)};

    // The statements of single departments as CalcDayKPType runs them, each
    // under its position in the list. Every figure is still computed by its
    // own statement, so the database matches the same rows and reads them in
    // the same order (floating-point sums come out to the same bits).
    const QString store = QuotStr(pvStoreID);
    // Store and dates are quoted once and shared by every statement of both passes.
    const QString dateB = QuotDate(pvDateB);
    const QString dateE = QuotDate(pvDateE);
    const auto items = [&](qsizetype position) {
        // The position is selected as DeptPos, which runJoined reads from column 0 to match each
        // row back to its index in pvKPTypes.
        return QStringLiteral("Select ") + QString::number(position)
            + QStringLiteral(" as DeptPos , Sum(i.Amt) as SumAmt, Sum(i.Qty) as SumQty ")
            + QStringLiteral(" From ORDERSUM i ") + QStringLiteral(" Where i.KPType = ")
            + QuotStr(pvKPTypes[position]) + QStringLiteral("   AND i.OPDate >= ") + dateB
            + QStringLiteral("   AND i.OPDate <= ") + dateE + QStringLiteral("   AND i.storeid = ")
            + store + QStringLiteral("   AND i.Price >= 0 ");
    };
    const auto complimentary = [&](qsizetype position) {
        return QStringLiteral("Select ") + QString::number(position)
            + QStringLiteral(" as DeptPos , sum(ItemFreeAmt) as sumItemFreeAmt from kptypesum ")
            + QStringLiteral(" Where KPType = ") + QuotStr(pvKPTypes[position])
            + QStringLiteral("   AND OPDate >= ") + dateB + QStringLiteral("   AND OPDate <= ")
            + dateE + QStringLiteral("   AND storeid = ") + store;
    };

    db::Recordset rs;
    trap(
        QStringLiteral("fmQM0306_CalcDayKPType"), ShowErrMsg,
        [&] {
            // Results fill local vectors and replace figures only after both passes succeed, so a
            // failure midway returns all zeros rather than half-filled figures.
            std::vector<double> amounts(count);
            std::vector<double> quantities(count);
            std::vector<double> free(count);
            runJoined(rs, pvKPTypes.size(), items, [&](size_t position) {
                // Column 1 is SumAmt and column 2 is SumQty, by their place in the select list.
                amounts[position] = leadingNumber(rs.text(1));
                quantities[position] = leadingNumber(rs.text(2));
            });
            // The second pass reads the complimentary amount from kptypesum, which sits in column
            // 1.
            runJoined(rs, pvKPTypes.size(), complimentary,
                      [&](size_t position) { free[position] = leadingNumber(rs.text(1)); });
            if (chkFreeAmt2 == QLatin1String("Y")) {
                for (size_t i = 0; i < count; ++i)
                    amounts[i] += free[i];
            }
            figures.amounts = std::move(amounts);
            figures.quantities = std::move(quantities);
        },
        [&] { rs.close(); });
    return figures;
}

} // namespace rzt::reports
