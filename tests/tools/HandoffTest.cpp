// rzt-handoff writes what the program reads at start-up, keeps the
// password scrambled and out of every output, and runs the command after it.

#include "ToolsTestSupport.h"

#include "common/Handoff.h"

#include "db/Encrypt.h"
#include "shell/Failure.h"
#include "shell/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <cstdlib>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Path of the rzt-handoff binary, taken from the RZT_HANDOFF_EXE macro set for the build. Most
// tests start this program instead of calling its code. The takePassword and writeHandoff tables
// at the end call the library functions directly.
const QString kHandoff = QStringLiteral(RZT_HANDOFF_EXE);

// Each test gets a fresh QTemporaryDir. settings.ini does not exist until the tool writes it, and
// the directory and everything in it is removed when the test ends.
class HandoffTest : public ::testing::Test
{
protected:
    // Builds the required options with fixed values that the tests read back: user U1, group G1,
    // the menu connection, and app id AP9. AP9 is also the key under which the head-office
    // connection and the scrambled password are stored. Only the head-office connection varies;
    // callers append more options, or a -- and a command.
    QStringList arguments(const QString &connection) const
    {
        return {QStringLiteral("--settings"),   settingsFile(),
                QStringLiteral("--user"),       QStringLiteral("U1"),
                QStringLiteral("--group"),      QStringLiteral("G1"),
                QStringLiteral("--menu"),       QStringLiteral("Provider=SQLite;Data Source=/m.db"),
                QStringLiteral("--connection"), connection,
                QStringLiteral("--app-id"),     QStringLiteral("AP9")};
    }
    QString settingsFile() const { return m_dir.filePath(QStringLiteral("settings.ini")); }
    // Opens a new SettingsStore on each call, so it reads what the tool process left in the file
    // rather than anything held in this process.
    QString read(const char *app, const char *section, const QString &key) const
    {
        return rzt::SettingsStore(settingsFile())
            .read(QLatin1String(app), QLatin1String(section), key);
    }
    // Reads the scrambled value under RV_QOP/DBPWD for AP9 and passes it through rzt::Encrypt with
    // kPasswordKey. The tests expect this to give back the plain password, so the same call turns
    // the stored form back.
    QString storedPassword() const
    {
        return rzt::Encrypt(read("RV_QOP", "DBPWD", QStringLiteral("AP9")), rzt::kPasswordKey);
    }
    // Starts from this process's environment but always drops RZT_DB_PASSWORD, so a value set
    // around the test run never reaches the tool. Only a non-null password puts it back; an empty
    // but non-null string would set it to empty.
    static QProcessEnvironment environment(const QString &password = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("RZT_DB_PASSWORD"));
        if (!password.isNull())
            env.insert(QStringLiteral("RZT_DB_PASSWORD"), password);
        return env;
    }

    QTemporaryDir m_dir;
};

TEST_F(HandoffTest, WritesTheValuesThenRunsTheCommand)
{
    // The password holds a quote, a semicolon and a percent sign, so the round trip below shows
    // that such characters come back unchanged.
    const QString password = QStringLiteral("s3cr'et;%RV");
    QStringList args = arguments(QStringLiteral("Provider=SQLOLEDB;Data Source=srv;User ID=sa"));
    // Everything after -- is the command. The tool writes the values first, then the shell prints
    // started and exits with 7, and that status is what the run reports.
    args << QStringLiteral("--pay-type3-ni") << QStringLiteral("y") << QStringLiteral("--")
         << QStringLiteral("sh") << QStringLiteral("-c") << QStringLiteral("echo started; exit 7");
    const rzt::test::ToolRun run = rzt::test::runTool(kHandoff, args, environment(password));

    EXPECT_EQ(run.exitCode, 7);
    EXPECT_EQ(run.out, QStringLiteral("started\n"));
    // Neither output stream may carry the password, not even inside a message.
    EXPECT_FALSE(run.out.contains(password) || run.err.contains(password));
    EXPECT_EQ(read("SYS", "ID", QStringLiteral("APID")), QStringLiteral("AP9"));
    EXPECT_EQ(read("SYS", "ID", QStringLiteral("UserID")), QStringLiteral("U1"));
    EXPECT_EQ(read("SYS", "ID", QStringLiteral("GrpID")), QStringLiteral("G1"));
    EXPECT_EQ(read("SYS", "ID", QStringLiteral("IDMENUCNTSTR")),
              QStringLiteral("Provider=SQLite;Data Source=/m.db"));
    EXPECT_EQ(read("RV_QOP", "ADOCntStr", QStringLiteral("AP9")),
              QStringLiteral("Provider=SQLOLEDB;Data Source=srv;User ID=sa"));
    EXPECT_EQ(storedPassword(), password);
    // --pay-type3-ni y lands as QM3/QM0301/chkPayType3NI.
    EXPECT_EQ(read("QM3", "QM0301", QStringLiteral("chkPayType3NI")), QStringLiteral("y"));
    // Options not given are not written.
    EXPECT_EQ(read("QM3", "QM0301", QStringLiteral("chkFreeAmt2")), QString());

    // Scans the raw bytes of the file, so the plain password must be missing from every key, not
    // just from DBPWD.
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(password.toUtf8()));
}

