/*
 * Adds to the head office's Store table one store whose id follows the generated stores and whose
 * company number has no store database, making it a store that the reports cannot reach.
 */
#include "demo/MissingStoreDatabase.h"

#include "demo/TableWriter.h"

namespace rzt::tools {

const QString MissingStoreDatabase::companyNumber = QStringLiteral("8000");

QString MissingStoreDatabase::storeId(int storeCount)
{
    // Zero-padded to two digits: a storeCount of 12 gives "S13", and one of 100 gives "S101".
    return QStringLiteral("S%1").arg(storeCount + 1, 2, 10, QLatin1Char('0'));
}

void MissingStoreDatabase::write(const QSqlDatabase &headOffice, int storeCount)
{
    TableWriter stores(headOffice, QStringLiteral("Store"),
                       {QStringLiteral("StoreID"), QStringLiteral("StoreName"),
                        QStringLiteral("ZoneNo"), QStringLiteral("ListNo"),
                        QStringLiteral("CompNo")});
    // Last in its zone's list.
    stores.add(
        {storeId(storeCount), QStringLiteral("新開幕店"), QStringLiteral("01"), 99, companyNumber});
    stores.finish();
}

} // namespace rzt::tools
