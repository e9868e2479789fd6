/*
 * Exercises SetRight, which reads a one-start hand-over from the settings store: the menu
 * connection string, the group and the user. It then looks the user up in ID_User and the group's
 * row for gAppID and the program in ID_Right. From there it either refuses with a text from the
 * message catalogue or hides the buttons of withheld rights on a ButtonHost. Each test first
 * writes a single ID_Right row and the hand-over. reason starts as "old", so a test can see it
 * overwritten.
 */
#include "startup/RightsCheck.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "shell/SettingsStore.h"
#include "startup/ButtonHost.h"
#include "startup/MessageCatalogue.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

using namespace rzt;

namespace {

class RecordingWindow : public ButtonHost
{
public:
    // Accepts every name and keeps the names in call order, so a test can compare the exact
    // sequence of hidden buttons.
    bool hideButton(const QString &name) override
    {
        hidden << name;
        return true;
    }
    QStringList hidden;
};

class RightsCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::makeSqliteFile(
            suite.programFolder() + QStringLiteral("/IDMSG.MDB"),
            QStringLiteral("create table Msg (MsgID varchar(30), MsgText varchar(255));"
                           "insert into Msg values ('ErrorNoUserRec', 'no user'), "
                           "('ErrorNoRightRec', 'no right'),"
                           "('ErrorNoRunRight', 'may not run'), ('Connect_IDMENU_Fail', 'menu "
                           "unreachable');"));
        // The catalogue must sit in the program folder before InitMsgDB runs. Its four texts are
        // what the refusal reasons are compared against.
        ASSERT_TRUE(InitMsgDB());
        menuFile = suite.path(QStringLiteral("MENU.MDB"));
        // The doubled quote stores the user O'Neil. A later test uses it to show that a quote in a
        // user name is matched as part of the value.
        test::makeSqliteFile(menuFile,
                             QStringLiteral("create table ID_User (UserID varchar(20));"
                                            "insert into ID_User values ('U1'), ('O''Neil');"
                                            "create table ID_Right (GrpID varchar(20), APID "
                                            "varchar(10), ProgID varchar(20), RFlag varchar(1),"
                                            " AFlag varchar(1), QFlag varchar(1), UFlag "
                                            "varchar(1), DFlag varchar(1), PFlag varchar(1));"));
        // SetRight matches ID_Right.APID against gAppID, which is why grant writes its rows with
        // 'QM'.
        globals().gAppID = QStringLiteral("QM");
    }

    void handOver(const QString &user, const QString &group, const QString &menu = QString())
    {
        // An empty menu means the suite's own menu file, written as a Jet provider string. This is
        // the same file that grant opens with an SQLite provider string.
        const QString cs = menu.isEmpty()
            ? QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + menuFile
            : menu;
        WriteSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("IDMENUCNTSTR"),
                     cs);
        WriteSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("GrpID"), group);
        WriteSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID"), user);
    }

    void grant(const QString &flags, const QString &group = QStringLiteral("G1"))
    {
        db::Connection menu(QStringLiteral("Provider=SQLite;Data Source=") + menuFile);
        menu.open();
        // Deleting first leaves exactly one right row, so each grant replaces the previous one.
        menu.execute(QStringLiteral("delete from ID_Right"));
        // flags is spliced in raw as the six values RFlag through PFlag, which lets cases pass
        // NULL or ''. The group goes through QuotStr, so a quote in it stays part of the value.
        menu.execute(QStringLiteral("insert into ID_Right values (%1, 'QM', 'RZT0301', %2)")
                         .arg(QuotStr(group), flags));
    }

    QString setting(const char *key) const
    {
        return ReadSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QLatin1String(key),
                           QStringLiteral("absent"));
    }

    test::ScopedRecordingUi ui;
    test::SuiteFolder suite;
    QString menuFile;
    RecordingWindow window;
    QString reason = QStringLiteral("old");
};

TEST_F(RightsCheckTest, AGrantedUserRunsAndTheHandOverIsCleared)
{
    grant(QStringLiteral("'Y', 'Y', 'Y', 'Y', 'Y', 'Y'"));
    handOver(QStringLiteral("U1"), QStringLiteral("G1"));
    EXPECT_TRUE(
        SetRight(QStringLiteral("rzt0301"), reason, &window)); // ProgID compared upper-cased
    // A granted run clears reason from "old" to empty.
    EXPECT_EQ(reason, QString());
    EXPECT_TRUE(window.hidden.isEmpty());
    EXPECT_EQ(globals().gUserID, QStringLiteral("U1"));
    EXPECT_EQ(globals().gGrpID, QStringLiteral("G1"));
    EXPECT_EQ(globals().gIDMenuCntStr,
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + menuFile);
    // The keys read back as empty rather than as the "absent" default. This shows the hand-over
    // was overwritten with empty values, not removed.
    for (const char *key : {"IDMENUCNTSTR", "GrpID", "UserID"})
        EXPECT_EQ(setting(key), QString()) << key;

    // User and group serve one start: a second start finds no user.
    WriteSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("IDMENUCNTSTR"),
                 globals().gIDMenuCntStr);
    // Only the connection string is put back. UserID is still empty, so no user is found and the
    // reason is the catalogue's ErrorNoUserRec text.
    EXPECT_FALSE(SetRight(QStringLiteral("RZT0301"), reason, &window));
    EXPECT_EQ(reason, QStringLiteral("no user"));
}

