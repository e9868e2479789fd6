/*
 * Generates demo data for a chain of stores: code tables, members, and each store's own invoices
 * and order lines, with the head office's daily, shift, item, department, production,
 * customer-order and invoice tables. The constructor lays out the stores from DemoSize. write()
 * fills the code and member tables first, because the card lists made there are used when checks
 * are built. It then goes store by store and day by day, and check by check within each day,
 * adding check totals into day and shift sums. Every random choice goes through between() and
 * percent(), which draw from m_random seeded with size.seed.
 */
#include "demo/DemoData.h"
#include "demo/SummaryData.h"

#include "demo/TableWriter.h"

#include "shell/Failure.h"

#include <QSqlError>
#include <QStringList>

#include <algorithm>
#include <array>
#include <map>

namespace rzt::tools {

namespace {

// One product of the demo catalogue. weight is its share in pickItem, so an item of weight 0 is
// never drawn there and is only used when chosen by index.
struct Item
{
    const char *code;
    const char *name; // UTF-8
    const char *kpType; // "" for items outside every department
    int price;
    int weight; // how often it is sold
};

// Departments "10".."50"; 退瓶 has a negative price, 外帶袋 no department.
const std::array<Item, 14> kItems = {{
    {"B01", "菠蘿麵包", "10", 35, 12},
    {"B02", "紅豆麵包", "10", 30, 10},
    {"B03", "全麥吐司", "10", 65, 8},
    {"C01", "草莓蛋糕", "20", 450, 2},
    {"C02", "巧克力蛋糕切片", "20", 90, 6},
    {"C03", "重乳酪蛋糕", "20", 380, 2},
    {"D01", "美式咖啡", "30", 60, 10},
    {"D02", "鮮奶茶", "30", 55, 8},
    {"M01", "雞腿飯", "40", 120, 6},
    {"M02", "紅燒牛肉麵", "40", 150, 5},
    {"M03", "商業午餐", "40", 180, 4},
    {"G01", "中秋禮盒", "50", 680, 1},
    {"Z01", "外帶袋", "", 2, 3},
    {"X01", "退瓶", "30", -5, 0},
}};
// Index of X01 in kItems; it must follow that entry if the array is reordered.
constexpr std::size_t kReturnItem = 13;

// Stores beyond these twelve get a generated name made from their number.
const std::array<const char *, 12> kStoreNames = {
    "信義旗艦店", "中山店", "板橋店",     "桃園店",     "新竹店", "台中公益店",
    "彰化店",     "嘉義店", "台南中西店", "高雄巨蛋店", "屏東店", "宜蘭店",
};

const std::array<const char *, 12> kSurnames
    = {"陳", "林", "黃", "張", "李", "王", "吳", "劉", "蔡", "楊", "許", "鄭"};
const std::array<const char *, 16> kGivenNames = {
    "志明", "春嬌", "淑芬", "家豪", "怡君", "冠宇", "雅婷", "俊傑",
    "美玲", "建宏", "佩珊", "宗翰", "欣怡", "承恩", "靜宜", "柏翰",
};

// Discount reasons: one with an apostrophe, one empty, one stored with a
// leading blank, and the NULL reason (an invalid QString).
const std::array<const char *, 6> kReasons = {
    "會員九折", "員工折扣", "生日優惠", "Mother's Day 特惠", "", " 週年慶",
};

const std::array<const char *, 4> kClerks = {"A001", "B0023", "CASHIER01", "C15"};

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString dateValue(QDate date)
{
    return date.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 00:00:00");
}

// Example: minuteOfDay 545 and second 7 give "09:05:07".
QString timeText(int minuteOfDay, int second)
{
    return QStringLiteral("%1:%2:%3")
        .arg(minuteOfDay / 60, 2, 10, QLatin1Char('0'))
        .arg(minuteOfDay % 60, 2, 10, QLatin1Char('0'))
        .arg(second, 2, 10, QLatin1Char('0'));
}

// Amounts go to the tables as qlonglong variants, including negative ones such as returned
// bottles.
QVariant money(qint64 amount)
{
    return QVariant::fromValue<qlonglong>(amount);
}

// Sums kept while a day of one store is made.
struct Totals
{
    qint64 orderAmt = 0, service = 0, itemFree = 0, payAmt3 = 0, tax = 0, doAmt = 0, discount = 0,
           salesNet = 0, checkAmt = 0, cust = 0;

