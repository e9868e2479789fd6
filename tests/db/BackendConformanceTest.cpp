// One table of cases run against every backend the program reaches: SQLite
// (as the desktop database, with its date literals, and natively), and
// PostgreSQL through ODBC and through libpq.

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Lookups.h"
#include "db/Query.h"
#include "db/Schema.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

using namespace rzt;
namespace FieldType = db::FieldType;

namespace {

// Each value selects a connection string in SetUp. Jet and Sqlite both open a new SQLite file and
// differ only in the Provider key. The two PostgreSQL values differ only in which server string
// builds the connection.
enum class Target { Jet, Sqlite, PostgresOdbc, PostgresLibpq };

// Gives each instantiation a readable suffix, such as ParameterLookups/Sqlite. "Unknown" is
// reached only for a value outside the enum.
std::string targetName(const ::testing::TestParamInfo<Target> &info)
{
    switch (info.param) {
    case Target::Jet:
        return "Jet";
    case Target::Sqlite:
        return "Sqlite";
    case Target::PostgresOdbc:
        return "PostgresOdbc";
    case Target::PostgresLibpq:
        return "PostgresLibpq";
    }
    return "Unknown";
}

// Each test gets fresh tables sales, xxPARAM and xxCODE, reached through a connection that is also
// installed as the global one the lookup functions read.
class BackendTest : public ::testing::TestWithParam<Target>
{
protected:
    void SetUp() override
    {
        const bool postgres
            = GetParam() == Target::PostgresOdbc || GetParam() == Target::PostgresLibpq;
        QString cs;
        if (postgres) {
            // Binds server, which the following lines and the text-literal test dereference.
            RZT_REQUIRE_PG(server);
            // A schema of its own keeps each test's tables apart from every other run against the
            // same server.
            schema = std::make_unique<test::PgSchema>(*server);
            cs = GetParam() == Target::PostgresOdbc ? server->odbcString(schema->name())
                                                    : server->qpsqlString(schema->name());
        } else {
            const QString file = suite.path(QStringLiteral("HQ.MDB"));
            // The file is made before the connection opens it, and the same path is reused by
            // every test of a suite folder.
            test::makeSqliteFile(file, QString());
            cs = (GetParam() == Target::Jet
                      ? QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                      : QStringLiteral("Provider=SQLite;Data Source="))
                + file + QLatin1Char(';');
        }
        // The order matters. The connection opens, becomes the global one, and sets the database
        // type before any QuotStr or QuotDate call below builds a literal.
        cnn = std::make_shared<db::Connection>(cs);
        cnn->open();
        globals().gCnn = cnn;
        SetDBType(cnn.get());

        // The type names differ only in case. The first test expects these columns to read back as
        // DBDate and DBTimeStamp.
        const QString dateType = postgres ? QStringLiteral("date") : QStringLiteral("DATE");
        const QString stampType
            = postgres ? QStringLiteral("timestamp") : QStringLiteral("TIMESTAMP");
        run(QStringLiteral("create table sales (StoreID varchar(10), SaleDate %1, Stamp %2, "
                           "Amount numeric(12,2), Qty integer, Note varchar(20))")
                .arg(dateType, stampType));
        // Every argument but note is quoted here or passed raw. note arrives as a finished SQL
        // fragment, so a row can carry NULL.
        const auto insert = [&](const char *store, const char *date, const char *stamp,
                                const char *amount, const char *qty, const QString &note) {
            run(QStringLiteral("insert into sales values (%1, %2, %3, %4, %5, %6)")
                    .arg(QuotStr(QLatin1String(store)), QuotDate(QLatin1String(date)),
                         QuotDate(QLatin1String(stamp)), QLatin1String(amount), QLatin1String(qty),
                         note));
        };
        // The time of day and the apostrophe in O'Brien are both read back by the first test.
        // Dates are given with slashes and a stamp with dashes.
        insert("S01", "2006/03/15", "2006-03-15 18:30:05", "12.50", "3",
               QuotStr(QStringLiteral("O'Brien")));
        // A date-only stamp, which the first test expects to read back with no time part.
        insert("S01", "2006/03/31", "2006/03/31", "7.50", "2", QStringLiteral("NULL"));
        insert("S02", "2006/04/01", "2006/04/01", "100.00", "1", QStringLiteral("NULL"));

        run(QStringLiteral("create table xxPARAM (ParamID varchar(20), ParamValue varchar(50))"));
        // 'Empty' holds an empty value and It's holds a doubled quote; ParameterLookups relies on
        // both.
        run(QStringLiteral("insert into xxPARAM values ('CustApp', 'SP'), ('Empty', ''), "
                           "('It''s', 'quoted')"));
        run(QStringLiteral("create table xxCODE (CodeType varchar(20), Code varchar(10), "
                           "Dscp varchar(50), Remark varchar(50))"));
        // The second code contains a quote and has a NULL remark, both read back by CodeLookups.
        run(QStringLiteral("insert into xxCODE values ('PayType', 'c', '現金', 'cash'), "
                           "('PayType', 'O''K', 'quoted', NULL)"));
    }