TEST_F(RightsCheckTest, RunFlagRefusesOnlyAnUpperCaseN)
{
    const struct
    {
        const char *rflag;
        bool allowed;
    } cases[] = {{"'N'", false}, {"'n'", true}, {"''", true}, {"NULL", true}, {"'Y'", true}};
    for (const auto &c : cases) {
        grant(QString::fromUtf8(c.rflag) + QStringLiteral(", 'Y', 'Y', 'Y', 'Y', 'Y'"));
        handOver(QStringLiteral("U1"), QStringLiteral("G1"));
        reason = QStringLiteral("old");
        EXPECT_EQ(SetRight(QStringLiteral("RZT0301"), reason, &window), c.allowed) << c.rflag;
        EXPECT_EQ(reason, c.allowed ? QString() : QStringLiteral("may not run")) << c.rflag;
    }
}

TEST_F(RightsCheckTest, ButtonsOfWithheldRightsAreHiddenInOrder)
{
    // The flags are in column order R, A, Q, U, D, P. For the A, Q, U and D flags, anything other
    // than 'Y' hides buttons: 'N' hides cmdAddnew, '' hides both cmdQuery and cmdBrowse, 'y' hides
    // cmdUpdate and NULL hides cmdDelete.
    grant(QStringLiteral("'Y', 'N', '', 'y', NULL, 'Y'"));
    handOver(QStringLiteral("U1"), QStringLiteral("G1"));
    EXPECT_TRUE(SetRight(QStringLiteral("RZT0301"), reason, &window));
    EXPECT_EQ(window.hidden,
              (QStringList {QStringLiteral("cmdAddnew"), QStringLiteral("cmdQuery"),
                            QStringLiteral("cmdBrowse"), QStringLiteral("cmdUpdate"),
                            QStringLiteral("cmdDelete")}));
}

TEST_F(RightsCheckTest, UnknownUsersAndGroupsAreRefusedWithTheCataloguesText)
{
    // The group with a quote in it is granted. The unknown user is still refused, on the user
    // lookup, with the ErrorNoUserRec text.
    grant(QStringLiteral("'Y', 'Y', 'Y', 'Y', 'Y', 'Y'"), QStringLiteral("G'1"));
    handOver(QStringLiteral("nobody"), QStringLiteral("G'1"));
    EXPECT_FALSE(SetRight(QStringLiteral("RZT0301"), reason, &window));
    EXPECT_EQ(reason, QStringLiteral("no user"));

    // Quotes in user and group are part of the values.
    handOver(QStringLiteral("O'Neil"), QStringLiteral("G'1"));
    EXPECT_TRUE(SetRight(QStringLiteral("RZT0301"), reason, &window));

    // The whole text is taken as one group name, so no ID_Right row matches and the reason is
    // ErrorNoRightRec.
    handOver(QStringLiteral("U1"), QStringLiteral("G1' or '1'='1"));
    EXPECT_FALSE(SetRight(QStringLiteral("RZT0301"), reason, &window));
    EXPECT_EQ(reason, QStringLiteral("no right"));

    handOver(QStringLiteral("U1"), QStringLiteral("G'1"));
    // A ProgID that has no row is refused the same way. None of these refusals shows a message
    // box.
    EXPECT_FALSE(SetRight(QStringLiteral("RZT0302"), reason, &window));
    EXPECT_EQ(reason, QStringLiteral("no right"));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(RightsCheckTest, AnUnreachableMenuDatabaseIsShownWithoutItsPassword)
{
    handOver(QStringLiteral("U1"), QStringLiteral("G1"),
             QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial Catalog=QM35MENU;"
                            "User ID=sa;Password=MenuSecret7"));
    EXPECT_FALSE(SetRight(QStringLiteral("RZT0301"), reason, &window));
    // The expected text is the catalogue text, a CRLF, and then the connection string with the
    // password value replaced by four asterisks. The same text goes to the box, to reason and to
    // gMsg, and neither log may contain the real password.
    const QString expected
        = QStringLiteral("menu unreachable\r\nProvider=PostgreSQL;Data Source=127.0.0.1:1;"
                         "Initial Catalog=QM35MENU;User ID=sa;Password=****");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, expected);
    EXPECT_EQ(ui.boxes[0].icon, MessageIcon::Error);
    EXPECT_EQ(reason, expected);
    EXPECT_EQ(globals().gMsg, expected);
    EXPECT_FALSE(suite.errorLog().contains(QLatin1String("MenuSecret7")));
    EXPECT_FALSE(suite.activityLog().contains(QLatin1String("MenuSecret7")));
}

// No hand-over (none written, or used up by another start): nothing is
// connected to, so nothing is retried and no driver error is logged; the
// reason names rzt-handoff.
TEST_F(RightsCheckTest, AMissingHandOverIsSaidWithoutConnecting)
{
    // Writing all three keys empty stands for a hand-over that was never written or has already
    // been used.
    for (const char *key : {"IDMENUCNTSTR", "GrpID", "UserID"})
        WriteSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QLatin1String(key), QString());
    EXPECT_FALSE(handOverWaiting());
    EXPECT_FALSE(SetRight(QStringLiteral("RZT0301"), reason, &window));
    EXPECT_EQ(reason, missingHandOverText());
    EXPECT_TRUE(reason.contains(QLatin1String("rzt-handoff")));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(suite.errorLog(), QString());
    EXPECT_FALSE(suite.activityLog().contains(QLatin1String("Retry")));

    // Writing a hand-over is enough for handOverWaiting to become true, with no connection made.
    handOver(QStringLiteral("U1"), QStringLiteral("G1"));
    EXPECT_TRUE(handOverWaiting());
}

} // namespace
