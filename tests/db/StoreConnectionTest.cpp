/*
 * Tests ConnetStoreDB, which opens a store's database as globals().gStoreCnn. It looks up the
 * store's CompNo in the head office's Store table through globals().gCnn and reads a template
 * string and a scrambled password from id_apsys. It puts the company number in place of [DBNAME]
 * and appends PWD= with the unscrambled password. The previous store connection is closed before
 * the new one is opened. A failure answers false and puts its reason in the error argument.
 * setStoreTemplate drops gCnn while it rewrites id_apsys, so tests that call it reopen the head
 * office afterwards.
 */
#include "db/StoreConnection.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Encrypt.h"

#include "DbTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace rzt;

namespace {

// Stored scrambled in id_apsys, and expected in clear after PWD= in every opened store string.
const QString kStorePassword = QStringLiteral("StoreKey9");

class StoreConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString hq = suite.path(QStringLiteral("HQ.MDB"));
        // S01 and X'Y map to C001 and S02 to C002, whose files are made below. S03 maps to C003,
        // whose file is never made.
        test::makeSqliteFile(
            hq,
            QStringLiteral("create table Store (StoreID varchar(10), CompNo varchar(10));"
                           "insert into Store values ('S01', 'C001'), ('S02', 'C002'), ('S03', "
                           "'C003'), ('X''Y', 'C001');"
                           "create table id_apsys (APID varchar(10), ADOCntStr varchar(200), DBPWD "
                           "varchar(50));"));
        setStoreTemplate(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                         + suite.path(QStringLiteral("[DBNAME].MDB")));
        for (const char *company : {"C001", "C002"})
            test::makeSqliteFile(suite.path(QLatin1String(company) + QStringLiteral(".MDB")),
                                 QString());

        globals().gCnn = std::make_shared<db::Connection>(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + hq);
        globals().gCnn->open();
    }

    void setStoreTemplate(const QString &connectionString)
    {
        globals().gCnn.reset();
        // gCnn is released before this second connection writes id_apsys in the same file.
        db::Connection hq(QStringLiteral("Provider=SQLite;Data Source=")
                          + suite.path(QStringLiteral("HQ.MDB")));
        hq.open();
        hq.execute(QStringLiteral("delete from id_apsys"));
        // QuotStr doubles any quote in the template or the scrambled password, so both are
        // inserted as literals.
        hq.execute(
            QStringLiteral("insert into id_apsys values ('AP1', %1, %2)")
                .arg(QuotStr(connectionString), QuotStr(Encrypt(kStorePassword, kPasswordKey))));
    }

    void reopenHeadOffice()
    {
        globals().gCnn = std::make_shared<db::Connection>(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
            + suite.path(QStringLiteral("HQ.MDB")));
        globals().gCnn->open();
    }

    test::ScopedRecordingUi ui;
    test::SuiteFolder suite;
};

TEST_F(StoreConnectionTest, OpensTheStoreDatabaseNamedAfterItsCompanyNumber)
{
    // error starts out holding text, so the check below shows that success clears it.
    QString error = QStringLiteral("old");
    ASSERT_TRUE(ConnetStoreDB(QStringLiteral("S01"), error));
    EXPECT_EQ(error, QString());
    const std::shared_ptr<db::Connection> first = globals().gStoreCnn;
    ASSERT_TRUE(first && first->isOpen());
    // S01's CompNo, C001, replaced [DBNAME], and ;PWD= with the unscrambled password was appended.
    EXPECT_EQ(first->connectionString(),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                  + suite.path(QStringLiteral("C001.MDB")) + QStringLiteral(";PWD=")
                  + kStorePassword);

    // The caller's company number is used as given; the previous store closes.
    ASSERT_TRUE(ConnetStoreDB(QStringLiteral("any"), error, QStringLiteral("C002")));
    EXPECT_FALSE(first->isOpen());
    EXPECT_TRUE(globals()
                    .gStoreCnn->property(QStringLiteral("Data Source"))
                    .endsWith(QLatin1String("C002.MDB")));
}

TEST_F(StoreConnectionTest, ATemplateEndingWithASemicolonGetsNoSecond)
{
    setStoreTemplate(QStringLiteral("Provider=SQLite;Data Source=")
                     + suite.path(QStringLiteral("[DBNAME].MDB;")));
    reopenHeadOffice();
    QString error;
    ASSERT_TRUE(ConnetStoreDB(QStringLiteral("S02"), error));
    // The template's own trailing semicolon is kept, and PWD follows it directly.
    EXPECT_TRUE(globals().gStoreCnn->connectionString().endsWith(QLatin1String("C002.MDB;PWD=")
                                                                 + kStorePassword));
}