// --remember keeps the hand-over for the launcher (rzt0301 --launch): the
// values it hands over at every start, but not the password, which stays
// scrambled where the hand-over keeps it. Without it nothing is kept.
TEST_F(HandoffTest, RemembersTheValuesForTheLauncherWithoutThePassword)
{
    const QString password = QStringLiteral("kept-apart");
    const QString connection
        = QStringLiteral("Provider=PostgreSQL;Data Source=h;Initial Catalog=qm;User ID=r");
    // The first run has no --remember, so rememberedHandoff finds nothing afterwards.
    rzt::test::ToolRun run = rzt::test::runTool(kHandoff, arguments(connection), environment(password));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(rzt::tools::rememberedHandoff(rzt::SettingsStore(settingsFile())));

    // arguments() returns a fresh list, so << adds --remember to this run's options only.
    run = rzt::test::runTool(kHandoff, arguments(connection) << QStringLiteral("--remember"),
                             environment(password));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::optional<rzt::tools::HandoffValues> kept
        = rzt::tools::rememberedHandoff(rzt::SettingsStore(settingsFile()));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->appId, QStringLiteral("AP9"));
    EXPECT_EQ(kept->userId, QStringLiteral("U1"));
    EXPECT_EQ(kept->groupId, QStringLiteral("G1"));
    EXPECT_EQ(kept->menuConnection, QStringLiteral("Provider=SQLite;Data Source=/m.db"));
    EXPECT_EQ(kept->headOfficeConnection, connection);
    // The kept values carry no password; it lives only in scrambled form under DBPWD, as
    // storedPassword shows.
    EXPECT_TRUE(kept->password.isEmpty());
    EXPECT_EQ(storedPassword(), password);
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(password.toUtf8()));

    // The start takes the hand-over; what the launcher keeps stays.
    rzt::SettingsStore(settingsFile())
        .take(QStringLiteral("SYS"), QStringLiteral("ID"),
              {QStringLiteral("UserID"), QStringLiteral("GrpID"), QStringLiteral("IDMENUCNTSTR")});
    // rememberedHandoff still returns a value after UserID, GrpID and IDMENUCNTSTR are removed
    // from SYS/ID. So what --remember kept is stored apart from those keys.
    ASSERT_TRUE(rzt::tools::rememberedHandoff(rzt::SettingsStore(settingsFile())));
}

