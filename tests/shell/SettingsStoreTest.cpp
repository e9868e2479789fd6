/*
 * Exercises SettingsStore, an INI-style store addressed by application, section and key, through
 * its read, write, multi-value write, entries, remove, take and defaultPath calls. The tests check
 * both the values returned and the exact bytes left on disk. Each fixture test gets a fresh
 * QTemporaryDir and a store path one folder below it, so the first write must create that folder
 * itself. Later tests fork child processes or start threads to check replacement under a file-size
 * limit, concurrent writers, refusal of unsafe folders, links and foreign owners, and that take
 * hands the values to exactly one taker. Failures surface as the Failure exception, whose
 * description names the refused path.
 */
#include "shell/SettingsStore.h"
#include "shell/Failure.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace rzt;

namespace {

// Returns the permission and special bits of path, following a symbolic link as stat does, or 0
// when stat fails, so a missing file never matches an expected mode.
unsigned modeOf(const QString &path)
{
    struct stat info
    {
    };
    // QFile::encodeName converts the path to the local 8-bit file-name encoding that stat expects.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // Masking with 07777 drops the file-type bits, so the result compares directly with octal
    // modes such as 0600 or 01777.
    return info.st_mode & 07777;
}

// Gives each test its own temporary folder, removed with the fixture, so no test sees another's
// store file.
class SettingsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The qm-suite subfolder does not exist yet, so the store's first write also has to create
        // it.
        path = dir.filePath(QStringLiteral("qm-suite/settings.ini"));
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(SettingsStoreTest, ValuesWithControlCharactersAndPercentSurvive)
{
    // scrambled holds all 32 code points below U+0020, NUL included, followed by a percent sign
    // that looks like an escape, an equals sign, brackets and characters outside Latin-1.
    QString scrambled;
    for (char16_t c = 0; c < 0x20; ++c)
        scrambled += QChar(c);
    scrambled += QStringLiteral("%41 = [x] 密碼 \u00ff");

    SettingsStore store(path);
    store.write(QStringLiteral("RV_QOP"), QStringLiteral("DBPWD"), QStringLiteral("RV_QOP"),
                scrambled);
    store.write(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID"),
                QStringLiteral("王小明"));

    // Lookups ignore case in application, section and key: lower-case names find what upper-case
    // names wrote.
    EXPECT_EQ(
        store.read(QStringLiteral("rv_qop"), QStringLiteral("dbpwd"), QStringLiteral("rv_qop")),
        scrambled);
    // A second store on the same path proves the value comes back from the file, not from the
    // first store's memory.
    EXPECT_EQ(SettingsStore(path).read(QStringLiteral("SYS"), QStringLiteral("ID"),
                                       QStringLiteral("USERID")),
              QStringLiteral("王小明"));

    // The file is readable text: one line per value, codes below U+0020 and "%" escaped.
    const QByteArray text = test::readAll(path);
    // The section header joins application and section with a backslash; each control code becomes
    // "%" and two upper-case hex digits, so 0x00 is written "%00".
    EXPECT_TRUE(text.startsWith("[RV_QOP\\DBPWD]\nRV_QOP=%00%01%02"));
    // A literal "%" is written "%25", so the text "%41" is stored as "%2541" and is not taken for
    // an escaped character when read back.
    EXPECT_TRUE(text.contains("%1E%1F%2541 = [x] "));
    // Characters at or above U+0020 other than "%" are written as plain UTF-8, not escaped.
    EXPECT_TRUE(text.contains("[SYS\\ID]\nUserID=" + QStringLiteral("王小明").toUtf8() + "\n"));
}

TEST_F(SettingsStoreTest, OverwritesInPlaceAndKeepsTheStoredNames)
{
    // One store object serves all writes; each write updates the file on disk, as the readAll
    // checks show.
    SettingsStore store(path);
    store.write(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID"),
                QStringLiteral("a"));
    store.write(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("GrpID"),
                QStringLiteral("g"));
    // "userid" in "sys"/"id" matches UserID without regard to case, so the line keeps its stored
    // spelling and place; an empty value leaves "UserID=" rather than removing the key.
    store.write(QStringLiteral("sys"), QStringLiteral("id"), QStringLiteral("userid"), QString());

    // Order in the file follows first writes: UserID, then GrpID, with LF line ends in a file the
    // store created.
    EXPECT_EQ(test::readAll(path), QByteArray("[SYS\\ID]\nUserID=\nGrpID=g\n"));

    // Several values of one section in one write land as one write each would.
    store.write(QStringLiteral("sys"), QStringLiteral("ID"),
                {{QStringLiteral("GRPID"), QString()},
                 {QStringLiteral("APID"), QStringLiteral("QM3")},
                 {QStringLiteral("UserID"), QStringLiteral("b")}});
    // In the multi-value write GRPID and UserID overwrite existing lines under their stored names,
    // and APID, absent before, is appended after the section's last entry; the order of pairs in
    // the call does not set the file's order.
    EXPECT_EQ(test::readAll(path), QByteArray("[SYS\\ID]\nUserID=b\nGrpID=\nAPID=QM3\n"));
}

// A file shared with the suite's other programs, written by hand or by
// other writers: blanks around names and "=", comments, lines of no form,
// other sections, CR LF line ends.
TEST_F(SettingsStoreTest, ReadsSharedLinesAndKeepsEveryLineItDoesNotWrite)
{
    // The folder is made by hand because the file is written directly here, not through the store.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray shared = "; written by the menu program\r\n"
                              "[SYS\\ID] \r\n"
                              "APID = QM3\r\n"
                              "  UserID\t=  mary  \r\n"
                              "; a note\r\n"
                              "no equals sign here\r\n"
                              "\r\n"
                              "[ OTHER\\APP ]\r\n"
                              "Key=\xff\xfe not UTF-8\r\n"
                              "[RV_QOP\\ADOCntStr]\r\n"
                              "QM3=Provider=SQLite;Data Source=a.db\r\n";
    // The store must open this hand-written file as it is, trailing blanks, comments and CR LF
    // line ends included.
    test::writeAll(path, shared);
    SettingsStore store(path);
    const QString sys = QStringLiteral("SYS");
    const QString id = QStringLiteral("ID");

    // Blanks around the key and around "=" are dropped on reading, and the trailing blank after
    // the section header does not stop it matching.
    EXPECT_EQ(store.read(sys, id, QStringLiteral("APID")), QStringLiteral("QM3"));
    // Blanks after the value are the value's own.
    EXPECT_EQ(store.read(sys, id, QStringLiteral("UserID")), QStringLiteral("mary  "));
    // Blanks inside the brackets of "[ OTHER\APP ]" are ignored too; each of the two bytes that
    // are not UTF-8 decodes to U+FFFD.
    EXPECT_EQ(store.read(QStringLiteral("other"), QStringLiteral("app"), QStringLiteral("KEY")),
              QStringLiteral("\ufffd\ufffd not UTF-8"));
    // Only the first "=" splits key from value, so the rest of the line, with its further "="
    // characters, is the value.
    EXPECT_EQ(
        store.read(QStringLiteral("RV_QOP"), QStringLiteral("ADOCntStr"), QStringLiteral("QM3")),
        QStringLiteral("Provider=SQLite;Data Source=a.db"));

    // Overwriting a key changes its line only; a new key goes after the
    // section's last entry; a new section goes at the end.
    store.write(sys, id, QStringLiteral("userid"), QStringLiteral("john"));
    // GrpID is new, so it lands right after UserID, the section's last entry, ahead of the comment
    // and the unparsed line that follow it.
    store.write(sys, id, QStringLiteral("GrpID"), QStringLiteral("ADMIN"));
    // No QM3\QM0301 section exists, so a blank line and the new section are appended at the end,
    // using the file's CR LF line ends.
    store.write(QStringLiteral("QM3"), QStringLiteral("QM0301"), QStringLiteral("chkFreeAmt2"),
                QStringLiteral("Y"));
    // Only the rewritten UserID line changes form, losing its blanks and tab; every other line,
    // the non-UTF-8 bytes included, is kept byte for byte.
    EXPECT_EQ(test::readAll(path),
              QByteArray("; written by the menu program\r\n"
                         "[SYS\\ID] \r\n"
                         "APID = QM3\r\n"
                         "UserID=john\r\n"
                         "GrpID=ADMIN\r\n"
                         "; a note\r\n"
                         "no equals sign here\r\n"
                         "\r\n"
                         "[ OTHER\\APP ]\r\n"
                         "Key=\xff\xfe not UTF-8\r\n"
                         "[RV_QOP\\ADOCntStr]\r\n"
                         "QM3=Provider=SQLite;Data Source=a.db\r\n"
                         "\r\n"
                         "[QM3\\QM0301]\r\n"
                         "chkFreeAmt2=Y\r\n"));
}

// Names and values that the file's own syntax would change come back as
// written: a key beginning with ";" (a comment otherwise), blanks at the
// ends of names and at the start of a value, "=" and brackets.
TEST_F(SettingsStoreTest, NamesAndValuesRoundTripWhateverTheyHold)
{
    // One round-trip case: the four names passed to write and then to read.
    struct Case
    {
        QString application, section, key, value;
    };
    // Each case puts a character the file's syntax would drop or reinterpret into a name or value;
    // leading ";" , edge blanks, "=" and brackets.
    const Case cases[] = {
        {QStringLiteral("A"), QStringLiteral("S"), QStringLiteral(";key"), QStringLiteral("v1")},
        {QStringLiteral("A"), QStringLiteral("S"), QStringLiteral(" key "), QStringLiteral(" v2 ")},
        {QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("[k]=x"), QStringLiteral("=v3")},
        {QStringLiteral(" A"), QStringLiteral("S "), QStringLiteral("key"), QStringLiteral(";v4")},
        {QStringLiteral("[A]"), QStringLiteral("S"), QStringLiteral("key"), QStringLiteral(" ")},
    };
    SettingsStore store(path);
    // All cases are written before any is read, so later writes must not disturb what earlier ones
    // stored.
    for (const Case &c : cases)
        store.write(c.application, c.section, c.key, c.value);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        // The default "?" tells a missing key apart from a stored value; a fresh store reads from
        // the file, so the escaping itself round-trips.
        EXPECT_EQ(SettingsStore(path).read(c.application, c.section, c.key, QStringLiteral("?")),
                  c.value);
    }
    // Keys that differ only by what the file would lose stay apart.
    EXPECT_EQ(store.read(QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("key"),
                         QStringLiteral("absent")),
              QStringLiteral("absent"));
}

