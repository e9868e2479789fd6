// The schema scripts create every table and column that the report
// statements read: each statement runs unchanged, through the database
// layer, on freshly made SQLite files (read as desktop database files, with
// # date literals) and, when the test server is there, on PostgreSQL.

#include "ToolsTestSupport.h"

#include "common/SchemaScript.h"

#include "db/Connection.h"
#include "shell/Failure.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

using rzt::db::Backend;

// One statement as a report sends it, and the database it goes to. database must be one of
// kDatabases: runReportStatements finds the connection with map::at, and an unknown name throws
// std::out_of_range, which its catch of rzt::Failure does not handle.
struct Statement
{
    const char *database;
    const char *sql; // {B} and {E} stand for the begin and end date literals
};

// The statements of the reports, lookups and start-up, as they send them.
const Statement kStatements[] = {
    {"headoffice", "Select *  from xxPARAM WHERE ParamID = 'ProdAPP'"},
    {"headoffice", "Select *  from xxPARAM WHERE upper(ParamID) = 'CUSTAPP'"},
    {"headoffice", "Select *  from xxCODE  WHERE CodeType = 'ShipTerm'   AND Code = '2'"},
    {"headoffice", "Select CompNo From Store  Where StoreID = 'S01'"},
    {"headoffice", "select adocntstr , dbpwd from id_apsys where apid = 'QM' or apid like 'AP%' "},
    {"headoffice", "SELECT distinct ZoneNo  From Store   where zoneno <> 'XXX'    ORDER BY ZoneNo"},
    {"headoffice", "SELECT StoreID  From store  WHERE ZoneNo = '01'    ORDER BY listno , storeid "},
    {"headoffice", "Select code , dscp from xxCode  Where codetype = 'Itemcode'  Order by code "},
    {"headoffice",
     "Select sum(OrderAmt) as sumOrderAmt , sum(Service) as SumService , sum(OrderAmt + Service + "
     "itemFreeamt  - PayAmt3  + tax ) as SumTotalAmt , sum(itemFreeamt) as SumItemFreeAmt , "
     "sum(DOAmt) as "
     "sumDOAmt , sum(Discount) as SumDiscount , sum(SalesNet) as SumSalesNet ,sum(Tax) as SumTax , "
     "sum(PrePayAmt + DeductAmt) as sumPrePayAmt , sum(NIAmt) as SumNIAmt , Sum(CashOut) as "
     "SumCashAmt "
     ",Sum(CheckAmt) as SumCheckAmt , sum(CustTotal) as SumCust from DSales where opdate >= {B}   "
     "And "
     "opdate <= {E} And StoreID = 'S01'"},
    {"headoffice",
     "select sum(adjustqty * price) as sumAmt from prodrpt  where proddate >= {B}   And proddate "
     "<= {E} And StoreID = 'S01'"},
    {"headoffice",
     " select shiftid , sum(checkamt) as sumAmt from ocheck  where opdate >= {B}   And opdate <= "
     "{E} And StoreID = 'S01' group by shiftid"},
    {"headoffice",
     "select  shipterm , sum(amt) as sumAmt from po_h where shipdate >= {B}   And shipdate <= {E} "
     "group by shipterm   order by shipterm  "},
    {"headoffice",
     "select  paytype , sum(amt) as sumAmt from po_h where shipdate >= {B}   And shipdate <= {E}  "
     " and shipterm = '2' group by paytype   order by paytype  "},
    {"headoffice",
     " select Code , Dscp from xxcode where CodeType = 'KPTYPE'    and remark <> ''    and remark "
     "is not null "},
    {"headoffice",
     " select Code , Dscp from xxcode where CodeType = 'KPTYPE'  order by remark desc , code "},
    {"headoffice",
     " select Code , Dscp from xxcode where CodeType = 'KPTYPE'    and Dscp = '蛋糕' "},
    {"headoffice",
     "select sum(odqty * price ) as TODAmt from prodrpt  Where proddate >= {B}   and proddate <= "
     "{E}   and StoreID = 'S01'"},
    {"headoffice",
     "Select sum(orderamt) as sumOrderAmt ,sum(service) as sumService,  sum(Discount) as "
     "sumDiscount , sum(CustTotal) as SumCustTotal , sum(DOAmt) as sumDOAmt , sum(itemfreeamt) "
     "as sumItemFree from Dsales  Where storeid = 'S01'   and opdate >= {B}   and opdate <= {E}"},
    {"headoffice",
     "Select Sum(i.Amt) as SumAmt, Sum(i.Qty) as SumQty  From ORDERSUM i  Where i.KPType = '20'  "
     " AND i.OPDate >= {B}   AND i.OPDate <= {E}   AND i.storeid = 'S01'   AND i.Price >= 0 "},
    {"headoffice",
     "Select sum(ItemFreeAmt) as sumItemFreeAmt from kptypesum  Where KPType = '20'   AND OPDate "
     ">= "
     "{B}   AND OPDate <= {E}   AND storeid = 'S01'"},
    {"headoffice", "select shiftid ,shiftname , '' , '' from shift  order by shiftid "},
    {"headoffice",
     "Select shiftid , sum(salesnet) as sumamt from possum  Where storeid = 'S01'   and opdate = "
     "{B} group by shiftid  order by shiftid "},
    {"headoffice",
     "Select month(opdate) as CalcMonth ,  sum(SalesNet) as SumNet From Dsales  Where year( "
     "opdate) = 2024   And StoreID = 'S01' Group by month(opdate) "},
    {"headoffice",
     "Select month(opdate) as CalcMonth ,  sum(OrderAmt + Service ) as SumNet From Dsales  Where "
     "Year(opdate) = 2024   And StoreID = 'S01' Group by month(opdate) "},
    {"headoffice",
     "select sum(SalesNet) as SumNet , sum(CheckAmt) as sumCheckAmt ,  sum(custTotal) as SumCust  "
     "from Dsales where storeid = 'S01'   and opdate >={B}   and opdate <={E}"},
    {"headoffice",
     " Select distinct remark from ocheck  where discount > 0    and opdate >= {B}   and opdate <= "
     "{E}   and storeid in ( 'S01','S02')"},
    {"headoffice",
     "select storeid , sum(Discount) as sumDiscount ,  sum(CheckAmt) as sumCheckAmt ,  "
     "sum(CustTotal) as sumCust ,  count(*) as CountRec from ocheck  where discount > 0    and "
     "opdate >= {B}   and opdate <= {E}   and remark  = 'Mother''s Day'   and storeid in ( "
     "'S01','S02') group by storeid  order by storeid "},
    {"headoffice",
     "SELECT Invno, Filedate, Invamt, Bno, Remark, Userid, Delmark , POSID From INVOICE where "
     "opdate >= {B} and opdate <= {E} ORDER BY POSID , InvDate, InvNo"},
    {"headoffice",
     "Select custno , custname , tel1, tel2 , mobile , fmcomid from cust    where  fmcomid in ( "
     "'S01')     and custno like '90817263%'   and not ( custno in (  Select distinct vipno from "
     "ocheck  where vipno <> ''     and opdate >= {B}   and opdate <= {E}   and vipno like "
     "'90817263%'    and storeid in ( 'S01')  ))  order by custno "},
    {"headoffice", "SELECT compno , storeid  From Store    ORDER BY compno "},
    {"store",
     "SELECT Invno, Filedate, Invamt, Bno, Remark, Userid, Delmark , POSID From INVOICE where "
     "opdate "
     ">= {B} and opdate <= {E} ORDER BY POSID , InvDate, InvNo"},
    {"store",
     "Select * From OrderI  where opdate >= {B}   And opdate <= {E}   And ItemCode = '離線核銷'  "
     "Order "
     "By opdate, ordertime  "},
    {"menu", "Select * from ID_User  Where UserID = 'DEMO'"},
    {"menu",
     "Select * from ID_Right  Where GrpID = 'ADMIN' And APID = 'QM3' And ProgID = 'RZT0301'"},
    {"catalogue", "Select * From Msg Where MsgID = 'ErrorDate'"},
};