    // The global reference is dropped first, so the connection ends once the fixture's pointer
    // goes too. The schema object is destroyed only after that.
    void TearDown() override
    {
        globals().gCnn.reset();
        cnn.reset();
        schema.reset();
    }

    void run(const QString &sql) { cnn->execute(sql); }
    // Goes by the type SetDBType recorded rather than by the Target parameter, so both PostgreSQL
    // targets count.
    bool isPostgres() const { return globals().gDBType == QLatin1String("PG_SQL"); }

    // Collects the message boxes shown during a test; the lookup tests check its boxes list.
    test::ScopedRecordingUi ui;
    test::SuiteFolder suite;
    std::unique_ptr<test::PgSchema> schema;
    std::shared_ptr<db::Connection> cnn;
};

TEST_P(BackendTest, ValuesReadInTheirOrdinaryTextFormAndTypes)
{
    db::Recordset rs = cnn->execute(QStringLiteral(
        "select StoreID, SaleDate, Stamp, Amount, Qty, Note from sales order by SaleDate"));
    ASSERT_EQ(rs.fieldCount(), 6);
    EXPECT_EQ(rs.fieldName(0).toLower(), QStringLiteral("storeid"));
    EXPECT_EQ(rs.fieldType(1), FieldType::DBDate);
    EXPECT_EQ(rs.fieldType(2), FieldType::DBTimeStamp);

    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(QStringLiteral("STOREID")), QStringLiteral("S01"));
    EXPECT_EQ(rs.text(QStringLiteral("saledate")), QStringLiteral("2006/03/15"));
    EXPECT_EQ(rs.text(QStringLiteral("Stamp")), QStringLiteral("2006/03/15 18:30:05"));
    EXPECT_EQ(rs.text(QStringLiteral("Amount")), QStringLiteral("12.5"));
    EXPECT_EQ(rs.text(4), QStringLiteral("3"));
    EXPECT_EQ(rs.text(QStringLiteral("Note")), QStringLiteral("O'Brien"));

    rs.moveNext();
    EXPECT_EQ(rs.text(QStringLiteral("Stamp")), QStringLiteral("2006/03/31"));
    EXPECT_EQ(rs.text(QStringLiteral("Amount")), QStringLiteral("7.5"));
    EXPECT_TRUE(rs.isNull(QStringLiteral("Note")));
    EXPECT_EQ(rs.text(QStringLiteral("Note")), QString());

    rs.moveNext();
    EXPECT_EQ(rs.text(QStringLiteral("Amount")), QStringLiteral("100"));
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
}