// The command takes rzt-handoff's place (the same process: "$$" of the
// shell is the id of the process the caller started), without the password
// in its environment, and ends as the caller sees it: its own exit status,
// or the signal that ended it.
TEST_F(HandoffTest, TheCommandTakesItsPlaceWithoutThePassword)
{
    // ${RZT_DB_PASSWORD-unset} prints unset only when the variable is absent; a blanked variable
    // would print an empty word, so the output tells removal from blanking. The second script
    // makes the shell send SIGTERM to its own process.
    const struct
    {
        const char *script;
        bool signalled;
        int status; // exit status or signal
    } cases[] = {
        {"echo $$ ${RZT_DB_PASSWORD-unset}; exit 7", false, 7},
        {"echo $$ ${RZT_DB_PASSWORD-unset}; kill -TERM $$", true, SIGTERM},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        QStringList args = arguments(QStringLiteral("Provider=SQLOLEDB;Data Source=srv"));
        args << QStringLiteral("--") << QStringLiteral("sh") << QStringLiteral("-c")
             << QString::fromUtf8(c.script);
        // The test forks and execs the tool itself instead of using runTool, so it knows the pid
        // of the very process it started and gets the raw wait status. words owns the bytes and
        // must outlive argv, which only points into them.
        std::vector<QByteArray> words {QFile::encodeName(kHandoff)};
        for (const QString &argument : std::as_const(args))
            words.push_back(argument.toUtf8());
        std::vector<char *> argv;
        for (QByteArray &word : words)
            argv.push_back(word.data());
        // execv needs the argument vector to end with a null pointer.
        argv.push_back(nullptr);

        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // In the child, stdout goes to the pipe, the password is set in the real environment, and
        // the tool replaces the child. _exit(127) runs only if execv fails, and it skips the test
        // framework's cleanup in the copied process.
        if (child == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::setenv("RZT_DB_PASSWORD", "pw-in-env", 1);
            ::execv(argv.front(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // read returns 0 only after every write end of the pipe is closed. The parent's own copy
        // is closed just above; without that the loop below would never end.
        QByteArray said;
        char buffer[256];
        for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, got);
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        // The shell's $$ must equal the forked pid: child 4242 must print "4242 unset". This holds
        // only if the tool exec'd the command in its own place rather than starting a new process.
        EXPECT_EQ(said, QByteArray::number(child) + " unset\n");
        // In the signal case the wait status must say the process was killed, and by SIGTERM, not
        // that it exited.
        if (c.signalled) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), c.status);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), c.status);
        }
        // The password from the environment is still stored, scrambled, even though the command
        // ran afterwards.
        EXPECT_EQ(storedPassword(), QStringLiteral("pw-in-env"));
    }
}

TEST_F(HandoffTest, PasswordFromStandardInputOrTakenOutOfTheString)
{
    QStringList args = arguments(QStringLiteral("Provider=SQLOLEDB;Data Source=srv"));
    args << QStringLiteral("--password-stdin");
    // No password is in the environment, so standard input is the only source. The trailing
    // newline is not part of the stored password.
    ASSERT_EQ(rzt::test::runTool(kHandoff, args, environment(), "from-stdin\n").exitCode, 0);
    EXPECT_EQ(storedPassword(), QStringLiteral("from-stdin"));

    // This run uses the same settings file, so it overwrites DBPWD. The quoted Jet database
    // password is taken out of the string, its quotes are dropped, and the remaining keys stay in
    // order.
    ASSERT_EQ(rzt::test::runTool(
                  kHandoff,
                  arguments(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/hq.db;"
                                           "Jet OLEDB:Database Password=\"a;b\";Mode=Read")),
                  environment())
                  .exitCode,
              0);
    EXPECT_EQ(storedPassword(), QStringLiteral("a;b"));
    EXPECT_EQ(read("RV_QOP", "ADOCntStr", QStringLiteral("AP9")),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/hq.db;Mode=Read"));
}

// A password nested in the ODBC string of Extended Properties is taken out
// like any other: stored scrambled only, and handed back to the driver.
TEST_F(HandoffTest, NestedPasswordIsStoredScrambledOnly)
{
    const QString connection = QStringLiteral(
        "Provider=MSDASQL;Extended Properties=\"Driver={PostgreSQL Unicode};Server=h;"
        "PWD=secret1;\"");
    const rzt::test::ToolRun run
        = rzt::test::runTool(kHandoff, arguments(connection), environment());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(storedPassword(), QStringLiteral("secret1"));
    const QString stored = read("RV_QOP", "ADOCntStr", QStringLiteral("AP9"));
    // Only PWD=secret1; inside the quoted Extended Properties is removed; the rest of the inner
    // string and its closing quote stay.
    EXPECT_EQ(stored,
              QStringLiteral("Provider=MSDASQL;Extended Properties=\"Driver={PostgreSQL "
                             "Unicode};Server=h;\""));
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("secret1"));
}

