#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <random>
#include <vector>

namespace rzt::tools {

// How much demo data to make, and from which seed.
struct DemoSize
{
    std::uint64_t seed = 1;
    int stores = 12;
    int days = 730;
    QDate start = QDate(2023, 1, 1);
};

// One store of the demo chain.
struct DemoStore
{
    int index = 0; // from 0
    QString id; // "S01"
    QString name;
    QString zone; // "01".."03", or "XXX" for the closed store
    int listNo = 0;
    QString compNo; // names the store's own database
    bool restaurant = false; // service charge, meals, no production
    bool lateNight = false; // also sells after 23:00, in shift "4"
    int openDays = 0; // the closed store stops selling half-way
};

// The store databases, opened one at a time while their sales are written.
class StoreDatabases
{
public:
    virtual ~StoreDatabases() = default;
    // An open database holding the store schema.
    virtual QSqlDatabase open(const DemoStore &store) = 0;
    virtual void close(const DemoStore &store) = 0;
};

// Makes the demo chain's data: parameters and codes, stores and zones,
// members, and day by day for every store its checks, order items, daily,
// department and shift summaries, production, customer orders, and in the
// store's own database its invoices and order items. The daily summaries are
// the sums of the checks and order items they summarise. The same size and
// seed always give the same rows in the same order.
class DemoData
{
public:
    explicit DemoData(const DemoSize &size);

    // Fills the head-office tables (all but id_apsys) and every store's
    // database. Throws Failure when a database rejects a row.
    void write(const QSqlDatabase &headOffice, StoreDatabases &storeDatabases);

private:
    int between(int low, int high); // both included
    bool percent(int chance);

    void writeCodes(const QSqlDatabase &db);
    void writeMembers(const QSqlDatabase &db);

    DemoSize m_size;
    std::mt19937_64 m_random;
    std::vector<DemoStore> m_stores;
    // Member cards per store: Q cards used on checks, and other members' cards.
    std::vector<std::vector<QString>> m_activeCards;
    std::vector<std::vector<QString>> m_otherCards;
};

} // namespace rzt::tools
