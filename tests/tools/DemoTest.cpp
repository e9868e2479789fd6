// rzt-demo: a small suite folder is made once and examined; the program's
// own way in (settings store, layer connections) reaches its databases.

#include "ToolsTestSupport.h"

#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Encrypt.h"
#include "shell/SettingsStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// RZT_DEMO_EXE is a macro that gives the path of the demo tool this suite runs.
const QString kDemo = QStringLiteral(RZT_DEMO_EXE);

QStringList demoArguments(const QString &folder, const QString &seed = QStringLiteral("7"))
{
    // The options are fixed so that runs can be compared: five stores, 45 days from a fixed start
    // day, and a settings file inside the suite folder. Only the seed varies between calls.
    return {folder,
            QStringLiteral("--seed"),
            seed,
            QStringLiteral("--stores"),
            QStringLiteral("5"),
            QStringLiteral("--days"),
            QStringLiteral("45"),
            QStringLiteral("--start"),
            QStringLiteral("2024/02/01"),
            QStringLiteral("--settings"),
            folder + QStringLiteral("/settings.ini")};
}

// Every table of every database of the folder, row by row in insertion
// order, with the folder's own path taken out.
QString dumpSuite(const QString &folder)
{
    QString dump;
    // The message catalogue comes first, then every .db file of DAT sorted by name, so two suites
    // list their files in the same order.
    QStringList files = {QStringLiteral("BIN/IDMSG.MDB")};
    for (const QString &name : QDir(folder + QStringLiteral("/DAT"))
                                   .entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name))
        files << QStringLiteral("DAT/") + name;
    for (const QString &file : files) {
        // The connection name includes both folder and file. Dumps of two suites therefore never
        // reuse a QSqlDatabase connection by accident.
        const QString connection = QStringLiteral("dump:") + folder + file;
        {
            // The inner block destroys db and query before removeDatabase runs, so no handle to
            // the connection is still alive at that point, as Qt requires.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(folder + QLatin1Char('/') + file);
            db.open();
            QStringList tables = db.tables();
            // Tables are sorted so the dump does not depend on the order in which SQLite reports
            // them.
            tables.sort();
            for (const QString &table : tables) {
                dump += QStringLiteral("== %1 %2\n").arg(file, table);
                // Ordering by rowid follows insertion order. Two equal dumps therefore need the
                // same rows inserted in the same order, not just the same set of rows.
                QSqlQuery query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table), db);
                while (query.next()) {
                    for (int i = 0; i < query.record().count(); ++i)
                        dump += query.value(i).toString() + QLatin1Char('|');
                    dump += QLatin1Char('\n');
                }
            }
        }
        QSqlDatabase::removeDatabase(connection);
    }
    // The folder path is replaced because the path differs between temporary folders. Without
    // this, two identical suites would dump differently.
    return dump.replace(folder, QStringLiteral("<DIR>"));
}

class DemoTest : public ::testing::Test
{
protected:
    // The tool runs once for the whole suite, and every test reads the same folder.
    // ExistingSuiteIsKeptWithoutForce depends on that folder already existing.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        s_folder = s_dir->filePath(QStringLiteral("suite"));
        s_run = rzt::test::runTool(kDemo, demoArguments(s_folder));
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    // If generation failed, each test stops here with the tool's error output instead of failing
    // later on missing files.
    void SetUp() override { ASSERT_EQ(s_run.exitCode, 0) << s_run.err.toStdString(); }

    // A connection to a database of the suite, the way the program opens it.
    static std::unique_ptr<rzt::db::Connection> open(const QString &connectionString)
    {
        auto cnn = std::make_unique<rzt::db::Connection>(connectionString);
        cnn->open();
        return cnn;
    }
    static QString headOfficeString()
    {
        // The head-office string is read with application RV_QOP, section ADOCntStr and key QM3,
        // the same way the program looks it up.
        return rzt::SettingsStore(s_folder + QStringLiteral("/settings.ini"))
            .read(QStringLiteral("RV_QOP"), QStringLiteral("ADOCntStr"), QStringLiteral("QM3"));
    }
    static QString scalar(rzt::db::Connection &cnn, const QString &sql)
    {
        rzt::db::Recordset rs = cnn.execute(sql);
        // "<no row>" matches no expected value and turns into 0 through toInt, so an empty result
        // fails every comparison.
        return rs.eof() ? QStringLiteral("<no row>") : rs.text(0);
    }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline QString s_folder;
    static inline rzt::test::ToolRun s_run;
};

