/*
 * Prepares the store side of a demo suite. It rewrites the head office's Store table and the
 * id_apsys row AP01 through the suite's own connection. It builds each store's SQLite file from
 * the store schema plus the given statements, and reads back the activity log.
 */
#include "StoreFixture.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Encrypt.h"
#include "db/Schema.h"
#include "shell/Codepage.h"

#include "TestSupport.h"

#include <QFile>

namespace rzt::test {

void StoreFixture::setStores(const QStringList &stores) const
{
    QStringList rows;
    int listNo = 0;
    for (const QString &store : stores) {
        const QStringList parts = store.split(u':');
        // StoreID also fills StoreName and ListNo counts from 1 in list order: "S01:02" then
        // "S02:03" give S01 with ListNo 1 and CompNo 02, then S02 with ListNo 2.
        rows << QStringLiteral("(%1, %2, '01', %3, %4)")
                    .arg(QuotStr(parts.at(0)), QuotStr(parts.at(0)))
                    .arg(++listNo)
                    .arg(QuotStr(parts.at(1)));
    }
    // The delete runs before the single multi-row insert, so only the given stores remain.
    m_suite.execute(
        {QStringLiteral("delete from Store"),
         QStringLiteral("insert into Store (StoreID, StoreName, ZoneNo, ListNo, CompNo) "
                        "values ")
             + rows.join(u',')});
}

QString StoreFixture::databasePath(const QString &companyNumber) const
{
    return m_suite.path(QStringLiteral("suite/DAT/STORE_%1.db").arg(companyNumber));
}

void StoreFixture::writeDatabase(const QString &companyNumber, const QStringList &statements) const
{
    const QString path = databasePath(companyNumber);
    // Removing any earlier file makes the schema script start from an empty database rather than
    // one from an earlier write.
    QFile::remove(path);
    db::Connection cnn(QStringLiteral("Provider=SQLite;Data Source=") + path);
    cnn.open();
    db::runScript(cnn, db::schemaScript(QStringLiteral("store"), db::Backend::Sqlite));
    for (const QString &statement : statements)
        cnn.execute(statement);
}

void StoreFixture::setStorePassword(const QString &password) const
{
    // Bound, not quoted: the scrambled form of a password may hold U+0000
    // (a character equal to the key's at its place), which ends a literal.
    m_suite.execute(QStringLiteral("update id_apsys set DBPWD = ? where APID = 'AP01'"),
                    Encrypt(password, kPasswordKey));
}

void StoreFixture::setStoreTemplate(const QString &connectionString) const
{
    m_suite.execute({QStringLiteral("update id_apsys set ADOCntStr = %1 where APID = 'AP01'")
                         .arg(QuotStr(connectionString))});
}

QString StoreFixture::activityLog() const
{
    const QString file = m_suite.path(QStringLiteral("suite/LOG/rzt0301.LOG"));
    // A missing log gives "" instead of failing.
    return QFile::exists(file) ? fromSystemCodepage(readAll(file)) : QString();
}

} // namespace rzt::test
