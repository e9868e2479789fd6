/*
 * Checks the dialect helpers. SetDBType reads a connection's provider and driver text into
 * globals().gDBType and globals().gDateQuote. QuotDate writes a date as the literal for the
 * current gDateQuote, or NULL. QuotStr writes a quoted string literal. Tests that change globals()
 * copy them first and assign the copy back at the end, so each test leaves the shared settings as
 * it found them.
 */
#include "db/Dialect.h"
#include "db/Connection.h"
#include "shell/GlobalSettings.h"

#include "TestSupport.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace rzt;

// The provider name is matched without regard to case, so SQLOLEDB and sqloledb both give MS_SQL.
// Both MSDASQL strings give PG_SQL whatever their driver. A provider the table does not know gives
// SQL_DB with the plain single quote.
TEST(DialectTest, ProviderAndPostgreSqlRuleChooseTheDialect)
{
    const struct
    {
        const char *connectionString;
        const char *dbType;
        const char *dateQuote;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Data Source=hq", "MS_SQL", "'"},
        {"Provider=sqloledb;Data Source=hq", "MS_SQL", "'"},
        {"Provider=MSDAORA.1;Data Source=orcl", "ORACLE", "TO_DATE"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb", "ACCESS", "#"},
        {"Provider=microsoft.jet.oledb.4.0;Data Source=a.mdb", "ACCESS", "#"},
        {"Provider=MSDASQL.1;Driver={PostgreSQL Unicode};Server=h", "PG_SQL", "'"},
        {"Provider=MSDASQL.1;Driver={FreeTDS};Server=h", "PG_SQL", "'"},
        {"Driver={postgresql ansi};Server=h", "PG_SQL", "'"}, // no provider: the ODBC bridge
        {"Provider=PostgreSQL;Host=h", "PG_SQL", "'"},
        {"Provider=SQLite;Data Source=x.db", "SQL_DB", "'"},
        {"Provider=Nonesuch;Data Source=x", "SQL_DB", "'"},
        // Only a name after the first character counts.
        {"PostgreSQL=1;Provider=SQLOLEDB", "MS_SQL", "'"},
    };
    // Message boxes are recorded instead of shown, so the one failure box in the no-connection
    // case can be counted and read.
    test::ScopedRecordingUi ui;
    // The loop below overwrites gDBType and gDateQuote for every case, and the copy is assigned
    // back at the end.
    GlobalSettings saved = globals();
    for (const auto &c : cases) {
        const db::Connection cnn(QString::fromUtf8(c.connectionString));
        SetDBType(&cnn);
        EXPECT_EQ(globals().gDBType, QString::fromUtf8(c.dbType)) << c.connectionString;
        EXPECT_EQ(globals().gDateQuote, QString::fromUtf8(c.dateQuote)) << c.connectionString;
    }
    // Without a connection: a failure, and the neutral dialect values.
    globals().gCnn.reset();
    // With no error file to write to, the failure shows up as the recorded box checked below,
    // which names the routine in its text.
    globals().gErrFile.clear();
    SetDBType();
    // A failed call leaves gDBType empty but keeps gDateQuote as the plain quote, so QuotDate
    // still writes quoted literals afterwards.
    EXPECT_EQ(globals().gDBType, QString());
    EXPECT_EQ(globals().gDateQuote, QStringLiteral("'"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains(QLatin1String("basADODB_SetDBType")));
    globals() = saved;
}

// Strings in slash or dash form, QDate and QDateTime all come out as yyyy/MM/dd HH:mm:ss, with
// midnight when no time is given. A leap day passes only in a leap year: 2008/02/29 is written
// out, 2007/02/29 gives NULL. Month 13, hour 25, arbitrary text, an int and an invalid variant all
// give a bare NULL, never a quoted value.
TEST(DialectTest, QuotDateWritesTheDialectsLiteralOrNull)
{
    const struct
    {
        QVariant value;
        const char *quote;
        const char *literal;
    } cases[] = {
        {QStringLiteral("2006/03/15"), "'", "'2006/03/15 00:00:00'"},
        {QStringLiteral("2006/03/15"), "#", "#2006/03/15 00:00:00#"},
        {QStringLiteral("2006/03/15"), "TO_DATE",
         "TO_DATE('2006/03/15 00:00:00','YYYY/MM/DD HH24:MI:SS')"},
        {QStringLiteral("2006-03-15 18:30:05"), "'", "'2006/03/15 18:30:05'"},
        {QDate(2006, 3, 15), "'", "'2006/03/15 00:00:00'"},
        {QDateTime(QDate(2006, 3, 15), QTime(18, 30, 5)), "'", "'2006/03/15 18:30:05'"},
        {QStringLiteral("2008/02/29"), "'", "'2008/02/29 00:00:00'"},
        {QString(), "'", "NULL"},
        {QStringLiteral("2006/13/01"), "'", "NULL"},
        {QStringLiteral("2007/02/29"), "'", "NULL"},
        {QStringLiteral("2006/03/15 25:00"), "'", "NULL"},
        {QStringLiteral("x'); drop table a; --"), "'", "NULL"},
        {QVariant(42), "'", "NULL"},
        {QVariant(), "'", "NULL"},
    };
    GlobalSettings saved = globals();
    for (const auto &c : cases) {
        // The quote setting picks the form. With ' and # the timestamp sits between two of them.
        // With TO_DATE it becomes a quoted argument of TO_DATE, followed by the format mask.
        globals().gDateQuote = QString::fromUtf8(c.quote);
        EXPECT_EQ(QuotDate(c.value), QString::fromUtf8(c.literal))
            << c.value.toString().toStdString();
    }
    globals() = saved;
}

// Each single quote is doubled, only spaces are cut from both ends, and the result is wrapped in
// quotes. An all-space string therefore becomes the empty literal ''.
TEST(DialectTest, QuotStrDoublesQuotesAndTrimsSpaces)
{
    const struct
    {
        const char *text;
        const char *literal;
    } cases[] = {
        {"O'Brien", "'O''Brien'"},
        {"  S01  ", "'S01'"},
        {"", "''"},
        {"   ", "''"},
        {"' or '1'='1", "''' or ''1''=''1'"},
        {"\tA ", "'\tA'"}, // only spaces are trimmed
        {"營業", "'營業'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuotStr(QString::fromUtf8(c.text)), QString::fromUtf8(c.literal)) << c.text;
}