// A section's keys come back in the file's order with what they hold; a
// removed key takes only its own line with it.
TEST_F(SettingsStoreTest, ListsASectionAndRemovesOneKeyOnly)
{
    // Made by hand, since the file is written directly rather than through the store.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // "%3Bnight" is an escaped ";", so the key reads as ";night", and "a%25b" reads as "a%b".
    test::writeAll(path,
                   "[RZT0301\\Presets]\r\n"
                   "; a note\r\n"
                   "%3Bnight=a%25b\r\n"
                   "\xe6\x9c\x88\xe5\xa0\xb1=x\r\n"
                   "NIGHT=second line of night\r\n"
                   "[Other\\App]\r\n"
                   "night=other\r\n");
    SettingsStore store(path);
    const QString app = QStringLiteral("rzt0301");
    const QString section = QStringLiteral("PRESETS");
    using Entries = std::vector<std::pair<QString, QString>>;
    // entries returns decoded keys in stored spelling and file order, skips the comment line and
    // stops at the next section header.
    EXPECT_EQ(store.entries(app, section),
              (Entries {{QStringLiteral(";night"), QStringLiteral("a%b")},
                        {QStringLiteral("月報"), QStringLiteral("x")},
                        {QStringLiteral("NIGHT"), QStringLiteral("second line of night")}}));
    // An unknown section gives an empty list rather than a Failure.
    EXPECT_TRUE(store.entries(app, QStringLiteral("none")).empty());

    // "night" matches NIGHT without regard to case but neither ";night" nor the "night" of
    // Other\App; only NIGHT's line goes.
    store.remove(app, section, QStringLiteral("night"));
    // Removing a key that is not there leaves the file as it was and throws nothing.
    store.remove(app, section, QStringLiteral("not there"));
    EXPECT_EQ(test::readAll(path),
              QByteArray("[RZT0301\\Presets]\r\n"
                         "; a note\r\n"
                         "%3Bnight=a%25b\r\n"
                         "\xe6\x9c\x88\xe5\xa0\xb1=x\r\n"
                         "[Other\\App]\r\n"
                         "night=other\r\n"));
    // An escaped key is removed by its decoded name, here in another case.
    store.remove(app, section, QStringLiteral(";NIGHT"));
    EXPECT_EQ(store.entries(app, section),
              (Entries {{QStringLiteral("月報"), QStringLiteral("x")}}));
    // A store whose folder does not exist lists nothing rather than throwing.
    EXPECT_TRUE(SettingsStore(dir.filePath(QStringLiteral("none/settings.ini")))
                    .entries(app, section)
                    .empty());
}

