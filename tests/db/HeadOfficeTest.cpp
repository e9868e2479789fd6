/*
 * Exercises the head-office connection. ConnectADO opens a connection string and retries up to
 * three times, with a pause between tries that the user can cancel. Each retry goes to the
 * activity log, and one failure entry with the password masked goes to the error log.
 * withDatabasePassword adds the password in the key the provider expects. InitGCNT reads the
 * stored settings, unscrambles DBPWD, connects, sets the dialect, and on failure shows a message
 * and ends by throwing ProgramEnd. The fixture writes settings, records UI output, reads back the
 * suite folder's logs and clears the network probe after every test.
 */
#include "db/HeadOffice.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Encrypt.h"
#include "shell/FailureRule.h"
#include "shell/SettingsStore.h"

#include "DbTestSupport.h"

#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace rzt;

namespace {

// Nothing listens on port 1 of the loopback: every attempt is refused at once.
const QString kSecret = QStringLiteral("TopSecret1");
// The password here is kSecret's text, so the tests can check that no log and no box ever holds
// it.
const QString kRefusedString = QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial "
                                              "Catalog=hq;User ID=rzt;Password=TopSecret1;");

class HeadOfficeTest : public ::testing::Test
{
protected:
    void TearDown() override { setNetworkProbe(nullptr); }

    // Writes the three settings InitGCNT reads: the application id QM, then the connection string
    // and the scrambled password, both stored under QM. The password goes through Encrypt, so
    // InitGCNT must unscramble it. An empty password is stored as empty text.
    void storeSettings(const QString &connectionString, const QString &password)
    {
        WriteSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID"),
                     QStringLiteral("QM"));
        WriteSetting(QStringLiteral("RV_QOP"), QStringLiteral("ADOCntStr"), QStringLiteral("QM"),
                     connectionString);
        WriteSetting(QStringLiteral("RV_QOP"), QStringLiteral("DBPWD"), QStringLiteral("QM"),
                     Encrypt(password, kPasswordKey));
    }

    // Runs InitGCNT and answers the exit status it ended the program with.
    std::optional<int> initEndsWith()
    {
        // InitGCNT ends the program by throwing ProgramEnd instead of exiting, so the exit status
        // can be caught here. nullopt means it returned normally.
        try {
            InitGCNT();
        } catch (const ProgramEnd &end) {
            return end.exitStatus();
        }
        return std::nullopt;
    }

    test::ScopedRecordingUi ui;
    test::SuiteFolder suite;
};