// Only 03/15 and 03/31 fall in range with month 3. So n is 2, total is 12.50 + 7.50 = 20 and qty
// is 3 + 2 = 5, and the 04/01 row stays out.
TEST_P(BackendTest, DateLiteralsAndMonthYearSelectTheSameRows)
{
    db::Recordset rs = cnn->execute(
        QStringLiteral("select count(*) as n, sum(Amount) as total, sum(Qty) as qty from sales "
                       "where SaleDate >= ")
        + QuotDate(QStringLiteral("2006/03/01")) + QStringLiteral(" and SaleDate <= ")
        + QuotDate(QStringLiteral("2006/03/31"))
        + QStringLiteral(" and month(SaleDate) = 3 and year(Stamp) = 2006"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(QStringLiteral("n")), QStringLiteral("2"));
    EXPECT_EQ(rs.text(QStringLiteral("total")), QStringLiteral("20"));
    EXPECT_EQ(rs.text(QStringLiteral("qty")), QStringLiteral("5"));

    // A "#" inside a text literal is text, not a date.
    db::Recordset text = cnn->execute(QStringLiteral("select '#2006/03/01#' as t"));
    EXPECT_EQ(text.text(0), QStringLiteral("#2006/03/01#"));
}

// select * on no rows still reports all six columns. Reading or moving past the end throws
// Failure.
TEST_P(BackendTest, ReadingBeyondTheResultFails)
{
    db::Recordset empty
        = cnn->execute(QStringLiteral("select * from sales where StoreID = 'none'"));
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(empty.fieldCount(), 6);
    EXPECT_THROW(empty.text(0), Failure);
    EXPECT_THROW(empty.moveNext(), Failure);

    db::Recordset rs = cnn->execute(QStringLiteral("select StoreID from sales"));
    try {
        rs.text(QStringLiteral("NoSuchColumn"));
        ADD_FAILURE() << "a missing column was read";
    } catch (const Failure &failure) {
        // The failure carries this fixed code and names the missing column in its description.
        EXPECT_EQ(failure.code(), 3265);
        EXPECT_TRUE(failure.description().contains(QLatin1String("NoSuchColumn")));
    }
    // Index 1 is past the single selected column and fails the same way.
    EXPECT_THROW(rs.text(1), Failure);
}

TEST_P(BackendTest, RejectedStatementsAndClosedConnectionsFailWithTheDriversText)
{
    try {
        cnn->execute(QStringLiteral("select * from NoSuchTable"));
        ADD_FAILURE() << "the statement ran";
    } catch (const Failure &failure) {
        // The code and text come from the driver. The match ignores case because PostgreSQL folds
        // the unquoted NoSuchTable to lower case.
        EXPECT_NE(failure.code(), 0);
        EXPECT_TRUE(
            failure.description().contains(QLatin1String("nosuchtable"), Qt::CaseInsensitive))
            << failure.description().toStdString();
    }
    // After close(), isOpen() is false and execute() throws with a fixed code rather than driver
    // text.
    cnn->close();
    EXPECT_FALSE(cnn->isOpen());
    try {
        cnn->execute(QStringLiteral("select 1"));
        ADD_FAILURE() << "a closed connection ran a statement";
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.code(), 3704);
    }
}

TEST_P(BackendTest, PreparedQueryTakesItsParameterAsText)
{
    // The ? is bound to text given through setParameter() before each execute().
    db::Query query(cnn, QStringLiteral("select Dscp from xxCODE where Code = ?"), 5, 20);
    query.setParameter(QStringLiteral("O'K"));
    db::Recordset rs = query.execute();
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(0), QStringLiteral("quoted"));
    // The first result is closed before the same query runs again.
    rs.close();

    // The whole string is compared as a single code, so it matches no row instead of adding an or
    // clause.
    query.setParameter(QStringLiteral("x' or '1'='1"));
    EXPECT_TRUE(query.execute().eof());
    // A parameter of 21 characters makes execute() throw on every backend.
    query.setParameter(QString(21, QLatin1Char('c')));
    EXPECT_THROW(query.execute(), Failure);
}