TEST_F(StoreConnectionTest, MissingRowsGiveTheirReasonAndLogTheStatement)
{
    QString error;
    // No Store row has id Q'Z. The logged lookup shows the quote doubled, so the id stayed a
    // single literal.
    EXPECT_FALSE(ConnetStoreDB(QStringLiteral("Q'Z"), error));
    EXPECT_EQ(error, QStringLiteral("該分店未建檔"));
    EXPECT_TRUE(suite.activityLog().contains(
        QLatin1String("=> Select CompNo From Store  Where StoreID = 'Q''Z'\r\n")));

    // A quote in the store id is part of the id.
    EXPECT_TRUE(ConnetStoreDB(QStringLiteral("X'Y"), error));

    // With no template row, the failure moves on to the next reason.
    globals().gCnn->execute(QStringLiteral("delete from id_apsys"));
    EXPECT_FALSE(ConnetStoreDB(QStringLiteral("S01"), error));
    EXPECT_EQ(error, QStringLiteral("未定義分店系統別"));
    // The template lookup takes an apid of QM or one starting with AP. The stored row is AP1.
    EXPECT_TRUE(suite.activityLog().contains(QLatin1String(
        "=> select adocntstr , dbpwd from id_apsys where apid = 'QM' or apid like 'AP%' \r\n")));
    EXPECT_FALSE(globals().gStoreCnn->isOpen()); // the previous store was closed first
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(StoreConnectionTest, AMissingStoreFileFailsAtOnceWithoutShowingThePassword)
{
    QString error;
    ASSERT_TRUE(ConnetStoreDB(QStringLiteral("S01"), error));
    const std::shared_ptr<db::Connection> previous = globals().gStoreCnn;

    EXPECT_FALSE(ConnetStoreDB(QStringLiteral("S03"), error)); // C003.MDB does not exist
    EXPECT_EQ(error, QStringLiteral("連接S03資料庫失敗"));
    EXPECT_FALSE(previous->isOpen());
    // No retries: a missing file does not come back within them.
    EXPECT_EQ(suite.activityLog().count(QLatin1String("Retry count")), 0);
    // The error log shows the string with its password as ****.
    EXPECT_TRUE(suite.errorLog().contains(QLatin1String("C003.MDB;PWD=****)")));
    EXPECT_FALSE(suite.errorLog().contains(kStorePassword));
}

TEST_F(StoreConnectionTest, AMissingStoreFileIsNeverCreatedWhateverTheProvider)
{
    for (const char *provider : {"Microsoft.Jet.OLEDB.4.0", "SQLite"}) {
        SCOPED_TRACE(provider);
        setStoreTemplate(QStringLiteral("Provider=%1;Data Source=").arg(QLatin1String(provider))
                         + suite.path(QStringLiteral("[DBNAME].MDB")));
        reopenHeadOffice();
        QString error;
        EXPECT_FALSE(ConnetStoreDB(QStringLiteral("S03"), error)); // C003.MDB does not exist
        EXPECT_EQ(error, QStringLiteral("連接S03資料庫失敗"));
        // Neither provider creates the file it failed to open.
        EXPECT_FALSE(QFileInfo::exists(suite.path(QStringLiteral("C003.MDB"))));
    }
    // A store database that is there is opened for reading only.
    QString error;
    ASSERT_TRUE(ConnetStoreDB(QStringLiteral("S01"), error));
    // Writing to an opened store throws Failure.
    EXPECT_THROW(globals().gStoreCnn->execute(QStringLiteral("create table t (x)")), Failure);
}

TEST_F(StoreConnectionTest, TestModeReachesStoresThroughTheMenuString)
{
    suite.writeIni(QStringLiteral("TestMode=1"));
    globals().gCnn->execute(QStringLiteral("drop table id_apsys"));
    const QString saved = QDir::currentPath();
    // The current folder is changed so that the relative Data Source C002 finds the file made
    // next. It is restored before any assertion can leave the test.
    QDir::setCurrent(suite.path(QString()));
    test::makeSqliteFile(QStringLiteral("C002"), QString());
    // With TestMode=1 and no id_apsys table, the store string comes from this menu string. Data
    // Source becomes the company number, other keys stay, and no PWD is appended.
    globals().gIDMenuCntStr
        = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=RZT;x=rzt");

    QString error;
    const bool opened = ConnetStoreDB(QStringLiteral("S02"), error);
    QDir::setCurrent(saved);
    ASSERT_TRUE(opened) << error.toStdString();
    EXPECT_EQ(globals().gStoreCnn->connectionString(),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C002;x=rzt"));
}

// A company number is a name, never syntax: one that would add a key to the
// connection string, quote or brace a value, or lead out of the template's
// folder makes the store unreachable before anything is opened. The store
// databases live in stores/; the suite folder above holds C001.MDB and a
// decoy database, which a number climbing out of stores/ would reach.
TEST_F(StoreConnectionTest, AHostileCompanyNumberMakesTheStoreUnreachable)
{
    QDir(suite.path(QString())).mkpath(QStringLiteral("stores"));
    test::makeSqliteFile(suite.path(QStringLiteral("stores/C001.MDB")), QString());
    test::makeSqliteFile(suite.path(QStringLiteral("decoy.MDB")), QString());
    setStoreTemplate(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                     + suite.path(QStringLiteral("stores/[DBNAME].MDB")));
    reopenHeadOffice();
    QString error;
    ASSERT_TRUE(ConnetStoreDB(QStringLiteral("S01"), error, QStringLiteral("C001")));

    const QString decoy = suite.path(QStringLiteral("decoy"));
    const QString hostile[] = {
        QStringLiteral("C001;Port=5433"),
        QStringLiteral("C001;Data Source=") + decoy,
        QStringLiteral(";Data Source=") + decoy,
        QStringLiteral("C001;PWD=x;Provider=SQLite"),
        QStringLiteral("../C001"),
        QStringLiteral("..\\C001"),
        QStringLiteral("../decoy"),
        decoy,
        QStringLiteral(".."),
        QStringLiteral("."),
        QStringLiteral("C001/"),
        QStringLiteral(".C001"),
        QStringLiteral("C001."),
        QStringLiteral("C0..01"),
        QStringLiteral("C001'"),
        QStringLiteral("\"C001\""),
        QStringLiteral("{C001}"),
        QStringLiteral("C001}"),
        QStringLiteral("C=001"),
        QStringLiteral("C 001"),
        QStringLiteral("C001") + QChar(0) + QStringLiteral(";Port=1"),
        QStringLiteral("C001\r\n2026-01-01 00:00:00 => forged"),
        QStringLiteral("C001\t"),
        QStringLiteral("C|001"),
        QStringLiteral("C#001"),
        QStringLiteral("C%3B001"),
        QStringLiteral("Ｃ001"),
        QString(QLatin1Char('C')).repeated(kMaxCompanyNumberLength + 1),
    };
    for (const QString &companyNumber : hostile) {
        SCOPED_TRACE(companyNumber.toStdString());
        // Each of these fails the plain-number check: a key separator, a quote or brace, a path
        // step, a control or full-width character, a stray symbol, or a length above
        // kMaxCompanyNumberLength.
        EXPECT_FALSE(isPlainCompanyNumber(companyNumber));
        const QString before = suite.activityLog();
        error = QStringLiteral("old");
        // The error names the store id, not the rejected number. The previous store is closed and
        // gStoreCnn stays set.
        EXPECT_FALSE(ConnetStoreDB(QStringLiteral("S01"), error, companyNumber));
        EXPECT_EQ(error, QStringLiteral("連接S01資料庫失敗"));
        ASSERT_TRUE(globals().gStoreCnn);
        EXPECT_FALSE(globals().gStoreCnn->isOpen());
        // Refused before any attempt: no retries were waited for.
        EXPECT_EQ(suite.activityLog(), before);
    }

    // The same when the number comes from table Store.
    globals().gCnn->execute(
        QStringLiteral("insert into Store values ('S09', '../C001'), ('S10', 'C001;x=1')"));
    // Numbers read from table Store are refused the same way as numbers passed in.
    for (const char *store : {"S09", "S10"}) {
        EXPECT_FALSE(ConnetStoreDB(QLatin1String(store), error));
        EXPECT_EQ(error, QStringLiteral("連接%1資料庫失敗").arg(QLatin1String(store)));
    }

    // Plain numbers: letters, digits, "-", "_" and single inner dots.
    for (const char *plain : {"C001", "c-01_a", "C.001", "2024.03.x", "A"})
        EXPECT_TRUE(isPlainCompanyNumber(QLatin1String(plain))) << plain;
    // Empty text is not a plain number.
    EXPECT_FALSE(isPlainCompanyNumber(QString()));
    // After all the refusals, a plain number still opens.
    EXPECT_TRUE(ConnetStoreDB(QStringLiteral("S01"), error, QStringLiteral("C001")));
}

// A store code holding line breaks goes into the activity log on its own
// line: every line of the log is one entry with its time stamp.
TEST_F(StoreConnectionTest, AStoreCodeCannotForgeLogLines)
{
    QString error;
    // Holds CRLF and a control character, to check how the log writes them.
    const QString store = QStringLiteral("Q\r\n2026-01-01 00:00:00 => forged\x01");
    EXPECT_FALSE(ConnetStoreDB(store, error));
    const QString log = suite.activityLog();
    const QStringList lines = log.split(QStringLiteral("\r\n"));
    // The log holds one entry plus the empty text after its final CRLF. The breaks and \x01 are
    // written as escapes.
    ASSERT_EQ(lines.size(), 2) << log.toStdString();
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_TRUE(lines[0].endsWith(
        QLatin1String("Where StoreID = 'Q\\r\\n2026-01-01 00:00:00 => forged\\x01'")))
        << log.toStdString();
}

TEST_F(StoreConnectionTest, WithoutAHeadOfficeConnectionTheFailureIsLoggedAndTheStoreNamed)
{
    globals().gCnn.reset();
    // Not the text of the store before: the log line names the store left out.
    QString error = QStringLiteral("連接S00資料庫失敗");
    EXPECT_FALSE(ConnetStoreDB(QStringLiteral("S01"), error));
    // error is overwritten with the message naming S01.
    EXPECT_EQ(error, QStringLiteral("連接S01資料庫失敗"));
    // The error log entry names the routine in parentheses, and no box is shown.
    EXPECT_TRUE(suite.errorLog().contains(QLatin1String("(fdRZT_ConnetStoreDB)")));
    EXPECT_TRUE(ui.boxes.empty());
}

} // namespace