    void add(const Totals &o)
    {
        orderAmt += o.orderAmt;
        service += o.service;
        itemFree += o.itemFree;
        payAmt3 += o.payAmt3;
        tax += o.tax;
        doAmt += o.doAmt;
        discount += o.discount;
        salesNet += o.salesNet;
        checkAmt += o.checkAmt;
        cust += o.cust;
    }
};

// free holds the value given on the house; it is kept apart from qty and amt, which count only
// items sold.
struct ItemTotals
{
    qint64 qty = 0, amt = 0, free = 0;
};

} // namespace

DemoData::DemoData(const DemoSize &size)
    : m_size(size)
    , m_random(size.seed)
{
    // At least one store is made, even when size.stores is zero or negative.
    const int count = std::max(1, size.stores);
    for (int i = 0; i < count; ++i) {
        DemoStore store;
        store.index = i;
        store.id = QStringLiteral("S%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        store.name = i < int(kStoreNames.size()) ? text(kStoreNames[std::size_t(i)])
                                                 : QStringLiteral("第%1分店").arg(i + 1);
        // The last of four or more stores is closed: zone "XXX", and it sold
        // only during the first half of the period.
        const bool closed = count >= 4 && i == count - 1;
        store.zone = closed ? QStringLiteral("XXX") : QStringLiteral("0%1").arg(i % 3 + 1);
        // List order runs against the store ids, with ties broken by id.
        store.listNo = (count - i) / 4 + 1;
        // S01 gets 8989, S02 8978, and so on down by 11.
        store.compNo = QString::number(9000 - 11 * (i + 1));
        // Every third store (index 2, 5, ...) is a restaurant: only these sell meals, charge
        // service and have no production report.
        store.restaurant = i % 3 == 2;
        // Only the second store stays open until 23:50, so it is the only one whose checks can
        // fall in shift "4".
        store.lateNight = count >= 2 && i == 1;
        // A closed store is open for half the period, and for at least one day.
        store.openDays = closed ? std::max(1, size.days / 2) : size.days;
        m_stores.push_back(store);
    }
}

int DemoData::between(int low, int high)
{
    // Both bounds are included, and high must not be below low. For example, between(0, 99) has
    // 100 outcomes.
    return low + int(m_random() % std::uint64_t(high - low + 1));
}

bool DemoData::percent(int chance)
{
    // percent(5) is true for draws 0 to 4, five times in a hundred.
    return between(0, 99) < chance;
}

void DemoData::writeCodes(const QSqlDatabase &db)
{
    TableWriter params(
        db, QStringLiteral("xxPARAM"),
        {QStringLiteral("ParamID"), QStringLiteral("ParamValue"), QStringLiteral("Dscp")});
    params.add({QStringLiteral("ProdAPP"), QStringLiteral("Y"), text("使用生產管理")});
    params.add({QStringLiteral("CustApp"), QStringLiteral("SP"), text("客戶別應用")});
    params.add({QStringLiteral("LogoFile"), QStringLiteral(""), text("報表標誌圖檔")});
    params.finish();

    TableWriter codes(db, QStringLiteral("xxCODE"),
                      {QStringLiteral("CodeType"), QStringLiteral("Code"), QStringLiteral("Dscp"),
                       QStringLiteral("Remark")});
    const auto code
        = [&](const char *type, const char *c, const char *dscp, const QVariant &remark) {
              codes.add({QString::fromLatin1(type), QString::fromLatin1(c), text(dscp), remark});
          };
    // Departments: ordered by remark (descending), then by code; 禮盒 has no remark.
    code("KPTYPE", "10", "麵包", QStringLiteral("3"));
    code("KPTYPE", "20", "蛋糕", QStringLiteral("2"));
    code("KPTYPE", "30", "飲料", QStringLiteral("1"));
    code("KPTYPE", "40", "餐點", QStringLiteral("4"));
    // A null QString variant, so this remark is written as NULL rather than as an empty text.
    code("KPTYPE", "50", "禮盒", QVariant(QMetaType::fromType<QString>()));
    // Delivery methods; "9" has no code, so its code is printed.
    code("ShipTerm", "1", "自取", QStringLiteral(""));
    code("ShipTerm", "2", "外送", QStringLiteral(""));
    code("ShipTerm", "3", "宅配", QStringLiteral(""));
    code("ShipTerm", "4", "郵寄", QStringLiteral(""));
    // Payment types; "8" has no code.
    code("PayType", "1", "現金", QStringLiteral(""));
    code("PayType", "2", "信用卡", QStringLiteral(""));
    code("PayType", "3", "禮券", QStringLiteral(""));
    code("PayType", "4", "匯款", QStringLiteral(""));
    code("Zone", "01", "北區", QStringLiteral(""));
    code("Zone", "02", "中區", QStringLiteral(""));
    code("Zone", "03", "南區", QStringLiteral(""));
    // Matches the zone that the constructor gives to a closed store.
    code("Zone", "XXX", "已結束營業", QStringLiteral(""));
    codes.finish();

    TableWriter shifts(db, QStringLiteral("shift"),
                       {QStringLiteral("ShiftID"), QStringLiteral("ShiftName")});
    shifts.add({QStringLiteral("1"), text("早班")});
    shifts.add({QStringLiteral("2"), text("午班")});
    shifts.add({QStringLiteral("3"), text("晚班")});
    shifts.finish();

    TableWriter stores(db, QStringLiteral("Store"),
                       {QStringLiteral("StoreID"), QStringLiteral("StoreName"),
                        QStringLiteral("ZoneNo"), QStringLiteral("ListNo"),
                        QStringLiteral("CompNo")});
    for (const DemoStore &store : m_stores)
        stores.add({store.id, store.name, store.zone, store.listNo, store.compNo});
    stores.finish();
}

void DemoData::writeMembers(const QSqlDatabase &db)
{
    TableWriter cust(db, QStringLiteral("cust"),
                     {QStringLiteral("CustNo"), QStringLiteral("CustName"), QStringLiteral("Tel1"),
                      QStringLiteral("Tel2"), QStringLiteral("Mobile"), QStringLiteral("FmComID")});
    // The card lists are indexed by store.index and rebuilt on each call.
    m_activeCards.assign(m_stores.size(), {});
    m_otherCards.assign(m_stores.size(), {});
    int serial = 0;
    for (const DemoStore &store : m_stores) {
        // Each store gets 24 members. serial runs across all stores, so every card number is
        // unique.
        for (int m = 0; m < 24; ++m) {
            ++serial;
            // Three in four are Q cards, of which two in three are used on
            // checks and the rest stay dormant.
            const bool qCard = m % 4 != 3;
            const QString number = (qCard ? QStringLiteral("90817263") : QStringLiteral("55660000"))
                + QString::number(10000000 + serial);
            const QString name = text(kSurnames[std::size_t(between(0, int(kSurnames.size()) - 1))])
                + text(kGivenNames[std::size_t(between(0, int(kGivenNames.size()) - 1))]);
            const QString tel1
                = QStringLiteral("0%1-%2").arg(between(2, 8)).arg(between(2000000, 8999999));
            const QString tel2 = percent(20)
                ? QStringLiteral("02-%1").arg(between(2000000, 8999999))
                : QStringLiteral("");
            const QString mobile = percent(70)
                ? QStringLiteral("09%1").arg(between(10000000, 99999999))
                : QStringLiteral("");
            cust.add({number, name, tel1, tel2, mobile, store.id});
            // Of m = 0 to 23, eighteen are Q cards. The six with m divisible by 3 (0, 6, 9, 12,
            // 18, 21) stay dormant in no list, twelve become active, and the six other cards go to
            // m_otherCards.
            if (!qCard || m % 3 != 0)
                (qCard ? m_activeCards : m_otherCards)[std::size_t(store.index)].push_back(number);
        }
    }
    cust.finish();
}

void DemoData::write(const QSqlDatabase &headOffice, StoreDatabases &storeDatabases)
{
    writeCodes(headOffice);
    writeMembers(headOffice);

    const auto columns
        = [](const char *list) { return QString::fromLatin1(list).split(QLatin1Char(',')); };
    TableWriter dsales(
        headOffice, QStringLiteral("DSales"),
        columns("StoreID,OPDate,OrderAmt,Service,ItemFreeAmt,PayAmt3,Tax,DOAmt,Discount,"
                "SalesNet,PrePayAmt,DeductAmt,NIAmt,CashOut,CheckAmt,CustTotal"));
    TableWriter ocheck(headOffice, QStringLiteral("OCHECK"),
                       columns("StoreID,OPDate,CheckNo,ShiftID,POSID,CheckTime,OrderAmt,Service,"
                               "ItemFreeAmt,DOAmt,Discount,CheckAmt,CustTotal,VIPNo,Remark"));
    TableWriter ordersum(headOffice, QStringLiteral("ORDERSUM"),
                         columns("StoreID,OPDate,ItemCode,ItemName,KPType,Price,Qty,Amt"));
    TableWriter kptypesum(headOffice, QStringLiteral("kptypesum"),
                          columns("StoreID,OPDate,KPType,Qty,Amt,ItemFreeAmt"));
    TableWriter possum(headOffice, QStringLiteral("possum"),
                       columns("StoreID,OPDate,ShiftID,OrderAmt,SalesNet,CheckAmt,CustTotal"));
    TableWriter prodrpt(headOffice, QStringLiteral("prodrpt"),
                        columns("StoreID,ProdDate,ItemCode,Price,ProdQty,AdjustQty,ODQty"));
    TableWriter poh(headOffice, QStringLiteral("po_h"),
                    columns("PONo,StoreID,OrderDate,ShipDate,ShipTerm,PayType,Amt"));
    const QStringList invoiceColumns
        = columns("InvNo,InvDate,FileDate,OPDate,StoreID,POSID,InvAmt,BNo,Remark,UserID,DelMark");
    TableWriter hqInvoice(headOffice, QStringLiteral("INVOICE"), invoiceColumns);

    // The weights add up to 77.
    int itemWeightTotal = 0;
    for (const Item &item : kItems)
        itemWeightTotal += item.weight;
    // Draws 1 to 77 and subtracts weights in array order: 1 to 12 gives B01, 13 to 22 gives B02,
    // and so on. The final return is only reached if the weights change.
    const auto pickItem = [&] {
        int n = between(1, itemWeightTotal);
        for (std::size_t i = 0; i < kItems.size(); ++i) {
            n -= kItems[i].weight;
            if (n <= 0)
                return i;
        }
        return std::size_t(0);
    };
    // Gives "C/4", three digits, then three zero-padded groups of four digits.
    const auto cardRemark = [&] {
        QString card = QStringLiteral("C/4%1").arg(between(100, 999));
        for (int i = 0; i < 3; ++i)
            card += QStringLiteral("%1").arg(between(0, 9999), 4, 10, QLatin1Char('0'));
        return card;
    };
    // About 68 % cash, 25 % card with a number, 3 % card without one, and 4 % the remaining kind.
    const auto paymentRemark = [&] {
        const int p = between(0, 99);
        if (p < 68)
            return text("現金");
        if (p < 93)
            return cardRemark();
        if (p < 96)
            return QStringLiteral("C/12"); // a card payment without its number
        return text("悠遊卡");
    };

    for (const DemoStore &store : m_stores) {
        // Everything that uses the store's database lives in this block, so
        // that the database can be closed after it.
        {
            // Store rows go in within one transaction, which is committed only after both store
            // writers are finished.
            QSqlDatabase storeDb = storeDatabases.open(store);
            if (!storeDb.transaction())
                throw Failure(FailureCode::Internal, storeDb.lastError().text());
            TableWriter invoice(storeDb, QStringLiteral("INVOICE"), invoiceColumns);
            TableWriter orderi(
                storeDb, QStringLiteral("OrderI"),
                columns("OPDate,RefCheckNo,SeqNo,OrderTime,ItemCode,ItemName,KPType,Price,"
                        "Qty,Amt,Remark"));
            const std::size_t s = std::size_t(store.index);
            // Base counts cycle through 12 to 25 by store index: 12, 19, 12, 19, 26 % 14 + 12 =
            // 24, ...
            const int baseChecks = 12 + (store.index * 7) % 14;
            std::map<QDate, qint64> depositsDue; // deposits of customer orders, by ship date
            int invoiceSerial = 0;
            int orderSerial = 0;
            int ticketSerial = 0;

            for (int d = 0; d < store.openDays; ++d) {
                const QDate day = m_size.start.addDays(d);
                const QString opDate = dateValue(day);
                const bool weekend = day.dayOfWeek() >= 6;
                // Weekends get 30 % more. Store index 1 has 19 * 13 / 10 = 24 checks, plus or
                // minus 3, on a weekend day.
                const int checks = baseChecks * (weekend ? 13 : 10) / 10 + between(-3, 3);
                const int lastMinute = store.lateNight ? 23 * 60 + 50 : 21 * 60 + 30;
                std::vector<int> minutes;
                for (int c = 0; c < checks; ++c)
                    minutes.push_back(between(7 * 60, lastMinute));
                // The times are sorted so that check numbers rise with the time of day.
                std::sort(minutes.begin(), minutes.end());

                Totals day_;
                std::map<QString, Totals> byShift;
                std::map<std::size_t, ItemTotals> byItem;
                // The invoice prefix: its first letter moves with each two-month period of the
                // year, and its second letter comes from the store index.
                const QString bimonth
                    = QStringLiteral("%1%2")
                          .arg(QChar(u'A' + (day.year() * 6 + (day.month() - 1) / 2) % 26))
                          .arg(QChar(u'A' + store.index % 26));

                for (int c = 0; c < checks; ++c) {
                    const int minute = minutes[std::size_t(c)];
                    const QString checkNo
                        = QStringLiteral("%1").arg(c + 1, 4, 10, QLatin1Char('0'));
                    const QString time = timeText(minute, between(0, 59));
                    // Before 13:00 is shift "1", before 18:00 "2", before 23:00 "3", and later
                    // "4".
                    const QString shiftId = minute >= 23 * 60 ? QStringLiteral("4")
                        : minute < 13 * 60                    ? QStringLiteral("1")
                        : minute < 18 * 60                    ? QStringLiteral("2")
                                                              : QStringLiteral("3");
                    Totals check;
                    // Order items: at least one sold item, sometimes one on the
                    // house, sometimes a returned bottle.
                    const int lines = between(1, 4);
                    int seq = 0;
                    for (int l = 0; l < lines + 1; ++l) {
                        std::size_t i = pickItem();
                        bool free = false;
                        if (l == lines) {
                            if (percent(4))
                                i = kReturnItem;
                            else if (percent(3) && *kItems[i].kpType)
                                free = true; // on the house, booked with its department
                            else
                                break;
                        } else if (store.restaurant ? false : kItems[i].code[0] == 'M') {
                            i = 0; // bakeries sell no meals
                        }
                        const Item &item = kItems[i];
                        // A return is always a single bottle, so its amount is -5.
                        const int qty = i == kReturnItem ? 1 : between(1, 3);
                        const qint64 amount = qint64(item.price) * qty;
                        ItemTotals &totals = byItem[i];
                        if (free) {
                            check.itemFree += amount;
                            totals.free += amount;
                        } else {
                            check.orderAmt += amount;
                            totals.qty += qty;
                            totals.amt += amount;
                        }
                        orderi.add({opDate, checkNo, ++seq, time, text(item.code), text(item.name),
                                    text(item.kpType), item.price, qty, money(free ? 0 : amount),
                                    free ? text("招待") : QStringLiteral("")});
                    }
                    // A ticket line with amount 0. It goes into no check, day or item sum.
                    if (percent(1)) {
                        // A ticket redeemed while the register was offline.
                        orderi.add({opDate, checkNo, ++seq, time, text("離線核銷"), text("MVP票券"),
                                    QStringLiteral(""), between(0, 1) ? 85 : 120, 1, money(0),
                                    QStringLiteral("MVP%1").arg(20000000 + store.index * 100000
                                                                + ++ticketSerial)});
                    }

                    // 10 % of the order, rounded half up: 245 gives 250 / 10 = 25.
                    check.service = store.restaurant ? (check.orderAmt + 5) / 10 : 0;
                    if (check.orderAmt > 100 && percent(5))
                        check.doAmt = between(1, 2) * 10;
                    QVariant reason = QStringLiteral("");
                    if (check.orderAmt > 50 && percent(10)) {
                        // 10 % or 20 % of the order, rounded down: 235 * 2 / 10 = 47.
                        check.discount = check.orderAmt * between(1, 2) / 10;
                        // r runs from 0 to 6; the value 6 stands for the NULL reason, so all seven
                        // outcomes are equally likely.
                        const int r = between(0, int(kReasons.size()));
                        reason = r == int(kReasons.size())
                            ? QVariant(QMetaType::fromType<QString>())
                            : QVariant(text(kReasons[std::size_t(r)]));
                    }
                    check.checkAmt = check.orderAmt + check.service - check.doAmt - check.discount;
                    check.salesNet = check.checkAmt;
                    // The 5 % tax held in the amount, rounded half up.
                    check.tax = (check.checkAmt * 10 + 105) / 210;
                    check.cust = between(1, 4);
                    if (percent(3))
                        check.payAmt3 = std::min<qint64>(100, check.checkAmt);

                    QString vipNo = QStringLiteral("");
                    const auto &active = m_activeCards[s];
                    // 8 % of checks carry a card when the store has active members. One in ten of
                    // those draws a store at random (possibly the same one), and 15 % use that
                    // store's non-Q cards when it has any.
                    if (!active.empty() && percent(8)) {
                        // Mostly the store's own members; now and then one of
                        // another store, or a card that is not a Q card.
                        const std::size_t other
                            = percent(10) ? std::size_t(between(0, int(m_stores.size()) - 1)) : s;
                        const auto &cards = percent(15) && !m_otherCards[other].empty()
                            ? m_otherCards[other]
                            : m_activeCards[other];
                        if (!cards.empty())
                            vipNo = cards[std::size_t(between(0, int(cards.size()) - 1))];
                    }
                    ocheck.add({store.id, opDate, checkNo, shiftId,
                                QStringLiteral("0%1").arg(c % 2 + 1), time, money(check.orderAmt),
                                money(check.service), money(check.itemFree), money(check.doAmt),
                                money(check.discount), money(check.checkAmt), money(check.cust),
                                vipNo, reason});

                    const QString fileDate = day.toString(QStringLiteral("yyyy/MM/dd ")) + time;
                    const bool voided = percent(1);
                    // The invoice serial runs through all the days of the store and is never reset
                    // per day.
                    invoice.add(
                        {QStringLiteral("%1%2").arg(bimonth).arg(10000000 + ++invoiceSerial),
                         opDate, fileDate, opDate, store.id, QStringLiteral("0%1").arg(c % 2 + 1),
                         money(check.checkAmt),
                         percent(5) ? QString::number(between(10000000, 99999999))
                                    : QStringLiteral(""),
                         paymentRemark(),
                         text(kClerks[std::size_t(between(0, int(kClerks.size()) - 1))]),
                         voided ? QStringLiteral("Y") : QStringLiteral("N")});

                    day_.add(check);
                    byShift[shiftId].add(check);
                }

                // Customer orders for later delivery: half the amount is paid in
                // advance and deducted when the order is delivered.
                qint64 advance = 0;
                // Two orders 9 % of the time, one 21 %, none 70 %.
                const int orders = percent(30) ? (percent(30) ? 2 : 1) : 0;
                for (int o = 0; o < orders; ++o) {
                    const qint64 amount = qint64(between(45, 240)) * 10;
                    const QDate ship = day.addDays(between(0, 5));
                    const int t = between(0, 99);
                    const char *term = t < 40 ? "1"
                        : t < 65              ? "2"
                        : t < 85              ? "3"
                        : t < 95              ? "4"
                                              : "9";
                    const int p = between(0, 99);
                    const char *pay = p < 40 ? "1"
                        : p < 70             ? "2"
                        : p < 85             ? "3"
                        : p < 95             ? "4"
                                             : "8";
                    // Store id, then the day, then the serial modulo 1000. The serial runs across
                    // days, so the last three digits wrap after 999.
                    poh.add({QStringLiteral("%1%2%3")
                                 .arg(store.id, day.toString(QStringLiteral("yyyyMMdd")))
                                 .arg(++orderSerial % 1000, 3, 10, QLatin1Char('0')),
                             store.id, opDate, dateValue(ship), QString::fromLatin1(term),
                             QString::fromLatin1(pay), money(amount)});
                    // Half of each order is booked as received in advance on the order day, and
                    // the same half is due on the ship date. An order shipped the same day counts
                    // in both.
                    advance += amount / 2;
                    depositsDue[ship] += amount / 2;
                }
                // Deposits due today are taken out of the map; any whose ship date falls after the
                // store's last open day are never booked.
                const auto due = depositsDue.find(day);
                const qint64 prePay = due == depositsDue.end() ? 0 : due->second;
                if (due != depositsDue.end())
                    depositsDue.erase(due);
                const qint64 deduct = percent(10) ? between(1, 5) * 100 : 0;
                const qint64 cashOut = percent(20) ? between(1, 10) * 50 : 0;

                if (checks > 0) {
                    dsales.add({store.id, opDate, money(day_.orderAmt), money(day_.service),
                                money(day_.itemFree), money(day_.payAmt3), money(day_.tax),
                                money(day_.doAmt), money(day_.discount), money(day_.salesNet),
                                money(prePay), money(deduct), money(advance), money(cashOut),
                                money(day_.checkAmt), money(day_.cust)});
                }
                for (const auto &[shiftId, totals] : byShift)
                    possum.add({store.id, opDate, shiftId, money(totals.orderAmt),
                                money(totals.salesNet), money(totals.checkAmt),
                                money(totals.cust)});

                // Department sums include free amounts. Items with an empty department, such as
                // the bag, are left out.
                std::map<QString, ItemTotals> byDepartment;
                for (const auto &[i, totals] : byItem) {
                    const Item &item = kItems[i];
                    if (totals.qty != 0 || totals.amt != 0)
                        ordersum.add({store.id, opDate, text(item.code), text(item.name),
                                      text(item.kpType), item.price, money(totals.qty),
                                      money(totals.amt)});
                    if (*item.kpType) {
                        ItemTotals &department = byDepartment[text(item.kpType)];
                        department.qty += totals.qty;
                        department.amt += totals.amt;
                        department.free += totals.free;
                    }
                }
                for (const auto &[kpType, totals] : byDepartment)
                    kptypesum.add({store.id, opDate, kpType, money(totals.qty), money(totals.amt),
                                   money(totals.free)});

                // Bakery stores only, for B and C items. The quantities are drawn on their own and
                // do not follow sales.
                if (!store.restaurant) {
                    for (std::size_t i = 0; i < kItems.size(); ++i) {
                        const char group = kItems[i].code[0];
                        if (group != 'B' && group != 'C')
                            continue;
                        prodrpt.add({store.id, opDate, text(kItems[i].code), kItems[i].price,
                                     between(10, 40), between(-2, 1), between(0, 3)});
                    }
                }
            }
            invoice.finish();
            orderi.finish();
            if (!storeDb.commit())
                throw Failure(FailureCode::Internal, storeDb.lastError().text());
        }
        // The store's database is closed only after the block above has ended, so no query object
        // or database handle from it is still alive.
        storeDatabases.close(store);
    }

    // The head office's own invoices: gift boxes sold to companies.
    int hqSerial = 0;
    // The head-office invoices fall every 1 to 4 days over the whole period, closed stores
    // notwithstanding.
    for (int d = 0; d < m_size.days; d += between(1, 4)) {
        const QDate day = m_size.start.addDays(d);
        const qint64 amount = qint64(between(1, 30)) * 680;
        const QString time = timeText(between(9 * 60, 17 * 60), between(0, 59));
        hqInvoice.add({QStringLiteral("ZZ%1").arg(10000000 + ++hqSerial), dateValue(day),
                       day.toString(QStringLiteral("yyyy/MM/dd ")) + time, dateValue(day),
                       QStringLiteral("RZT"), QStringLiteral("01"), money(amount),
                       QString::number(between(10000000, 99999999)),
                       percent(50) ? text("匯款") : cardRemark(), QStringLiteral("HQSALES1"),
                       QStringLiteral("N")});
    }

    // The head-office writers stay open across all the stores and are finished only here, after
    // the head office's own invoices are added.
    for (TableWriter *writer :
         {&dsales, &ocheck, &ordersum, &kptypesum, &possum, &prodrpt, &poh, &hqInvoice})
        writer->finish();
    writeSummaryData(headOffice);
}

} // namespace rzt::tools
