/*
 * Tests the message catalogue functions InitMsgDB, LocalMsg and IDMSG against a small database
 * file in a temporary suite folder, with a recording UI that captures message boxes instead of
 * showing them. InitMsgDB is called first to open the catalogue connection kept in globals(); the
 * lookups then fetch MsgText by MsgID and fill its numbered placeholders with the values given. A
 * catalogue that cannot be opened is reported by one information box, while failing lookups return
 * empty text and write to the suite's error log without any box.
 */
#include "startup/MessageCatalogue.h"
#include "db/Connection.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

using namespace rzt;

namespace {

// Placeholders in the catalogue are written "%%1", "%%2" and so on; "''" is SQL's escaped quote,
// so the id is It's; Empty's text is NULL.
const QString kCatalogue = QStringLiteral(
    "create table Msg (MsgID varchar(30), MsgText varchar(255));"
    "insert into Msg values ('Twice', 'A %%1 and %%1, then %%2 and %%3.'), ('Empty', NULL), "
    "('ProgStopRun', '程式停止執行'), ('It''s', 'quoted');");

class MessageCatalogueTest : public ::testing::Test
{
protected:
    // The catalogue file is looked for in the suite's program folder, under IDMSG.MDB unless the
    // settings name another file.
    QString cataloguePath(const QString &name = QStringLiteral("IDMSG.MDB")) const
    {
        return suite.programFolder() + QLatin1Char('/') + name;
    }

    test::ScopedRecordingUi ui;
    test::SuiteFolder suite;
};

TEST_F(MessageCatalogueTest, LooksMessagesUpAndFillsThePlaceholders)
{
    test::makeSqliteFile(cataloguePath(), kCatalogue);
    ASSERT_TRUE(InitMsgDB());
    EXPECT_TRUE(globals().gMsgCnn->isOpen());

    // For Twice: with no values the placeholders stay; one value fills both "%%1" and leaves the
    // rest; four values fill all three and the fourth, w, goes unused.
    const struct
    {
        const char *id;
        QStringList values;
        const char *text;
    } cases[] = {
        {"ProgStopRun", {}, "程式停止執行"},
        {"ErrorDate", {}, "ErrorDate"}, // not in the catalogue: the id itself
        {"Empty", {}, ""},
        {"It's", {}, "quoted"},
        {"Twice", {}, "A %%1 and %%1, then %%2 and %%3."},
        {"Twice", {QStringLiteral("x")}, "A x and x, then %%2 and %%3."},
        {"Twice",
         {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("w")},
         "A x and x, then y and z."},
    };
    for (const auto &c : cases) {
        // LocalMsg and IDMSG give the same text for every case.
        EXPECT_EQ(LocalMsg(QString::fromUtf8(c.id), c.values), QString::fromUtf8(c.text)) << c.id;
        EXPECT_EQ(IDMSG(QString::fromUtf8(c.id), c.values), QString::fromUtf8(c.text)) << c.id;
    }
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(suite.errorLog(), QString());
}

TEST_F(MessageCatalogueTest, AMissingCatalogueIsReportedAndLookupsLogTheirLabel)
{
    EXPECT_FALSE(InitMsgDB());
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The box text is a fixed prefix followed by the full path of the catalogue that failed to
    // open.
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("Error Open MSGDB:") + cataloguePath());
    EXPECT_EQ(ui.boxes[0].icon, MessageIcon::Information);

    // With no catalogue open, lookups give an empty string, not the id, and log an entry tagged
    // with the function's name.
    EXPECT_EQ(LocalMsg(QStringLiteral("ProgStopRun")), QString());
    EXPECT_EQ(IDMSG(QStringLiteral("Connect_IDMENU_Fail")), QString());
    const QString log = suite.errorLog();
    EXPECT_TRUE(log.contains(QLatin1String("(LocalMsg)")));
    EXPECT_TRUE(log.contains(QLatin1String("(IDMSG)")));
    EXPECT_EQ(ui.boxes.size(), 1u); // lookups never show a box
}

TEST_F(MessageCatalogueTest, AFileThatIsNoDatabaseIsReportedLikeAMissingOne)
{
    test::writeAll(cataloguePath(),
                   QByteArray("This is a text file, not a catalogue.\n").repeated(50));
    EXPECT_FALSE(InitMsgDB());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("Error Open MSGDB:") + cataloguePath());
    EXPECT_EQ(ui.boxes[0].icon, MessageIcon::Information);
    EXPECT_EQ(LocalMsg(QStringLiteral("ProgStopRun")), QString());
}

TEST_F(MessageCatalogueTest, TheSettingsFileNamesTheCatalogue)
{
    // The settings key IDMSG names the catalogue file in the program folder, replacing the default
    // name.
    suite.writeIni(QStringLiteral("IDMSG=OTHER.DB"));
    test::makeSqliteFile(cataloguePath(), kCatalogue); // the default name is not looked at
    EXPECT_FALSE(InitMsgDB());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              QStringLiteral("Error Open MSGDB:") + cataloguePath(QStringLiteral("OTHER.DB")));

    test::makeSqliteFile(cataloguePath(QStringLiteral("OTHER.DB")), kCatalogue);
    EXPECT_TRUE(InitMsgDB());
    EXPECT_EQ(LocalMsg(QStringLiteral("It's")), QStringLiteral("quoted"));
}

TEST_F(MessageCatalogueTest, ACatalogueWithoutItsTableAnswersEmptyAndLogs)
{
    // The file opens as a database, so InitMsgDB succeeds; only the lookup fails, logging and
    // showing no box.
    test::makeSqliteFile(cataloguePath(), QStringLiteral("create table Other (x int)"));
    ASSERT_TRUE(InitMsgDB());
    EXPECT_EQ(LocalMsg(QStringLiteral("ProgStopRun")), QString());
    EXPECT_TRUE(suite.errorLog().contains(QLatin1String("(LocalMsg)")));
    EXPECT_TRUE(ui.boxes.empty());
}

} // namespace
