// The store figures of the main window that report D reads: totals of the
// daily summaries and the amount of one department.

#include "reports/ReportCriteria.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/HeadOffice.h"
#include "db/Recordset.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/Numbers.h"

#include <cmath>

namespace rzt::reports {

namespace {

db::Recordset execute(const QString &sql)
{
    GlobalSettings &g = globals();
    g.gSQL = sql;
    return headOfficeConnection().execute(g.gSQL);
}

double number(const db::Recordset &rs, const QString &field)
{
    return leadingNumber(rs.text(field));
}

} // namespace

bool ReportCriteria::CalcDay_U_Total(const QString &pvStoreID, const QString &pvDateB,
                                     const QString &pvDateE, double &pvOrderAmt, double &pvDiscount,
                                     double &pvSalesAmt, double &pvCustTotal,
                                     double &pvCustAvgAmt) const
{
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
            if (!rs.eof()) {
                pvOrderAmt = number(rs, QStringLiteral("sumOrderAmt"));
                pvCustTotal = number(rs, QStringLiteral("SumCustTotal"));
                service = number(rs, QStringLiteral("sumService"));
                discount = number(rs, QStringLiteral("sumDiscount"));
                priceReductions = number(rs, QStringLiteral("sumDOAmt"));
                complimentary = number(rs, QStringLiteral("sumItemFree"));
            }
            if (chkFreeAmt2 == QLatin1String("Y"))
                pvOrderAmt += complimentary;
            pvSalesAmt = pvOrderAmt + service - discount - priceReductions;
            pvDiscount = discount + priceReductions;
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
            rs.close();

            rs = execute(QStringLiteral("Select sum(ItemFreeAmt) as sumItemFreeAmt from kptypesum ")
                         + QStringLiteral(" Where KPType = ") + QuotStr(pvKPType)
                         + QStringLiteral("   AND OPDate >= ") + QuotDate(pvDateB)
                         + QStringLiteral("   AND OPDate <= ") + QuotDate(pvDateE)
                         + QStringLiteral("   AND storeid = ") + QuotStr(pvStoreID));
            const double complimentary
                = rs.eof() ? 0 : number(rs, QStringLiteral("sumItemFreeAmt"));
            if (chkFreeAmt2 == QLatin1String("Y"))
                amount += complimentary;
            if (pvItemCount)
                *pvItemCount = quantity;
        },
        [&] { rs.close(); });
    return completed ? amount : 0;
}

} // namespace rzt::reports