TEST_F(DemoTest, SameSeedGivesTheSameDatabasesAnotherSeedOthers)
{
    QTemporaryDir other;
    const QString again = other.filePath(QStringLiteral("again"));
    // A second suite from seed 7 must dump identically. Requiring more than 100000 characters
    // guards against two equally empty suites passing.
    ASSERT_EQ(rzt::test::runTool(kDemo, demoArguments(again)).exitCode, 0);
    const QString dump = dumpSuite(s_folder);
    EXPECT_EQ(dump, dumpSuite(again));
    EXPECT_GT(dump.size(), 100000);

    const QString reseeded = other.filePath(QStringLiteral("reseeded"));
    // Seed 8 must change the content, which shows that the seed actually drives the data.
    ASSERT_EQ(rzt::test::runTool(kDemo, demoArguments(reseeded, QStringLiteral("8"))).exitCode, 0);
    EXPECT_NE(dump, dumpSuite(reseeded));
}

TEST_F(DemoTest, HandoffLeadsToTheDatabases)
{
    const rzt::SettingsStore store(s_folder + QStringLiteral("/settings.ini"));
    const auto read = [&](const char *app, const char *section, const char *key) {
        return store.read(QLatin1String(app), QLatin1String(section), QLatin1String(key));
    };
    EXPECT_EQ(read("SYS", "ID", "APID"), QStringLiteral("QM3"));
    EXPECT_EQ(read("SYS", "ID", "UserID"), QStringLiteral("DEMO"));
    // The head-office string holds no password. DBPWD holds it in the form that Encrypt with
    // kPasswordKey turns into the plain password.
    EXPECT_FALSE(headOfficeString().contains(QStringLiteral("Password"), Qt::CaseInsensitive));
    EXPECT_EQ(rzt::Encrypt(read("RV_QOP", "DBPWD", "QM3"), rzt::kPasswordKey),
              QStringLiteral("RztDemo1"));

    // The user may run the program, and the catalogue knows every message.
    auto menu = open(read("SYS", "ID", "IDMENUCNTSTR"));
    // The ADMIN group's run flag for RZT0301 under QM3 must be 'Y'.
    EXPECT_EQ(
        scalar(*menu,
               QStringLiteral("Select RFlag from ID_Right Where GrpID = 'ADMIN' And APID = 'QM3' "
                              "And ProgID = 'RZT0301'")),
        QStringLiteral("Y"));
    auto catalogue = open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + s_folder
                          + QStringLiteral("/BIN/IDMSG.MDB"));
    // All six listed message IDs must exist with non-empty text.
    EXPECT_EQ(
        scalar(*catalogue,
               QStringLiteral("Select count(*) From Msg Where MsgText <> '' And MsgID in "
                              "('ProgStopRun','ErrorDate','Connect_IDMENU_Fail','ErrorNoUserRec',"
                              "'ErrorNoRightRec','ErrorNoRunRight')")),
        QStringLiteral("6"));

    // Each store's database through the id_apsys template.
    auto hq = open(headOfficeString());
    // id_apsys yields a store connection template containing [DBNAME], plus the store password in
    // stored form. Only the first row returned is used.
    rzt::db::Recordset apsys = hq->execute(QStringLiteral(
        "select adocntstr , dbpwd from id_apsys where apid = 'QM' or apid like 'AP%' "));
    ASSERT_FALSE(apsys.eof());
    const QString storeTemplate = apsys.text(QStringLiteral("ADOCntStr"));
    EXPECT_EQ(rzt::Encrypt(apsys.text(QStringLiteral("DBPWD")), rzt::kPasswordKey),
              QStringLiteral("demo"));
    rzt::db::Recordset stores
        = hq->execute(QStringLiteral("SELECT compno , storeid From Store ORDER BY compno"));
    int storesWithTickets = 0;
    QStringList withoutDatabase;
    // Each store's compno replaces [DBNAME]. A store whose Data Source file does not exist is
    // noted by storeid instead of being opened.
    for (; !stores.eof(); stores.moveNext()) {
        QString cs = storeTemplate;
        cs.replace(QStringLiteral("[DBNAME]"), stores.text(QStringLiteral("compno")));
        // One newly opened store has no database yet.
        if (!QFileInfo::exists(
                rzt::db::ConnectionString::parse(cs).value(QStringLiteral("Data Source")))) {
            withoutDatabase << stores.text(QStringLiteral("storeid"));
            continue;
        }
        auto storeDb = open(cs);
        // The comparison gives a bool, which adds 1 for each store with at least one matching
        // order line from the start day on.
        storesWithTickets
            += scalar(*storeDb,
                      QStringLiteral("Select count(*) From OrderI where opdate >= "
                                     "#2024/02/01 00:00:00# And ItemCode = '離線核銷'"))
                   .toInt()
            > 0;
        // Every store that has a database must hold invoices whose Remark starts with C/.
        EXPECT_NE(scalar(*storeDb,
                         QStringLiteral("select count(*) from INVOICE where Remark like 'C/%'")),
                  QStringLiteral("0"));
    }
    EXPECT_GT(storesWithTickets, 0);
    // Exactly one store, S06, is left without a database.
    EXPECT_EQ(withoutDatabase, QStringList {QStringLiteral("S06")});
}

