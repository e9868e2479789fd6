/*
 * Builds the benchmark data set of report H in a folder and puts its settings store back between
 * runs. makeInvoiceSuite runs rzt-demo to make a SQLite suite and its settings store, and keeps
 * that store's bytes as handedOver. It then reads the stores from HQ.db, keeps the ones that have
 * a database file, and refills each of those with generated invoices through writeInvoices.
 * restoreHandOver rewrites the settings store from the kept bytes, so it must come after
 * makeInvoiceSuite and before each start of the program.
 */
#include "InvoiceSuite.h"

#include "Harness.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace rzt::bench {

namespace {

// The invoices of one store: 500 in March 2024 on three registers, a few
// card payments, buyer numbers and void marks.
void writeInvoices(const QString &path, int store)
{
    const QString name = QStringLiteral("bench-store");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            fail(db.lastError().text());
        QSqlQuery query(db);
        // Clears the demo's own rows so that each store ends with exactly kInvoicesPerStore
        // invoices.
        query.exec(QStringLiteral("delete from INVOICE"));
        // All inserts go into one transaction; without it SQLite would commit each row by itself.
        db.transaction();
        query.prepare(QStringLiteral(
            "insert into INVOICE (InvNo, InvDate, FileDate, OPDate, StoreID, POSID, InvAmt, BNo, "
            "Remark, UserID, DelMark) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QDate first(2024, 3, 1);
        for (int i = 0; i < kInvoicesPerStore; ++i) {
            // Spreads the rows over March 1 to 31: i = 40 gives 40 % 31 = 9 days after the first,
            // March 10.
            const QDate day = first.addDays(i % 31);
            const QString date = day.toString(QStringLiteral("yyyy/MM/dd"));
            // Gives amounts from 35 to 2434; store 1, i = 0 gives 35 + 131 = 166.
            const int amount = 35 + (store * 131 + i * 97) % 2400;
            // Stays unique across stores while i < 1000: store 2, i = 3 gives BA10002003.
            query.addBindValue(QStringLiteral("BA%1").arg(10000000 + store * 1000 + i));
            query.addBindValue(date + QStringLiteral(" 00:00:00"));
            // Hour 8 to 20 and a zero-padded minute: i = 61 gives 8 + 9 = 17 and minute 1, so
            // "17:01:00".
            query.addBindValue(
                date
                + QStringLiteral(" %1:%2:00").arg(8 + i % 13).arg(i % 60, 2, 10, QLatin1Char('0')));
            query.addBindValue(date + QStringLiteral(" 00:00:00"));
            query.addBindValue(QStringLiteral("S%1").arg(store));
            // Register codes 01, 02 and 03 in turn.
            query.addBindValue(QStringLiteral("0%1").arg(1 + i % 3));
            // Every seventh row gets a half amount.
            query.addBindValue(i % 7 == 0 ? amount + 0.5 : double(amount));
            query.addBindValue(i % 20 == 0 ? QStringLiteral("12345678") : QString(""));
            query.addBindValue(i % 4 == 0 ? QStringLiteral("C/4123456789012345")
                                          : QStringLiteral("現金"));
            query.addBindValue(i % 5 == 0 ? QStringLiteral("CASHIER01") : QStringLiteral("A001"));
            query.addBindValue(i % 50 == 0 ? QStringLiteral("Y") : QStringLiteral("N"));
            if (!query.exec())
                fail(query.lastError().text());
        }
        db.commit();
        db.close();
    }
    // Runs outside the block so that db and query are already destroyed; Qt warns if a connection
    // is removed while they are still in use.
    QSqlDatabase::removeDatabase(name);
}

} // namespace

InvoiceSuite makeInvoiceSuite(const QString &folder, int storeCount)
{
    InvoiceSuite set;
    set.suite = folder + QStringLiteral("/suite");
    set.settings = folder + QStringLiteral("/settings");
    QDir().mkpath(set.settings);
    set.settingsFile = set.settings + QStringLiteral("/settings.ini");
    set.runtime = folder + QStringLiteral("/run");
    QDir().mkpath(set.runtime);
    // The runtime folder is owner-only because Qt rejects an XDG_RUNTIME_DIR with wider
    // permissions.
    QFile::setPermissions(set.runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A demo suite of the stores (one day of sales each), whose store
    // databases then get 500 invoices each.
    progress(QStringLiteral("making %1 store databases of %2 invoices")
                 .arg(storeCount)
                 .arg(kInvoicesPerStore));
    runSide({QStringLiteral("rzt-demo"),
             {{QStringLiteral(RZT_DEMO_EXE),
               {set.suite, QStringLiteral("--stores"), QString::number(storeCount),
                QStringLiteral("--days"), QStringLiteral("1"), QStringLiteral("--start"),
                QStringLiteral("2024/03/01"), QStringLiteral("--provider"),
                QStringLiteral("sqlite"), QStringLiteral("--settings"), set.settingsFile},
               {},
               {},
               false}},
             {}});
    QFile handoff(set.settingsFile);
    if (!handoff.open(QIODevice::ReadOnly))
        fail(QStringLiteral("no settings store"));
    // Kept so that restoreHandOver can put back what each run of the program consumes.
    set.handedOver = handoff.readAll();
    handoff.close();

    // The stores and their files, as the program reaches them.
    {
        QSqlDatabase hq
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hq"));
        hq.setDatabaseName(set.suite + QStringLiteral("/DAT/HQ.db"));
        hq.open();
        // codes and files are filled together, so the same index names a store and its database.
        QSqlQuery stores(QStringLiteral("select StoreID, CompNo from Store order by StoreID"), hq);
        while (stores.next()) {
            const QString file
                = set.suite + QStringLiteral("/DAT/STORE_%1.db").arg(stores.value(1).toString());
            if (!QFile::exists(file))
                continue; // the newly opened store without a database
            set.codes << stores.value(0).toString();
            set.files << file;
        }
        hq.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hq"));
    // Fails the run unless every requested store got a database.
    if (set.codes.size() != storeCount)
        fail(QStringLiteral("%1 store databases instead of %2")
                 .arg(set.codes.size())
                 .arg(storeCount));
    for (int i = 0; i < set.files.size(); ++i)
        writeInvoices(set.files.at(i), i + 1);
    return set;
}

void restoreHandOver(const InvoiceSuite &suite)
{
    QFile store(suite.settingsFile);
    // Truncate makes the file hold exactly the kept bytes, even if a run left a longer file
    // behind.
    if (!store.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || store.write(suite.handedOver) != suite.handedOver.size())
        fail(QStringLiteral("cannot write the settings store"));
}

} // namespace rzt::bench