TEST_F(SettingsStoreTest, AbsentValuesGiveTheDefault)
{
    // With no file at all, read gives its default argument, an empty string when none is passed.
    SettingsStore store(path);
    EXPECT_EQ(
        store.read(QStringLiteral("QM3"), QStringLiteral("QM0301"), QStringLiteral("chkFreeAmt2")),
        QString());
    // Once file and section exist, a key still missing from the section gives the supplied default
    // "N".
    store.write(QStringLiteral("QM3"), QStringLiteral("QM0301"), QStringLiteral("chkTaxIsSales"),
                QStringLiteral("y"));
    EXPECT_EQ(store.read(QStringLiteral("QM3"), QStringLiteral("QM0301"),
                         QStringLiteral("chkFreeAmt2"), QStringLiteral("N")),
              QStringLiteral("N"));
}

TEST_F(SettingsStoreTest, FileAndFolderArePrivate)
{
    // The temporary store is used only for this one write, which creates both folder and file.
    SettingsStore(path).write(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID"),
                              QStringLiteral("RV_QOP"));
    // 0600: only the owner may read and write the file; 0700 below: only the owner may enter or
    // change the folder.
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(path).absolutePath()), 0700u);
}

TEST_F(SettingsStoreTest, AFailedWriteKeepsThePreviousFile)
{
    // A first successful write gives a file whose bytes must survive the failure below.
    SettingsStore store(path);
    store.write(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID"),
                QStringLiteral("RV_QOP"));
    const QByteArray before = test::readAll(path);

    // A folder where the new file should go makes the rename fail.
    const QString blocked = dir.filePath(QStringLiteral("blocked/settings.ini"));
    // mkpath makes a directory named settings.ini, so nothing can be renamed onto that name.
    QDir().mkpath(blocked);
    // The write into blocked throws Failure instead of succeeding silently.
    EXPECT_THROW(SettingsStore(blocked).write(QStringLiteral("A"), QStringLiteral("B"),
                                              QStringLiteral("C"), QStringLiteral("D")),
                 Failure);
    // A failure in one store leaves the other store's file untouched.
    EXPECT_EQ(test::readAll(path), before);
    // No temporary file is left behind in the blocked folder after the failed write.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("blocked"))).entryList(QDir::Files), QStringList());
}

