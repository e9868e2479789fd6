/*
 * Writes the item-class codes to xxCODE, then fills the department amounts of the existing DSales
 * rows with a single UPDATE that sums, per store and day, the ORDERSUM amounts by the first letter
 * of the item code.
 */
#include "demo/SummaryData.h"

#include "demo/TableWriter.h"

#include "shell/Failure.h"

#include <QSqlError>
#include <QSqlQuery>

#include <array>

namespace rzt::tools {

namespace {

// The item classes by the first letter of the item code.
struct ItemClass
{
    const char *code;
    const char *name;
    const char *itemPrefix;
};

// Each class pairs a department code, which names the DeptAmt column, with the first letter of its
// items' codes.
constexpr std::array<ItemClass, 4> kClasses {{
    {"01", "麵包類", "B"},
    {"02", "蛋糕類", "C"},
    {"03", "飲品類", "D"},
    {"04", "餐點類", "M"},
}};

void run(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw Failure(FailureCode::Internal, query.lastError().text() + QStringLiteral(": ") + sql);
}

} // namespace

void writeSummaryData(const QSqlDatabase &headOffice)
{
    TableWriter codes(headOffice, QStringLiteral("xxCODE"),
                      {QStringLiteral("CodeType"), QStringLiteral("Code"), QStringLiteral("Dscp"),
                       QStringLiteral("Remark")});
    for (const ItemClass &itemClass : kClasses)
        codes.add({QStringLiteral("Itemcode"), QString::fromLatin1(itemClass.code),
                   QString::fromUtf8(itemClass.name), QStringLiteral("")});
    codes.finish();

    // The shared start of a correlated subquery, ending in "and " so that each column can append
    // its own item-code test; coalesce turns a day with no matching items into 0.
    const QString sameDay
        = QStringLiteral("select coalesce(sum(o.Amt), 0) from ORDERSUM o where o.StoreID = "
                         "DSales.StoreID and o.OPDate = DSales.OPDate and ");
    QStringList assignments;
    QStringList prefixes;
    for (const ItemClass &itemClass : kClasses) {
        const QString prefix = QStringLiteral("'%1'").arg(QLatin1String(itemClass.itemPrefix));
        // For the first class this gives "DeptAmt01 = (select coalesce(sum(o.Amt), 0) ... and
        // substr(o.ItemCode, 1, 1) = 'B')".
        assignments << QStringLiteral("DeptAmt%1 = (%2substr(o.ItemCode, 1, 1) = %3)")
                           .arg(QLatin1String(itemClass.code), sameDay, prefix);
        prefixes << prefix;
    }
    // DeptAmt00 takes items whose code starts with any other letter; an item whose code is null
    // matches neither this test nor the four others.
    assignments << QStringLiteral("DeptAmt00 = (%1substr(o.ItemCode, 1, 1) not in (%2))")
                       .arg(sameDay, prefixes.join(u','));
    // Changes only DSales rows that already exist, so it must run after those rows and ORDERSUM
    // have been written.
    run(headOffice, QStringLiteral("update DSales set ") + assignments.join(QStringLiteral(", ")));
}

} // namespace rzt::tools
