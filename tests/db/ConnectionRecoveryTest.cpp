// A head-office connection whose server drops it (the server stopped and
// started again, a network cut): the statement that meets the drop fails
// with a failure that ends the run, and so does every later one, however
// soon the server is back, until the start of the next run checks the
// session and opens a new one. A statement the database merely rejects
// keeps the session and is an ordinary failure.

#include "db/Connection.h"

#include "DbTestSupport.h"
#include "ServerRelay.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace rzt;

QString firstText(db::Connection &cnn, const QString &sql)
{
    db::Recordset rs = cnn.execute(sql);
    return rs.eof() ? QString() : rs.text(0);
}

TEST(ConnectionRecoveryTest, ARejectedStatementKeepsTheSession)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("HQ.db"));
    test::makeSqliteFile(file, QString());
    db::Connection cnn(QStringLiteral("Provider=SQLite;Data Source=") + file);
    cnn.open();
    // A temporary table lives as long as its session.
    cnn.execute(QStringLiteral("create temp table kept (v text)"));
    cnn.execute(QStringLiteral("insert into kept values ('here')"));
    EXPECT_THROW(cnn.execute(QStringLiteral("select * from no_such_table")), Failure);
    EXPECT_EQ(firstText(cnn, QStringLiteral("select v from kept")), QStringLiteral("here"));
}

bool endsTheRun(const std::function<void()> &statement)
{
    try {
        statement();
    } catch (const RunEndingFailure &) {
        return true;
    } catch (const Failure &) {
        return false;
    }
    ADD_FAILURE() << "the statement did not fail";
    return false;
}

TEST(ConnectionRecoveryTest, ALostSessionIsNeverReopenedByAStatementOnlyByTheSessionCheck)
{
    RZT_REQUIRE_PG(server);
    const test::PgSchema schema(*server);
    test::ServerRelay relay(server->port.toInt());
    ASSERT_GT(relay.port(), 0);
    const test::PgServer throughRelay = server->through(relay.port());

    for (const char *way : {"libpq", "ODBC"}) {
        SCOPED_TRACE(way);
        const bool odbc = QLatin1String(way) == QLatin1String("ODBC");
        db::Connection cnn(odbc ? throughRelay.odbcString(schema.name())
                                : throughRelay.qpsqlString(schema.name()));
        cnn.open();
        cnn.execute(QStringLiteral("create temp table kept (v text)"));
        cnn.execute(QStringLiteral("insert into kept values ('here')"));
        EXPECT_FALSE(endsTheRun([&] {
            cnn.execute(QStringLiteral("select * from no_such_table"));
        })) << "a rejected statement is an ordinary failure";
        cnn.checkSession();
        EXPECT_EQ(firstText(cnn, QStringLiteral("select v from kept")), QStringLiteral("here"))
            << "a rejected statement must not cost the session, nor a check of it";

        relay.stop();
        EXPECT_TRUE(endsTheRun([&] { cnn.execute(QStringLiteral("select 1")); }));

        relay.restart();
        // Back, but within the same run nothing reads through a new session.
        EXPECT_TRUE(endsTheRun([&] { cnn.execute(QStringLiteral("select 2")); }));
        cnn.checkSession();
        EXPECT_EQ(firstText(cnn, QStringLiteral("select 'back'")), QStringLiteral("back"));
        // A new session: the temporary table went with the old one.
        EXPECT_THROW(cnn.execute(QStringLiteral("select v from kept")), Failure);
        EXPECT_EQ(firstText(cnn, QStringLiteral("select 3")), QStringLiteral("3"));

        // While the server is away the check fails; once it is back it
        // opens the connection again.
        relay.stop();
        EXPECT_THROW(cnn.checkSession(), Failure);
        relay.restart();
        cnn.checkSession();
        EXPECT_EQ(firstText(cnn, QStringLiteral("select 4")), QStringLiteral("4"));
    }
}

} // namespace
