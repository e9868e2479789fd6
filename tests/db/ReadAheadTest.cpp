// Reading batches of statements ahead on a second session: each batch gives
// what the connection itself gives for its statements, in order; a batch
// the worker cannot read is handed back to the caller, and so is every
// batch after it; going early leaves nothing held on the database.

#include "db/ReadAhead.h"

#include "db/Connection.h"
#include "shell/Failure.h"

#include "DbTestSupport.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace rzt;

// Chooses the backend each parameterised test runs against. Libpq and Odbc both need the
// PostgreSQL server and differ only in the connection string built for it.
enum class Target { Sqlite, Libpq, Odbc };

// The columns cover integer, exact decimal, date and text, so types and text forms are compared
// for each kind.
const QString kTable = QStringLiteral(
    "create table sums (id int, amt decimal(14,2), day date, name varchar(20))");
// The rows hold non-ASCII text, a leap day, a null in each column but id, a doubled quote and an
// empty string, so a conversion that differs between sessions shows up.
const QStringList kRows = {
    QStringLiteral("insert into sums values (1, 12.50, '2024-01-31', '早班')"),
    QStringLiteral("insert into sums values (2, -3.00, '2024-02-29', null)"),
    QStringLiteral("insert into sums values (3, null, null, 'x''y')"),
    QStringLiteral("insert into sums values (4, 1234567890.12, '2025-12-31', '')"),
};

// Every field of every row, as the reports read them.
QStringList contents(db::Recordset &rs)
{
    QStringList out;
    QString header;
    for (int i = 0; i < rs.fieldCount(); ++i)
        header += rs.fieldName(i).toLower() + u':' + QString::number(rs.fieldType(i)) + u' ';
    out << header;
    // Reading moves rs to eof, so each recordset can be turned into contents only once.
    for (; !rs.eof(); rs.moveNext()) {
        QString line;
        for (int i = 0; i < rs.fieldCount(); ++i)
            line += (rs.isNull(i) ? QStringLiteral("NULL") : u'[' + rs.text(i) + u']') + u' ';
        out << line;
    }
    return out;
}

// The connection string of a SQLite file holding the rows of sums.
QString sqliteWithSums(const QTemporaryDir &folder)
{
    const QString file = folder.filePath(QStringLiteral("HQ.db"));
    // One script creates the table and inserts every row, joined with semicolons.
    test::makeSqliteFile(file, kTable + u';' + kRows.join(u';'));
    return QStringLiteral("Provider=SQLite;Data Source=") + file;
}

class ReadAheadTest : public ::testing::TestWithParam<Target>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Target::Sqlite) {
            const QString file = folder.filePath(QStringLiteral("HQ.db"));
            test::makeSqliteFile(file, QString());
            cs = QStringLiteral("Provider=SQLite;Data Source=") + file;
        } else {
            // The PostgreSQL targets keep a PgSchema for the whole test and connect with that
            // schema's libpq or ODBC string.
            RZT_REQUIRE_PG(server);
            schema = std::make_unique<test::PgSchema>(*server);
            cs = GetParam() == Target::Odbc ? server->odbcString(schema->name())
                                            : server->qpsqlString(schema->name());
        }
        // This connection creates and fills sums, and the tests then hand it to ReadAhead.
        cnn = std::make_unique<db::Connection>(cs);
        cnn->open();
        cnn->execute(kTable);
        for (const QString &row : kRows)
            cnn->execute(row);
    }

    QTemporaryDir folder;
    std::unique_ptr<test::PgSchema> schema;
    QString cs;
    std::unique_ptr<db::Connection> cnn;
};

TEST_P(ReadAheadTest, GivesEachBatchAsTheConnectionWouldInOrder)
{
    const std::vector<QStringList> batches = {
        {QStringLiteral("select id, amt, day, name from sums where id <= 2 order by id"),
         QStringLiteral("select count(*) as n, sum(amt) as total from sums")},
        {QStringLiteral("select id, amt, day, name from sums where id > 2 order by id")},
        {QStringLiteral("select name from sums where 1 = 0")},
        {QStringLiteral("select day, sum(amt) as s from sums group by day order by day")},
    };
    db::ReadAhead ahead(*cnn, batches, 2);
    for (size_t b = 0; b < batches.size(); ++b) {
        SCOPED_TRACE(b);
        // take answers the next batch's recordsets in statement order, or nullopt when no batch is
        // left or the batch could not be read.
        std::optional<std::vector<db::Recordset>> results = ahead.take();
        ASSERT_TRUE(results.has_value());
        ASSERT_EQ(results->size(), size_t(batches[b].size()));
        for (qsizetype s = 0; s < batches[b].size(); ++s) {
            // The same statement run directly on cnn gives the reference to compare with.
            db::Recordset direct = cnn->execute(batches[b][s]);
            EXPECT_EQ(contents((*results)[size_t(s)]), contents(direct)) << batches[b][s].toStdString();
        }
    }
    EXPECT_FALSE(ahead.take().has_value()) << "there is no batch after the last";
}