// The four databases. Each gets its own schema script, its own SQLite file or PostgreSQL schema,
// and its own connection.
const char *const kDatabases[] = {"headoffice", "store", "menu", "catalogue"};

// Runs every statement on the connection that opens the database.
void runReportStatements(const std::function<QString(const QString &)> &connectionFor,
                         const QString &dateQuote)
{
    // All four connections are opened before any statement runs. An open that throws fails the
    // ASSERT, which returns from this helper, so no statement runs on a partial set.
    std::map<QString, std::unique_ptr<rzt::db::Connection>> connections;
    for (const char *name : kDatabases) {
        // connectionFor turns a database name into the connection string for the backend under
        // test.
        auto cnn = std::make_unique<rzt::db::Connection>(connectionFor(QString::fromLatin1(name)));
        ASSERT_NO_THROW(cnn->open()) << name;
        connections[QString::fromLatin1(name)] = std::move(cnn);
    }
    // Each statement runs unchanged apart from its date placeholders.
    for (const Statement &statement : kStatements) {
        QString sql = QString::fromUtf8(statement.sql);
        // With dateQuote # the begin literal becomes #2024/02/01 00:00:00#; with ' it becomes
        // '2024/02/01 00:00:00'. The range is February 2024, up to the 29th.
        sql.replace(QStringLiteral("{B}"),
                    dateQuote + QStringLiteral("2024/02/01 00:00:00") + dateQuote);
        sql.replace(QStringLiteral("{E}"),
                    dateQuote + QStringLiteral("2024/02/29 00:00:00") + dateQuote);
        // A failing statement is recorded and the loop goes on, so one run lists every statement
        // the schema cannot serve.
        try {
            connections.at(QString::fromLatin1(statement.database))->execute(sql);
        } catch (const rzt::Failure &failure) {
            ADD_FAILURE() << statement.database << ": " << sql.toStdString() << "\n"
                          << failure.description().toStdString();
        }
    }
}

