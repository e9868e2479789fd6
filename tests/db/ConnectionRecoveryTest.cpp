// A head-office connection whose server drops it (the server stopped and
// started again, a network cut): the statement that meets the drop fails,
// and once the server answers again the next statement opens a new session
// instead of failing for the rest of the program's life. A statement the
// database merely rejects keeps the session.

#include "db/Connection.h"

#include "DbTestSupport.h"
#include "ServerRelay.h"
#include "TestSupport.h"

#include <QTemporaryDir>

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

TEST(ConnectionRecoveryTest, TheNextStatementAfterTheServerReturnsOpensANewSession)
{
    RZT_REQUIRE_PG(server);
    const test::PgSchema schema(*server);
    test::ServerRelay relay(server->port.toInt());
    ASSERT_GT(relay.port(), 0);
    test::PgServer throughRelay = *server;
    throughRelay.port = QString::number(relay.port());

    for (const char *way : {"libpq", "ODBC"}) {
        SCOPED_TRACE(way);
        const bool odbc = QLatin1String(way) == QLatin1String("ODBC");
        db::Connection cnn(odbc ? throughRelay.odbcString(schema.name())
                                : throughRelay.qpsqlString(schema.name()));
        cnn.open();
        cnn.execute(QStringLiteral("create temp table kept (v text)"));
        cnn.execute(QStringLiteral("insert into kept values ('here')"));
        EXPECT_THROW(cnn.execute(QStringLiteral("select * from no_such_table")), Failure);
        EXPECT_EQ(firstText(cnn, QStringLiteral("select v from kept")), QStringLiteral("here"))
            << "a rejected statement must not cost the session";

        relay.stop();
        EXPECT_THROW(cnn.execute(QStringLiteral("select 1")), Failure);
        // Still away: the statement fails again, with the connection's own
        // failure, and nothing is held open meanwhile.
        EXPECT_THROW(cnn.execute(QStringLiteral("select 2")), Failure);

        relay.restart();
        EXPECT_EQ(firstText(cnn, QStringLiteral("select 'back'")), QStringLiteral("back"));
        // A new session: the temporary table went with the old one.
        EXPECT_THROW(cnn.execute(QStringLiteral("select v from kept")), Failure);
        EXPECT_EQ(firstText(cnn, QStringLiteral("select 3")), QStringLiteral("3"));
    }
}

} // namespace