TEST_F(DemoTest, DailySummariesAreTheSumsOfWhatTheySummarise)
{
    auto hq = open(headOfficeString());
    // The exact count depends on --stores and --days in demoArguments, so changing either of them
    // changes this figure.
    EXPECT_EQ(scalar(*hq, QStringLiteral("select count(*) from DSales")),
              QStringLiteral("202")); // 4 × 45 + 22
    // Each of the first six queries counts DSales days whose figure differs from the sum over a
    // detail table for that store and day. A day with no detail rows sums to NULL, and a
    // comparison with NULL is never true, so such days are not counted. The one exception is the
    // ItemFreeAmt query, which uses coalesce to count them as 0. The last two queries check totals
    // within DSales itself. Every count must be 0.
    const char *const mismatches[] = {
        "select count(*) from DSales d where CheckAmt <> (select sum(CheckAmt) from OCHECK c where "
        "c.StoreID = "
        "d.StoreID and c.OPDate = d.OPDate)",
        "select count(*) from DSales d where Discount + DOAmt <> (select sum(Discount + DOAmt) "
        "from OCHECK c "
        "where c.StoreID = d.StoreID and c.OPDate = d.OPDate)",
        "select count(*) from DSales d where CustTotal <> (select sum(CustTotal) from OCHECK c "
        "where c.StoreID "
        "= d.StoreID and c.OPDate = d.OPDate)",
        "select count(*) from DSales d where OrderAmt <> (select sum(Amt) from ORDERSUM o where "
        "o.StoreID = "
        "d.StoreID and o.OPDate = d.OPDate)",
        "select count(*) from DSales d where SalesNet <> (select sum(SalesNet) from possum p where "
        "p.StoreID = "
        "d.StoreID and p.OPDate = d.OPDate)",
        "select count(*) from DSales d where ItemFreeAmt <> (select coalesce(sum(ItemFreeAmt), 0) "
        "from "
        "kptypesum k where k.StoreID = d.StoreID and k.OPDate = d.OPDate)",
        "select count(*) from DSales where OrderAmt + Service - Discount - DOAmt <> SalesNet",
        "select count(*) from DSales where DeptAmt00 + DeptAmt01 + DeptAmt02 + DeptAmt03 + "
        "DeptAmt04 <> OrderAmt",
    };
    for (const char *sql : mismatches)
        EXPECT_EQ(scalar(*hq, QString::fromLatin1(sql)), QStringLiteral("0")) << sql;
}