TEST_F(HeadOfficeTest, ConnectAdoRetriesThreeTimesThenLogsTheMaskedString)
{
    std::shared_ptr<db::Connection> cnn;
    // All three retries are refused, so the call answers false after the last one.
    EXPECT_FALSE(ConnectADO(kRefusedString, cnn));
    ASSERT_TRUE(cnn); // a new connection object, even when it did not open
    EXPECT_FALSE(cnn->isOpen());

    const QString activity = suite.activityLog();
    // Each retry line is a time stamp, the count digit and a CRLF ending. The multiline option
    // makes ^ and $ match at every line, so the captured digits give the order of the tries, 1, 2,
    // 3.
    const QRegularExpression retryLine(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} => Retry count = (\\d)\r$"),
        QRegularExpression::MultilineOption);
    QStringList counts;
    for (auto it = retryLine.globalMatch(activity); it.hasNext();)
        counts << it.next().captured(1);
    EXPECT_EQ(counts,
              (QStringList {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

    const QString errors = suite.errorLog();
    // The error log holds one entry for the whole call, not one per try.
    EXPECT_EQ(errors.count(QStringLiteral("處理程序:")), 1);
    // The entry starts with the first 40 characters of the string, which end at "127.0.0.", before
    // the password. The full string appears with its password shown as ****.
    EXPECT_TRUE(errors.contains(QStringLiteral("(ConnectADO:") + kRefusedString.left(40)));
    EXPECT_TRUE(errors.contains(QLatin1String("Password=****;")));
    EXPECT_FALSE(errors.contains(kSecret));
    EXPECT_FALSE(activity.contains(kSecret));
    EXPECT_TRUE(ui.boxes.empty()); // the caller reports
}

// A user who presses 取消 a little into the first pause between the tries:
// the pause asks every slice whether to go on.
class StoppingUi : public test::RecordingUserInterface
{
public:
    // Answers go on for the first four calls and no on the fifth. waited keeps the largest waited
    // value any call reported.
    bool progress(const RunProgress &progress) override
    {
        ++calls;
        waited = std::max(waited, progress.waited);
        return calls < 5;
    }
    int calls = 0;
    int waited = -1;
};

TEST_F(HeadOfficeTest, ConnectAdoStopsBetweenItsTriesWhenTheUserCancels)
{
    StoppingUi stopping;
    setUserInterface(&stopping);
    std::shared_ptr<db::Connection> cnn;
    // The no makes ConnectADO throw RunCancelled instead of returning false.
    EXPECT_THROW(ConnectADO(kRefusedString, cnn), RunCancelled);
    // The fixture's recording UI is put back before the checks, so later output is recorded again.
    setUserInterface(&ui);
    // Once before the first retry, then each slice of its pause until the no.
    EXPECT_EQ(stopping.calls, 5);
    // No call reported a waited value above zero, so every call came before any time of the pause
    // had been counted.
    EXPECT_EQ(stopping.waited, 0);
    // Only the first try's retry line was written before the stop.
    EXPECT_EQ(suite.activityLog().count(QLatin1String("Retry count")), 1);
    // Stopped, not failed: nothing in the error log.
    EXPECT_EQ(suite.errorLog(), QString());
}

TEST_F(HeadOfficeTest, ConnectAdoOpensAtTheFirstAttemptWithoutRetries)
{
    const QString file = suite.path(QStringLiteral("HQ.MDB"));
    // The Jet provider string below opens this SQLite file.
    test::makeSqliteFile(file, QString());
    std::shared_ptr<db::Connection> cnn;
    ASSERT_TRUE(
        ConnectADO(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file, cnn, 5));
    EXPECT_TRUE(cnn->isOpen());
    EXPECT_EQ(cnn->connectionTimeout(), 9);
    EXPECT_EQ(cnn->commandTimeout(), 5);
    // The first attempt opened, so no retry line was written.
    EXPECT_EQ(suite.activityLog(), QString());
}

// A password goes after a semicolon as Password=, and Jet strings get the Jet OLEDB:Database
// Password key instead. A string that already contains "password" in any case is left as it is. An
// empty password is still appended, as Password=;.
TEST(HeadOfficePasswordTest, PasswordIsAddedAsTheSuiteDoes)
{
    const struct
    {
        const char *stored;
        const char *password;
        const char *used;
    } cases[] = {
        {"Provider=SQLOLEDB;Data Source=hq", "pw", "Provider=SQLOLEDB;Data Source=hq;Password=pw;"},
        {"Provider=SQLOLEDB;Data Source=hq", "", "Provider=SQLOLEDB;Data Source=hq;Password=;"},
        {"Provider=SQLOLEDB;password=own", "pw", "Provider=SQLOLEDB;password=own"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb", "pw",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=pw;"},
        {".Jet.x", "pw", ".Jet.x;Password=pw;"}, // only after the first character
        // A password that would be cut short is quoted, so that all of it
        // reaches the driver and none of it escapes the mask.
        {"Provider=SQLOLEDB;Data Source=hq", "se;cr\"et",
         "Provider=SQLOLEDB;Data Source=hq;Password=\"se;cr\"\"et\";"},
        {"Provider=SQLOLEDB;Data Source=hq", "=x ",
         "Provider=SQLOLEDB;Data Source=hq;Password=\"=x \";"},
    };
    for (const auto &c : cases) {
        const QString used
            = withDatabasePassword(QString::fromUtf8(c.stored), QString::fromUtf8(c.password));
        EXPECT_EQ(used, QString::fromUtf8(c.used));
        // These checks run only where a password was actually appended: it is not empty and the
        // stored string had no password key. Parsing the result must give back the exact password,
        // and masking must hide even its first two characters.
        if (!QByteArray(c.password).isEmpty() && !QByteArray(c.stored).contains("assword")) {
            EXPECT_EQ(db::ConnectionString::parse(used).entries().constLast().value,
                      QString::fromUtf8(c.password))
                << c.password;
            EXPECT_FALSE(db::maskPasswords(used).contains(QString::fromUtf8(c.password).left(2)))
                << c.password;
        }
    }
}

TEST_F(HeadOfficeTest, InitGcntOpensTheStoredStringWithTheUnscrambledPassword)
{
    const QString file = suite.path(QStringLiteral("HQ.MDB"));
    test::makeSqliteFile(file, QString());
    storeSettings(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file,
                  QStringLiteral("pw"));

    EXPECT_TRUE(InitGCNT());
    const GlobalSettings &g = globals();
    EXPECT_EQ(g.gAppID, QStringLiteral("QM"));
    EXPECT_EQ(g.gDBPwd, QStringLiteral("pw"));
    // The stored string was a Jet one, so the unscrambled password went in under the Jet-specific
    // key.
    EXPECT_TRUE(g.gGCNT.endsWith(QLatin1String(";Jet OLEDB:Database Password=pw;")));
    ASSERT_TRUE(g.gCnn);
    EXPECT_TRUE(g.gCnn->isOpen());
    EXPECT_EQ(g.gDBType, QStringLiteral("ACCESS"));
    EXPECT_EQ(g.gDateQuote, QStringLiteral("#"));
    // The property is asked for in lower case and still answers the Data Source value, so the key
    // lookup ignores case.
    EXPECT_EQ(g.gCnn->property(QStringLiteral("data source")), file);
    EXPECT_TRUE(ui.boxes.empty());
}

// Once the head-office password is held the process writes no core file
// and cannot be read by a debugger. In a child, which keeps this process
// as it was.
TEST_F(HeadOfficeTest, HoldingThePasswordMakesTheProcessUndumpable)
{
    const QString file = suite.path(QStringLiteral("HQ.MDB"));
    test::makeSqliteFile(file, QString());
    storeSettings(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file,
                  QStringLiteral("pw"));
    // The dumpable flag is changed only inside the child, so this process and the tests after it
    // keep their setting.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As a program starts (an earlier InitGCNT of this process may have
        // changed it).
        const bool before = ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) == 0
            && ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 1;
        const bool opened = InitGCNT();
        const int after = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
        ::_exit(!before ? 3 : !opened ? 5 : after == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: still dumpable; 3: not dumpable before; 5: not opened";
}

// With nothing stored, InitGCNT shows one error box and ends with kStartupEndStatus. No connection
// was tried, so the error log stays empty.
TEST_F(HeadOfficeTest, InitGcntWithoutAStringEndsTheProgram)
{
    EXPECT_EQ(initEndsWith(), kStartupEndStatus);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              QStringLiteral("未設定連線字串!\r\n請系統管理人員檢查主選單系統設定"));
    EXPECT_EQ(ui.boxes[0].icon, MessageIcon::Error);
    EXPECT_EQ(suite.errorLog(), QString());
}

TEST_F(HeadOfficeTest, InitGcntUnreachableShowsTheStringWithoutItsPassword)
{
    // A probe that reports the network as up sends the failure to a box showing the masked string,
    // not to the no-network dialog.
    setNetworkProbe([] { return true; });
    // The stored string has no password, so InitGCNT appends Password= with kSecret, which the box
    // shows as ****.
    storeSettings(QStringLiteral(
                      "Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial Catalog=hq;User ID=rzt"),
                  kSecret);
    EXPECT_EQ(initEndsWith(), kStartupEndStatus);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              QStringLiteral("連線失敗!\r\nProvider=PostgreSQL;Data Source=127.0.0.1:1;"
                             "Initial Catalog=hq;User ID=rzt;Password=****;\r\n"));
    EXPECT_EQ(ui.boxes[0].icon, MessageIcon::Error);
    EXPECT_FALSE(suite.errorLog().contains(kSecret));
    EXPECT_TRUE(suite.errorLog().contains(QLatin1String("(ConnectADO:")));
    // All three retries ran before InitGCNT ended the program.
    EXPECT_EQ(suite.activityLog().count(QLatin1String("Retry count")), 3);
}

TEST_F(HeadOfficeTest, InitGcntWithoutNetworkSaysSoInTheMessageDialog)
{
    // A probe answering false makes InitGCNT show the OK-only dialog that names the network
    // instead of a box. Its captions are checked too.
    setNetworkProbe([] { return false; });
    storeSettings(kRefusedString, QString());
    EXPECT_EQ(initEndsWith(), kStartupEndStatus);
    EXPECT_TRUE(ui.boxes.empty());
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].text,
              QStringLiteral("連線失敗!\r\n[原因]網路已斷線, 請檢查集線器/路由器!!"));
    EXPECT_EQ(ui.dialogs[0].title, QString());
    EXPECT_TRUE(ui.dialogs[0].onlyOk);
    EXPECT_EQ(ui.dialogs[0].okCaption, QStringLiteral("確定"));
    EXPECT_EQ(ui.dialogs[0].cancelCaption, QStringLiteral("取消"));
    EXPECT_FALSE(suite.errorLog().contains(kSecret));
}

} // namespace