// The second batch fails on its second statement. take then answers nullopt for it and for the
// third batch, though the third alone would read.
TEST_P(ReadAheadTest, ABatchItCannotReadAndAllAfterItGoBackToTheCaller)
{
    const std::vector<QStringList> batches = {
        {QStringLiteral("select count(*) from sums")},
        {QStringLiteral("select id from sums"), QStringLiteral("select * from no_such_table")},
        {QStringLiteral("select id from sums")},
    };
    db::ReadAhead ahead(*cnn, batches);
    std::optional<std::vector<db::Recordset>> first = ahead.take();
    ASSERT_TRUE(first.has_value());
    // count(*) over the four rows of sums.
    EXPECT_EQ((*first)[0].text(0), QStringLiteral("4"));
    EXPECT_FALSE(ahead.take().has_value());
    EXPECT_FALSE(ahead.take().has_value()) << "the worker stops at the batch it could not read";
    // The caller's own connection is untouched by the worker's failure.
    EXPECT_EQ(cnn->execute(QStringLiteral("select count(*) from sums")).text(0),
              QStringLiteral("4"));
}

// Gives each parameter a readable test name. The switch covers every Target, so the empty name
// after it is never returned for these values.
INSTANTIATE_TEST_SUITE_P(Backends, ReadAheadTest,
                         ::testing::Values(Target::Sqlite, Target::Libpq, Target::Odbc),
                         [](const ::testing::TestParamInfo<Target> &param) {
                             switch (param.param) {
                             case Target::Sqlite:
                                 return "Sqlite";
                             case Target::Libpq:
                                 return "Libpq";
                             case Target::Odbc:
                                 return "Odbc";
                             }
                             return "";
                         });

// When the connection cannot be opened, every take answers nullopt rather than throwing.
TEST(ReadAheadOpenTest, AConnectionThatCannotBeOpenedReadsNothing)
{
    const db::Connection like(QStringLiteral("Provider=NoSuchProvider;Data Source=x"));
    db::ReadAhead ahead(like, {{QStringLiteral("select 1")}, {QStringLiteral("select 2")}});
    EXPECT_FALSE(ahead.take().has_value());
    EXPECT_FALSE(ahead.take().has_value());
}

// The ReadAhead is destroyed after one take with 198 of its 200 batches never taken. It must
// release its session: begin exclusive then succeeds within a one-second command timeout, which a
// reader still holding the file would block.
TEST(ReadAheadOpenTest, GoingEarlyLeavesNothingHeldOnTheDatabase)
{
    QTemporaryDir folder;
    db::Connection cnn(sqliteWithSums(folder));
    cnn.open();
    {
        // 200 batches, so unread work remains when ahead goes out of scope.
        std::vector<QStringList> batches(200, {QStringLiteral("select * from sums")});
        db::ReadAhead ahead(cnn, batches, 3);
        ASSERT_TRUE(ahead.take().has_value());
    }
    // No reader left: a writer gets the whole file at once.
    cnn.setCommandTimeout(1);
    EXPECT_NO_THROW(cnn.execute(QStringLiteral("begin exclusive")));
    cnn.execute(QStringLiteral("rollback"));
}

// readAhead copies the remaining rows from the current one into the recordset, so they can still
// be walked after the connection closes.
TEST(RecordsetReadAheadTest, RowsReadAheadOutliveTheSession)
{
    QTemporaryDir folder;
    db::Connection cnn(sqliteWithSums(folder));
    cnn.open();
    db::Recordset expected = cnn.execute(QStringLiteral("select * from sums order by id"));
    const QStringList want = contents(expected);

    db::Recordset rs = cnn.execute(QStringLiteral("select * from sums order by id"));
    rs.moveNext(); // reading ahead starts from the current row
    rs.readAhead();
    cnn.close();
    EXPECT_EQ(rs.text(QStringLiteral("ID")), QStringLiteral("2"));
    QStringList got = contents(rs);
    // want is the header plus rows 1 to 4. After the moveNext the current row is 2, so the rows
    // read ahead are 2 to 4: got.mid(1) against want.mid(2).
    EXPECT_EQ(got.mid(1), want.mid(2));
    EXPECT_TRUE(rs.eof());
    // Past eof, both moving on and reading a value throw Failure.
    EXPECT_THROW(rs.moveNext(), Failure);
    EXPECT_THROW(rs.value(0), Failure);

    cnn.open();
    db::Recordset none = cnn.execute(QStringLiteral("select * from sums where id < 0"));
    // An empty result read ahead is at eof at once but keeps its field names. name is the fourth
    // column, index 3.
    none.readAhead();
    EXPECT_TRUE(none.eof());
    EXPECT_EQ(none.fieldIndex(QStringLiteral("name")), 3);
}

} // namespace