TEST_F(DemoTest, DataCoversTheReportCases)
{
    auto hq = open(headOfficeString());
    struct Case
    {
        const char *what;
        const char *sql; // a count that must not be 0
    };
    // Each count is a case that some report must meet in the data. A zero means the generated
    // suite lacks that case, and the failure names it.
    const Case cases[] = {
        {"a store of zone XXX", "select count(*) from Store where ZoneNo = 'XXX'"},
        {"list order unlike id order",
         "select count(*) from Store a, Store b where a.ZoneNo = b.ZoneNo and "
         "a.StoreID < b.StoreID and a.ListNo > b.ListNo"},
        {"the department 蛋糕",
         "select count(*) from xxCODE where CodeType = 'KPTYPE' and Dscp = '蛋糕'"},
        {"a department without remark",
         "select count(*) from xxCODE where CodeType = 'KPTYPE' and Remark is null"},
        {"items of negative price", "select count(*) from ORDERSUM where Price < 0"},
        {"the reason with an apostrophe",
         "select count(*) from OCHECK where discount > 0 and Remark = 'Mother''s Day 特惠'"},
        {"the empty reason", "select count(*) from OCHECK where discount > 0 and Remark = ''"},
        {"the missing reason", "select count(*) from OCHECK where discount > 0 and Remark is null"},
        {"Q cards used",
         "select count(*) from cust where custno like '90817263%' and custno in (select vipno from "
         "OCHECK)"},
        {"Q cards never used",
         "select count(*) from cust where custno like '90817263%' and custno not in "
         "(select vipno from OCHECK)"},
        {"a Q card used at another store",
         "select count(*) from OCHECK c, cust m where c.VIPNo = m.CustNo and "
         "m.FmComID <> c.StoreID"},
        {"other members' cards", "select count(*) from cust where custno not like '90817263%'"},
        {"orders delivered 外送",
         "select count(*) from po_h p, xxCODE c where c.CodeType = 'ShipTerm' and c.Code "
         "= p.ShipTerm and c.Dscp = '外送'"},
        {"orders delivered 宅配",
         "select count(*) from po_h p, xxCODE c where c.CodeType = 'ShipTerm' and c.Code "
         "= p.ShipTerm and c.Dscp = '宅配'"},
        {"a delivery method without code",
         "select count(*) from po_h where ShipTerm not in (select Code from "
         "xxCODE where CodeType = 'ShipTerm')"},
        {"three payment types or more",
         "select count(*) from (select distinct PayType from po_h) t having count(*) >= 3"},
        {"checks in a shift unknown to table shift",
         "select count(*) from possum where ShiftID not in (select ShiftID from shift)"},
        {"ProdAPP is Y",
         "select count(*) from xxPARAM where ParamID = 'ProdAPP' and ParamValue = 'Y'"},
        {"CustApp is SP",
         "select count(*) from xxPARAM where ParamID = 'CustApp' and ParamValue = 'SP'"},
        {"the head office's own invoices", "select count(*) from INVOICE"},
        {"stock-count differences", "select count(*) from prodrpt where AdjustQty <> 0"},
    };
    // toInt turns "<no row>" into 0, so an empty result fails here too.
    for (const Case &c : cases)
        EXPECT_NE(scalar(*hq, QString::fromUtf8(c.sql)).toInt(), 0) << c.what;
    // The opposite case: store S03 must have no prodrpt rows at all.
    EXPECT_EQ(
        scalar(*hq,
               QStringLiteral("select count(*) from prodrpt p, Store s where p.StoreID = s.StoreID "
                              "and s.StoreID = 'S03'")),
        QStringLiteral("0"))
        << "a store without production records";
}

TEST_F(DemoTest, ExistingSuiteIsKeptWithoutForce)
{
    // HQ.db is hashed before and after, which shows that a second run without --force leaves the
    // file byte for byte unchanged.
    QFile hq(s_folder + QStringLiteral("/DAT/HQ.db"));
    ASSERT_TRUE(hq.open(QIODevice::ReadOnly));
    const QByteArray before = QCryptographicHash::hash(hq.readAll(), QCryptographicHash::Sha256);
    hq.close();

    const rzt::test::ToolRun run
        = rzt::test::runTool(kDemo, demoArguments(s_folder, QStringLiteral("9")));
    // Running into an existing suite must exit with 1, and the error must point to --force.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("--force"))) << run.err.toStdString();
    ASSERT_TRUE(hq.open(QIODevice::ReadOnly));
    EXPECT_EQ(QCryptographicHash::hash(hq.readAll(), QCryptographicHash::Sha256), before);
}

TEST(DemoOptionsTest, BadOptionsAreUsageErrors)
{
    QTemporaryDir dir;
    // Zero stores, an impossible start day, an unknown provider and no arguments at all must each
    // exit with 2.
    for (const QStringList &arguments :
         {QStringList {dir.path(), QStringLiteral("--stores"), QStringLiteral("0")},
          QStringList {dir.path(), QStringLiteral("--start"), QStringLiteral("2024/02/30")},
          QStringList {dir.path(), QStringLiteral("--provider"), QStringLiteral("oracle")},
          QStringList {}}) {
        const rzt::test::ToolRun run = rzt::test::runTool(kDemo, arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(u' ').toStdString();
    }
    // None of these rejected runs may create anything in the folder.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// The PostgreSQL head office is written through libpq; an ODBC string to a
// PostgreSQL server is refused by name rather than opened as something else.
TEST(DemoOptionsTest, PostgresTakesOnlyAPostgresProviderString)
{
    QTemporaryDir dir;
    const rzt::test::ToolRun run = rzt::test::runTool(
        kDemo,
        {dir.path(), QStringLiteral("--postgres"),
         QStringLiteral("Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=localhost;"
                        "Database=rzt_nonesuch")});
    // This refusal exits with 1 and names --postgres, unlike the usage errors, which exit with 2.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("--postgres needs"))) << run.err.toStdString();
}

} // namespace
