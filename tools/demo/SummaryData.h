#pragma once

#include <QSqlDatabase>

namespace rzt::tools {

// What the summary reports read beyond the chain's sales: the item classes
// (code type "Itemcode") and the daily order amount by class in DSales,
// summed from the order items already written. Throws Failure when the
// database rejects a statement.
void writeSummaryData(const QSqlDatabase &headOffice);

} // namespace rzt::tools