TEST_P(BackendTest, ParameterLookups)
{
    QString value = QStringLiteral("before");
    // The function returns true only for a present, non-empty value, which it writes to the out
    // parameter.
    EXPECT_TRUE(getParamValue(globals(), QStringLiteral("CustApp"), value));
    EXPECT_EQ(value, QStringLiteral("SP"));

    // Present but empty: false, and the empty value is handed out.
    value = QStringLiteral("before");
    EXPECT_FALSE(getParamValue(globals(), QStringLiteral("Empty"), value));
    EXPECT_EQ(value, QString());

    // Absent: false, and the caller's value stays.
    value = QStringLiteral("before");
    EXPECT_FALSE(getParamValue(globals(), QStringLiteral("Nonesuch"), value));
    EXPECT_EQ(value, QStringLiteral("before"));

    // A quote is part of the id, never of the statement.
    EXPECT_TRUE(getParamValue(globals(), QStringLiteral("It's"), value));
    EXPECT_EQ(value, QStringLiteral("quoted"));
    value = QStringLiteral("before");
    EXPECT_FALSE(getParamValue(globals(), QStringLiteral("x' or '1'='1"), value));
    EXPECT_EQ(value, QStringLiteral("before"));

    // PostgreSQL compares ids upper-cased; SQLite compares them exactly.
    value.clear();
    // The lower-case id finds the row only on PostgreSQL, where value becomes SP. On SQLite it
    // stays cleared.
    EXPECT_EQ(getParamValue(globals(), QStringLiteral("custapp"), value), isPostgres());
    EXPECT_EQ(value, isPostgres() ? QStringLiteral("SP") : QString());
    // None of these lookups showed a message box.
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_P(BackendTest, CodeLookups)
{
    QString description = QStringLiteral("d");
    QString remark = QStringLiteral("r");
    // The remark is filled only through the optional pointer; later calls without it leave remark
    // alone.
    EXPECT_TRUE(getCodeDscp(globals(), QStringLiteral("PayType"), QStringLiteral("c"), description,
                            &remark));
    EXPECT_EQ(description, QStringLiteral("現金"));
    EXPECT_EQ(remark, QStringLiteral("cash"));

    EXPECT_TRUE(getCodeDscp(globals(), QStringLiteral("PayType"), QStringLiteral("O'K"),
                            description, &remark));
    EXPECT_EQ(description, QStringLiteral("quoted"));
    EXPECT_EQ(remark, QString()); // NULL reads as ""

    description = QStringLiteral("d");
    EXPECT_FALSE(
        getCodeDscp(globals(), QStringLiteral("PayType"), QStringLiteral("C"), description));
    EXPECT_EQ(description, QStringLiteral("d")); // the code is compared as it stands
    // A lower-case code type behaves like parameter ids: it is found only on PostgreSQL.
    EXPECT_EQ(getCodeDscp(globals(), QStringLiteral("paytype"), QStringLiteral("c"), description),
              isPostgres());
    EXPECT_TRUE(ui.boxes.empty());
}

// With both tables gone the two lookups fail differently. getParamValue only writes to the error
// log and keeps the caller's value, while getCodeDscp shows one box naming itself.
TEST_P(BackendTest, LookupsOnAMissingTableLogAndAnswerFalse)
{
    run(QStringLiteral("drop table xxPARAM"));
    run(QStringLiteral("drop table xxCODE"));
    QString value = QStringLiteral("keep");
    EXPECT_FALSE(getParamValue(globals(), QStringLiteral("CustApp"), value));
    EXPECT_EQ(value, QStringLiteral("keep"));
    EXPECT_TRUE(ui.boxes.empty()); // the parameter lookup only logs
    EXPECT_TRUE(suite.errorLog().contains(QLatin1String("(getParamValue)")));

    EXPECT_FALSE(getCodeDscp(globals(), QStringLiteral("PayType"), QStringLiteral("c"), value));
    ASSERT_EQ(ui.boxes.size(), 1u); // the code lookup warns
    EXPECT_TRUE(ui.boxes[0].text.contains(QLatin1String("(getCodeDscp)")));
}

TEST_P(BackendTest, BuiltInSchemasCreateEveryDatabase)
{
    // Each database on a fresh target of its own: the fixture's tables would
    // be in the head office's way.
    const rzt::db::Backend backend = cnn->backend();
    const QStringList names = {QStringLiteral("headoffice"), QStringLiteral("store"),
                               QStringLiteral("menu"), QStringLiteral("catalogue")};
    for (const QString &name : names) {
        std::unique_ptr<test::PgSchema> own;
        QString cs;
        // PostgreSQL gets a new schema per database, reached through the same driver as this
        // instantiation. Other targets get a new SQLite file per name.
        if (backend == rzt::db::Backend::Postgres) {
            own = std::make_unique<test::PgSchema>(*test::pgServer());
            cs = GetParam() == Target::PostgresOdbc ? test::pgServer()->odbcString(own->name())
                                                    : test::pgServer()->qpsqlString(own->name());
        } else {
            cs = QStringLiteral("Provider=SQLite;Data Source=")
                + suite.path(name + QStringLiteral(".db"));
        }
        // target is declared after own, so it closes before the schema object is destroyed at the
        // end of each pass.
        db::Connection target(cs);
        target.open();
        EXPECT_NO_THROW(db::runScript(target, db::schemaScript(name, backend)))
            << name.toStdString();
    }
}

TEST_P(BackendTest, TextLiteralsStayLiteralWhateverTheServersSettings)
{
    // A server, database or role may start sessions with backslash escapes
    // in literals (standard_conforming_strings off); the session set up here
    // does so explicitly. The connection turns them off again.
    if (isPostgres()) {
        RZT_REQUIRE_PG(server);
        // Each driver takes the settings in its own syntax: ODBC runs two SET statements from
        // ConnSettings, and libpq passes -c options. Both point search_path at the fixture schema
        // so sales is visible.
        const QString cs = GetParam() == Target::PostgresOdbc ? server->odbcString()
                + QStringLiteral(R"(ConnSettings="SET search_path TO %1;)"
                                 R"(SET standard_conforming_strings TO off";)")
                      .arg(schema->name())
                                                              : server->qpsqlString()
                + QStringLiteral("Options=-c search_path=%1 "
                                 "-c standard_conforming_strings=off;")
                      .arg(schema->name());
        cnn = std::make_shared<db::Connection>(cs);
        cnn->open();
        db::Recordset setting = cnn->execute(QStringLiteral("show standard_conforming_strings"));
        // The session asked for off, yet the connection reports on.
        EXPECT_EQ(setting.text(0).toLower(), QStringLiteral("on"));
    }
    // Each string carries backslashes. QuotStr must keep it a plain literal, so none matches a
    // store and every count is 0.
    for (const char *code : {R"(\' or 1=1 --)", R"(S01\)", R"(\\' or ''=')"}) {
        SCOPED_TRACE(code);
        db::Recordset rs
            = cnn->execute(QStringLiteral("select count(*) from sales where StoreID = ")
                           + QuotStr(QString::fromUtf8(code)));
        EXPECT_EQ(rs.text(0), QStringLiteral("0"));
    }
    // The text itself goes in and comes back unchanged.
    const QString attack = QStringLiteral(R"(\' or 1=1 --)");
    // The same text is stored in S02's Note and then found by equality, which checks it
    // round-trips unchanged.
    run(QStringLiteral("update sales set Note = ") + QuotStr(attack)
        + QStringLiteral(" where StoreID = 'S02'"));
    db::Recordset rs
        = cnn->execute(QStringLiteral("select Note from sales where Note = ") + QuotStr(attack));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(0), attack);
}

// Each test runs four times, once per Target, with names from targetName.
INSTANTIATE_TEST_SUITE_P(Backends, BackendTest,
                         ::testing::Values(Target::Jet, Target::Sqlite, Target::PostgresOdbc,
                                           Target::PostgresLibpq),
                         targetName);

} // namespace
