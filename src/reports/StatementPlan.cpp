/*
 * Picks the statement plan from RZT_STATEMENT_PLAN, read anew on each call; only "per-day" gives
 * PerDay, anything else gives Grouped.
 */
#include "reports/StatementPlan.h"

#include <QString>
#include <QtGlobal>

namespace rzt::reports {

StatementPlan statementPlan()
{
    const QString name = qEnvironmentVariable("RZT_STATEMENT_PLAN");
    if (name == QLatin1String("per-day"))
        return StatementPlan::PerDay;
    if (!name.isEmpty() && name != QLatin1String("grouped")) {
        // A function-local static keeps the warning to one per process, however many runs read the
        // plan.
        static bool told = false;
        if (!told) {
            told = true;
            qWarning("RZT_STATEMENT_PLAN=%s is neither \"grouped\" nor \"per-day\": "
                     "the grouped statements are used",
                     qUtf8Printable(name));
        }
    }
    return StatementPlan::Grouped;
}

} // namespace rzt::reports