// The schema scripts go in through Qt's SQLite driver directly. The statements then run through
// rzt::db::Connection with Jet provider strings that name those files.
TEST(SchemaTest, ReportStatementsRunOnSqliteFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : kDatabases) {
        // A separate connection name for each database keeps the Qt registrations apart.
        const QString connection = QStringLiteral("schema-test-") + QLatin1String(name);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(dir.filePath(QLatin1String(name) + QStringLiteral(".db")));
            ASSERT_TRUE(db.open());
            // schemaStatements gives the SQLite form of that database's script, and runStatements
            // executes it on the open file.
            ASSERT_NO_THROW(rzt::tools::runStatements(
                db, rzt::tools::schemaStatements(QLatin1String(name), Backend::Sqlite)));
            db.close();
        }
        // This runs after the scope above has destroyed db, since Qt expects no QSqlDatabase to
        // still use a connection when it is removed.
        QSqlDatabase::removeDatabase(connection);
    }
    runReportStatements(
        [&](const QString &name) {
            // Names the .db file made above for that database.
            return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                + dir.filePath(name + QStringLiteral(".db"));
        },
        QStringLiteral("#"));
}

// Runs the same statements on PostgreSQL, with each database in its own schema on one server and '
// date literals.
TEST(SchemaTest, ReportStatementsRunOnPostgres)
{
    // testPostgres returns a connection string only when RZT_TEST_PG_HOST is set.
    const std::optional<QString> server = rzt::test::testPostgres();
    if (!server) {
        // Under CI=true a missing server is a failure; elsewhere the test is skipped.
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            FAIL() << "CI=true but no PostgreSQL test server (RZT_TEST_PG_HOST unset)";
        GTEST_SKIP() << "no PostgreSQL test server (RZT_TEST_PG_HOST unset)";
    }
    // One schema per database, since the head office and the stores both
    // have a table INVOICE.
    const QString prefix = QStringLiteral("rzt_tools_%1_").arg(QCoreApplication::applicationPid());
    // The admin connection builds every schema; each report connection later opens on its own.
    rzt::db::Connection admin(*server);
    ASSERT_NO_THROW(admin.open());
    for (const char *name : kDatabases) {
        const QString schema = prefix + QLatin1String(name);
        ASSERT_NO_THROW(admin.execute(QStringLiteral("CREATE SCHEMA %1").arg(schema)));
        // Setting search_path after creating the schema makes the script's unqualified CREATE
        // TABLE statements land in that schema. The order create, set, run is needed for each
        // database.
        ASSERT_NO_THROW(admin.execute(QStringLiteral("SET search_path TO %1").arg(schema)));
        // database() hands runStatements the Qt database behind the admin connection, so the
        // search_path just set applies to it.
        ASSERT_NO_THROW(rzt::tools::runStatements(
            admin.database(), rzt::tools::schemaStatements(QLatin1String(name), Backend::Postgres)))
            << name;
    }
    runReportStatements(
        [&](const QString &name) {
            // Each report connection adds an Options value with -c search_path=<prefix><name>, so
            // its unqualified table names resolve in that database's schema.
            return *server + QStringLiteral(";Options=-c search_path=") + prefix + name;
        },
        QStringLiteral("'"));
    // Drops each schema together with its tables; these calls are not asserted.
    for (const char *name : kDatabases)
        admin.execute(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(prefix + QLatin1String(name)));
}

} // namespace
