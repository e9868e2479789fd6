#pragma once

#include "BatchSuite.h"

#include <QString>
#include <QStringList>

namespace rzt::test {

// The store databases of a demo suite made by BatchSuite: the head office's
// table Store is replaced by the given stores, and each store's own
// database is a SQLite file DAT/STORE_<company number>.db that the test
// writes, reached through the suite's id_apsys template.
class StoreFixture
{
public:
    explicit StoreFixture(BatchSuite &suite)
        : m_suite(suite)
    { }

    // Replaces table Store: each entry "storeid:compno".
    void setStores(const QStringList &stores) const;
    // The path of the database of a company number.
    QString databasePath(const QString &companyNumber) const;
    // Writes a store database anew: the store schema, then the statements.
    void writeDatabase(const QString &companyNumber, const QStringList &statements) const;
    // Gives the store databases a password of their own, scrambled in id_apsys.
    void setStorePassword(const QString &password) const;
    // Replaces the store connection template of id_apsys.
    void setStoreTemplate(const QString &connectionString) const;

    // The activity log LOG/rzt0301.LOG, decoded; "" when there is none.
    QString activityLog() const;

private:
    BatchSuite &m_suite;
};

} // namespace rzt::test