TEST_F(SettingsStoreTest, AFullDiskKeepsThePreviousFileWhole)
{
    // Other applications' sections make the store larger than the disk
    // takes: a child process writes it with a file-size limit below its size.
    QByteArray shared;
    // 200 sections of about 60 bytes each make roughly 12,000 bytes, well over twice the 4096-byte
    // limit set in the child.
    for (int i = 0; i < 200; ++i)
        shared += QStringLiteral("[APP%1\\Section]\nKey=%2\n")
                      .arg(i)
                      .arg(QString(40, QLatin1Char('x')))
                      .toUtf8();
    QDir().mkpath(QFileInfo(path).absolutePath());
    test::writeAll(path, shared);
    constexpr rlim_t kLimit = 4096;
    // At more than twice the limit, the rewritten file cannot fit however the store writes it.
    ASSERT_GT(shared.size(), static_cast<qsizetype>(2 * kLimit));

    // Forking keeps the file-size limit and the ignored signal to the child; the test process
    // keeps writing normally.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ was ignored just above, so a write past this limit fails with an error instead
        // of killing the child; soft and hard limits are both 4096 bytes.
        const rlimit limit {kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Exit codes: 0 when a Failure naming the store's path is thrown, 3 when the Failure omits
        // the path, 1 when no Failure is thrown.
        try {
            // Clearing UserID rewrites the whole store, which cannot fit below the limit.
            SettingsStore(path).write(QStringLiteral("SYS"), QStringLiteral("ID"),
                                      QStringLiteral("UserID"), QString());
        } catch (const Failure &failure) {
            ::_exit(failure.description().contains(path) ? 0 : 3);
        }
        ::_exit(1); // the write passed for done
    }
    int status = 0;
    // The child must exit normally; a signal death would mean SIGXFSZ was not ignored or the store
    // crashed.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no failure; 3: the failure does not name the store";

    // The store is byte for byte as before, so the failed write never truncated or half-filled it.
    EXPECT_EQ(test::readAll(path), shared);
    // The folder holds only settings.ini: no temporary file, hidden or not, is left from the
    // failed attempt.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList {QStringLiteral("settings.ini")});
}

