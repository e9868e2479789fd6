#pragma once

#include <QSqlDatabase>
#include <QString>

namespace rzt::tools {

// A store of the chain whose own database is not there: it has just opened
// and its server is not set up yet. It sells nothing, and the reports that
// read the stores' databases find it unreachable.
struct MissingStoreDatabase
{
    static QString storeId(int storeCount); // the store after the last: "S13"
    static const QString companyNumber; // names the database that is missing

    // Adds the store to table Store of the head office.
    static void write(const QSqlDatabase &headOffice, int storeCount);
};

} // namespace rzt::tools