TEST_F(HandoffTest, UsageErrorsWriteNothing)
{
    // The password given twice, a required option missing, a stray argument.
    const rzt::test::ToolRun twice = rzt::test::runTool(
        kHandoff, arguments(QStringLiteral("Provider=SQLOLEDB;Data Source=srv;PWD=one")),
        environment(QStringLiteral("two")));
    // A password given both in the string and in the environment is a usage error with exit code
    // 2. The message repeats neither value.
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_FALSE(twice.err.contains(QStringLiteral("one"))
                 || twice.err.contains(QStringLiteral("two")));
    QStringList noUser = arguments(QStringLiteral("Provider=SQLOLEDB"));
    // remove(2, 2) drops --user and U1, the third and fourth entries.
    noUser.remove(2, 2);
    EXPECT_EQ(rzt::test::runTool(kHandoff, noUser, environment()).exitCode, 2);
    // An extra argument with no -- before it is also a usage error.
    EXPECT_EQ(rzt::test::runTool(kHandoff,
                                 arguments(QStringLiteral("x")) << QStringLiteral("stray"),
                                 environment())
                  .exitCode,
              2);
    // None of the three failing runs created the settings file.
    EXPECT_FALSE(QFile::exists(settingsFile()));
}

TEST(TakePasswordTest, RemovesEveryPasswordKey)
{
    struct Case
    {
        QString in;
        QString out;
        // nullopt means no password key was found, which differs from an empty password.
        std::optional<QString> password;
    };
    // In each case the password key and its value leave the string together with their separator.
    // Keys match regardless of case (password, PWD, Password), and quoted values may hold
    // semicolons. A doubled quote inside a single-quoted value stands for one quote, so se'';cret
    // yields se';cret. A trailing PWD leaves the semicolon before it.
    const Case cases[] = {
        {QStringLiteral("Provider=SQLOLEDB;Data Source=srv"),
         QStringLiteral("Provider=SQLOLEDB;Data Source=srv"), std::nullopt},
        {QStringLiteral("Provider=SQLOLEDB;Password=pw;Data Source=srv"),
         QStringLiteral("Provider=SQLOLEDB;Data Source=srv"), QStringLiteral("pw")},
        {QStringLiteral("Provider=X;Data Source=srv;PWD=pw"),
         QStringLiteral("Provider=X;Data Source=srv;"), QStringLiteral("pw")},
        {QStringLiteral("password='p;w' ;Provider=X"), QStringLiteral("Provider=X"),
         QStringLiteral("p;w")},
        // Nested in Extended Properties, enclosed again as written; a
        // password of the string itself comes first.
        {QStringLiteral("Provider=MSDASQL;Extended Properties=\"Driver={PostgreSQL "
                        "Unicode};Server=h;PWD=secret1;\";UID=u"),
         QStringLiteral("Provider=MSDASQL;Extended Properties=\"Driver={PostgreSQL "
                        "Unicode};Server=h;\";UID=u"),
         QStringLiteral("secret1")},
        {QStringLiteral("Provider=MSDASQL;Extended Properties='PWD=\"se'';cret\";DSN=x'"),
         QStringLiteral("Provider=MSDASQL;Extended Properties='DSN=x'"),
         QStringLiteral("se';cret")},
        {QStringLiteral("Extended Properties=\"PWD=inner\";Password=outer"),
         QStringLiteral("Extended Properties=\"\";"), QStringLiteral("outer")},
        // A quote never closed is no quote: the password after it is a key.
        {QStringLiteral("Provider=MSDASQL;Driver=\"x;Server=h;PWD=secret1;"),
         QStringLiteral("Provider=MSDASQL;Driver=\"x;Server=h;"), QStringLiteral("secret1")},
    };
    for (const Case &c : cases) {
        // Reset for each case, so a password left from the previous case cannot pass for this one.
        std::optional<QString> password;
        EXPECT_EQ(rzt::tools::takePassword(c.in, &password), c.out) << c.in.toStdString();
        EXPECT_EQ(password, c.password) << c.in.toStdString();
    }
}

// writeHandoff also refuses on its own: a head-office connection that still holds a password, at
// top level or nested in Extended Properties, throws rzt::Failure. No settings file is created.
TEST(WriteHandoffTest, RefusesAConnectionStringWithItsPassword)
{
    QTemporaryDir dir;
    rzt::SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    rzt::tools::HandoffValues values;
    for (const char *connection :
         {"Provider=SQLOLEDB;Password=pw", "Provider=MSDASQL;Extended Properties=\"PWD=pw\""}) {
        values.headOfficeConnection = QString::fromUtf8(connection);
        EXPECT_THROW(rzt::tools::writeHandoff(store, values), rzt::Failure) << connection;
    }
    EXPECT_FALSE(QFile::exists(store.path()));
}

} // namespace