TEST_F(SettingsStoreTest, ConcurrentWritersNeitherTearNorLoseValues)
{
    // Two threads, each with its own SettingsStore on the same path, write 40 keys each into
    // different applications.
    constexpr int kWrites = 40;
    // Set by either thread; atomic because both threads may store to it.
    std::atomic<bool> torn = false;
    auto writer = [&](const QString &application) {
        SettingsStore store(path);
        for (int i = 0; i < kWrites; ++i) {
            // K0 holds 200 "v" characters and "0", 201 characters in all; reading any other length
            // after the first write means a torn file or a lost update was seen.
            store.write(application, QStringLiteral("S"), QStringLiteral("K%1").arg(i),
                        QString(200, QLatin1Char('v')) + QString::number(i));
            // Every value written so far must read back whole at any moment.
            if (store.read(application, QStringLiteral("S"), QStringLiteral("K0")).size() != 201)
                torn = true;
        }
    };
    // Applications A and B differ, so each thread's writes must rewrite the file without dropping
    // the other's sections.
    std::thread a(writer, QStringLiteral("A"));
    std::thread b(writer, QStringLiteral("B"));
    a.join();
    b.join();

    // Checked only after both joins, so a torn read in either thread fails the test.
    EXPECT_FALSE(torn);
    SettingsStore store(path);
    // Every key of both writers is present, so no write overwrote the file with a copy missing the
    // other's latest value.
    for (const char *application : {"A", "B"}) {
        for (int i = 0; i < kWrites; ++i) {
            EXPECT_EQ(store.read(QLatin1String(application), QStringLiteral("S"),
                                 QStringLiteral("K%1").arg(i)),
                      QString(200, QLatin1Char('v')) + QString::number(i));
        }
    }
}

// The description of the Failure that body throws, or "" when it throws none.
template<typename Body> QString failureOf(Body body)
{
    // Only Failure is caught; any other exception escapes and fails the test.
    try {
        body();
    } catch (const Failure &failure) {
        return failure.description();
    }
    return {};
}

// A folder named for the store (RZT_SETTINGS_DIR) keeps its mode, whatever
// it is. One that others may write, unless its sticky bit keeps the user's
// names the user's, is refused for reading and writing, by its name.
TEST_F(SettingsStoreTest, AFolderOthersMayWriteIsRefusedAndNoFolderIsChanged)
{
    // Folders others may write are used only with the sticky bit (01777, 01770); 0777, 0775 and
    // 0703 are refused, while group-readable 0750 and 0755 are accepted.
    const struct
    {
        mode_t mode;
        bool used;
    } cases[] = {
        {0700, true},  {0755, true},  {0750, true},  {01777, true},
        {01770, true}, {0777, false}, {0775, false}, {0703, false},
    };
    for (const auto &c : cases) {
        // The folder is named by its octal mode, such as mode-1777, so the trace shows which case
        // failed.
        const QString folder = dir.filePath(QStringLiteral("mode-%1").arg(c.mode, 0, 8));
        SCOPED_TRACE(folder.toStdString());
        ASSERT_TRUE(QDir().mkdir(folder));
        // chmod follows mkdir because mkdir's mode is reduced by the umask, which could clear the
        // bits under test.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
        // The store's folder already exists, so the store must take it with the mode it has.
        SettingsStore store(folder + QStringLiteral("/settings.ini"));
        const QString wrote = failureOf([&] {
            store.write(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID"),
                        QStringLiteral("U1"));
        });
        const QString read = failureOf(
            [&] { store.read(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("X")); });
        // An accepted folder gives no Failure from either call, and the value written comes back.
        if (c.used) {
            EXPECT_EQ(wrote, QString());
            EXPECT_EQ(read, QString());
            EXPECT_EQ(
                store.read(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID")),
                QStringLiteral("U1"));
        } else {
            // A refused folder is named in the description, and read fails with the very same
            // message as write.
            EXPECT_TRUE(wrote.contains(folder + QStringLiteral(" is writable by other users")))
                << wrote.toStdString();
            EXPECT_EQ(read, wrote);
            // Nothing at all is created in a refused folder, hidden files included.
            EXPECT_EQ(
                QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                QStringList());
        }
        // The mode is unchanged in every case, so the store never tightens or loosens an existing
        // folder.
        EXPECT_EQ(modeOf(folder), unsigned(c.mode));
    }
}

// In a folder shared the way /tmp is (sticky, everybody may write), a
// symbolic link at the store's name is neither read nor written through:
// the user's own file it leads to stays as it was.
TEST_F(SettingsStoreTest, ALinkAtTheStoresNameIsNeitherReadNorWrittenThrough)
{
    // The folder is sticky and writable by everybody, a mode the previous test accepts, so only
    // the link causes the refusal.
    const QString folder = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
    // The victim lies outside the shared folder and already holds a section the store could read.
    const QString victim = dir.filePath(QStringLiteral("notes.txt"));
    const QByteArray notes = "[SYS\\ID]\nUserID=planted\n";
    test::writeAll(victim, notes);
    const QString link = folder + QStringLiteral("/settings.ini");
    // QFile::link makes a symbolic link at the store's name that leads to the victim file.
    ASSERT_TRUE(QFile::link(victim, link));

    SettingsStore store(link);
    const QString read = failureOf(
        [&] { store.read(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID")); });
    // Reading is refused before the victim's planted value could be returned.
    EXPECT_TRUE(read.contains(link + QStringLiteral(" is a symbolic link"))) << read.toStdString();
    const QString wrote = failureOf([&] {
        store.write(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID"),
                    QStringLiteral("U1"));
    });
    // Writing fails with the same description, so the store does not write through the link or
    // replace it.
    EXPECT_EQ(wrote, read);
    // The victim keeps its bytes.
    EXPECT_EQ(test::readAll(victim), notes);
    // The link is still the folder's only entry: no temporary or replacement file was left.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList {QStringLiteral("settings.ini")});
}

// Another user (a forked child that takes the uid of "nobody") can neither
// own the store's folder nor put a store of its own into the user's sticky
// folder. Needs root, as the tests have in CI.
TEST_F(SettingsStoreTest, AFolderOrStoreOfAnotherUserIsRefused)
{
    // chown, setresgid and setresuid on another uid need root; without it the test is skipped, not
    // failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // The uid and gid the child switches to, as the comment above describes.
    constexpr uid_t kOther = 65534;

    const QString theirs = dir.filePath(QStringLiteral("theirs"));
    ASSERT_TRUE(QDir().mkdir(theirs));
    // The folder now belongs to the other user; the store refuses it even for reading, naming the
    // folder.
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), kOther, kOther), 0);
    const QString inTheirs = failureOf([&] {
        SettingsStore(theirs + QStringLiteral("/settings.ini"))
            .read(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID"));
    });
    EXPECT_TRUE(inTheirs.contains(theirs + QStringLiteral(" belongs to another user")))
        << inTheirs.toStdString();

    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString planted = shared + QStringLiteral("/settings.ini");
    // The other user reaches the folder through a descriptor: the folders
    // above it (the tests' private temporary folder) are closed to it.
    const int folder = ::open(QFile::encodeName(shared).constData(), O_DIRECTORY | O_RDONLY);
    // The descriptor is opened by root before the fork and used by the child after it drops its
    // ids.
    ASSERT_GE(folder, 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is dropped first, because once the uid is no longer root the process may not
        // change its gid; exit 2 means the switch failed.
        if (::setresgid(kOther, kOther, kOther) != 0 || ::setresuid(kOther, kOther, kOther) != 0)
            ::_exit(2);
        // O_EXCL makes the child create a new file of its own rather than open an existing one;
        // exit 3 means creating or writing it failed.
        const int fd = ::openat(folder, "settings.ini", O_WRONLY | O_CREAT | O_EXCL, 0644);
        const char text[] = "[SYS\\ID]\nUserID=planted\n";
        ::_exit(fd >= 0 && ::write(fd, text, sizeof text - 1) == sizeof text - 1 ? 0 : 3);
    }
    ::close(folder);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The planted file must exist, owned by the other user, before the store looks at it.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The folder is sticky and accepted, so refusal rests on the file's owner alone.
    SettingsStore store(planted);
    const QString read = failureOf(
        [&] { store.read(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID")); });
    EXPECT_TRUE(read.contains(planted + QStringLiteral(" belongs to another user")))
        << read.toStdString();
    // Writing is refused with the same description as reading, so the planted file is neither read
    // nor replaced.
    EXPECT_EQ(failureOf([&] {
                  store.write(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID"),
                              QStringLiteral("U1"));
              }),
              read);
}

// Taking the hand-over reads and clears it in one step: of several
// processes taking it at the same moment exactly one gets it, round after
// round.
TEST_F(SettingsStoreTest, OfSeveralTakersAtOnceExactlyOneGetsTheValues)
{
    // 20 rounds of 3 takers give the race many chances to show two winners.
    constexpr int kRounds = 20;
    constexpr int kTakers = 3;
    const QStringList keys {QStringLiteral("IDMENUCNTSTR"), QStringLiteral("GrpID"),
                            QStringLiteral("UserID")};
    for (int round = 0; round < kRounds; ++round) {
        // Each round refills the three keys, since the previous round's take cleared them.
        SettingsStore(path).write(QStringLiteral("SYS"), QStringLiteral("ID"),
                                  {{QStringLiteral("IDMENUCNTSTR"), QStringLiteral("menu")},
                                   {QStringLiteral("GrpID"), QStringLiteral("G1")},
                                   {QStringLiteral("UserID"), QStringLiteral("U1")}});
        int start[2];
        // The pipe is a start gate shared by all takers.
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> takers;
        for (int i = 0; i < kTakers; ++i) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // All of them wait for the pipe to close, then take at once.
                ::close(start[1]);
                // read blocks until every write end is closed: each child closes its copy, and the
                // parent closes its own after forking all takers, releasing them together.
                char byte;
                while (::read(start[0], &byte, 1) > 0) { }
                // Exit codes: 0 for all three values, 1 for three empty strings, 2 for any other
                // mix, 3 when take threw Failure.
                int got = 3;
                try {
                    // take answers in the order of keys, matching the lower-case names without
                    // regard to case.
                    const QStringList values = SettingsStore(path).take(QStringLiteral("sys"),
                                                                        QStringLiteral("id"), keys);
                    if (values
                        == QStringList {QStringLiteral("menu"), QStringLiteral("G1"),
                                        QStringLiteral("U1")})
                        got = 0;
                    else if (values == QStringList {QString(), QString(), QString()})
                        got = 1;
                    else
                        got = 2;
                } catch (const Failure &) { }
                ::_exit(got);
            }
            takers.push_back(child);
        }
        ::close(start[0]);
        ::close(start[1]);
        // Counts of winners and of takers that found the values already cleared.
        int got = 0;
        int empty = 0;
        for (const pid_t taker : takers) {
            int status = 0;
            ASSERT_EQ(::waitpid(taker, &status, 0), taker);
            ASSERT_TRUE(WIFEXITED(status));
            got += WEXITSTATUS(status) == 0;
            empty += WEXITSTATUS(status) == 1;
        }
        // Exactly one winner each round, and every other taker sees only empty values, never a
        // mix.
        EXPECT_EQ(got, 1) << "round " << round;
        EXPECT_EQ(empty, kTakers - 1) << "round " << round;
    }
    // After the last round each key still exists with an empty value, since read returns "" rather
    // than the default "absent", so take clears values without removing keys.
    for (const QString &key : keys)
        EXPECT_EQ(SettingsStore(path).read(QStringLiteral("SYS"), QStringLiteral("ID"), key,
                                           QStringLiteral("absent")),
                  QString());
}

// Not a fixture test: it changes the process environment and restores it at the end.
TEST(SettingsStorePath, EnvironmentDecidesTheFile)
{
    const QByteArray savedOwn = qgetenv("RZT_SETTINGS_DIR");
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");

    qputenv("RZT_SETTINGS_DIR", "/tmp/own");
    qputenv("XDG_CONFIG_HOME", "/tmp/xdg");
    // RZT_SETTINGS_DIR wins over XDG_CONFIG_HOME, and the file sits directly in it, with no
    // qm-suite subfolder.
    EXPECT_EQ(SettingsStore::defaultPath(), QStringLiteral("/tmp/own/settings.ini"));
    qunsetenv("RZT_SETTINGS_DIR");
    EXPECT_EQ(SettingsStore::defaultPath(), QStringLiteral("/tmp/xdg/qm-suite/settings.ini"));
    // An empty or relative XDG_CONFIG_HOME is ignored, and the path falls back to .config under
    // the home folder.
    for (const char *xdg : {"", "relative/xdg"}) {
        qputenv("XDG_CONFIG_HOME", xdg);
        EXPECT_EQ(SettingsStore::defaultPath(),
                  QDir::homePath() + QStringLiteral("/.config/qm-suite/settings.ini"));
    }
    qunsetenv("XDG_CONFIG_HOME");

    // isNull tells an unset variable from one set to empty, so only variables that were set before
    // are put back; the others stay unset.
    if (!savedOwn.isNull())
        qputenv("RZT_SETTINGS_DIR", savedOwn);
    if (!savedXdg.isNull())
        qputenv("XDG_CONFIG_HOME", savedXdg);
}

} // namespace
