// The replacement-file writer: which links it follows, the modes of its
// files, the stale files of killed writers, sets of files that replace
// their targets together, and what a signal leaves behind.

#include "shell/SafeFile.h"
#include "shell/Failure.h"
#include "shell/Interruption.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rzt {
namespace {

using test::readAll;
using test::writeAll;

class SafeFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString path(const char *name) const { return path(QString::fromUtf8(name)); }
    QStringList entries(const QString &folder = {}) const
    {
        return QDir(folder.isEmpty() ? m_dir.path() : folder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    static mode_t modeOf(const QString &file)
    {
        struct stat info;
        return ::lstat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    static QString folder(const QString &at, mode_t mode, uid_t owner = 0, gid_t group = 0)
    {
        QDir().mkpath(at);
        const QByteArray name = QFile::encodeName(at);
        if (::chown(name.constData(), owner, group) != 0 || ::chmod(name.constData(), mode) != 0)
            ADD_FAILURE() << "cannot set up " << at.toStdString();
        return at;
    }

    QTemporaryDir m_dir;
};

// A link is followed when it is the user's (or root's) or when nobody else
// can write its folder; another user's link anywhere others can write is
// refused by name and its target is left as it was.
TEST_F(SafeFileTest, FollowsOnlyLinksTheUserMayTrust)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another user's links needs root";
    // The other user must reach the folders.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    const QString victim = path("victim.txt");
    const QString shared = folder(path("shared"), 01777);
    // Root's, and the other user's group may write it.
    const QString groupShared = folder(path("group"), 0775, 0, test::kOtherUid);
    const QString othersOwn = folder(path("others"), 0755, test::kOtherUid, test::kOtherUid);
    const QString closed = folder(path("closed"), 0777);

    struct Case
    {
        QString link;
        bool byOther;
        QString refusedLink; // empty: followed
    };
    const Case cases[] = {
        {shared + QStringLiteral("/theirs.csv"), true, shared + QStringLiteral("/theirs.csv")},
        {shared + QStringLiteral("/mine.csv"), false, {}},
        {groupShared + QStringLiteral("/theirs.csv"), true,
         groupShared + QStringLiteral("/theirs.csv")},
        {othersOwn + QStringLiteral("/theirs.csv"), true,
         othersOwn + QStringLiteral("/theirs.csv")},
        // Made while others could write the folder, which now only root can.
        {closed + QStringLiteral("/theirs.csv"), true, {}},
    };
    for (const Case &c : cases)
        ASSERT_TRUE(c.byOther ? test::symlinkAs(test::kOtherUid, victim, c.link)
                              : QFile::link(victim, c.link))
            << c.link.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0755), 0);
    // The user's own link that leads on to another user's.
    const QString chain = path("chain.csv");
    ASSERT_TRUE(QFile::link(cases[0].link, chain));

    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({chain, false, cases[0].link});
    for (const Case &c : all) {
        SCOPED_TRACE(c.link.toStdString());
        writeAll(victim, "notes");
        if (c.refusedLink.isEmpty()) {
            writeFileAtomically(c.link, "report");
            EXPECT_EQ(readAll(victim), QByteArray("report"));
        } else {
            try {
                writeFileAtomically(c.link, "report");
                ADD_FAILURE() << "the link was followed";
            } catch (const Failure &failure) {
                EXPECT_TRUE(failure.description().contains(c.refusedLink
                                                           + QStringLiteral(" is a symbolic link")))
                    << failure.description().toStdString();
                EXPECT_TRUE(failure.description().contains(QStringLiteral("not followed")));
            }
            EXPECT_EQ(notReplaceableReason(c.link).isEmpty(), false);
            EXPECT_EQ(readAll(victim), QByteArray("notes"));
        }
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
    }
    // Nothing was left in the folders that were written to.
    for (const QString &where : {m_dir.path(), shared, closed})
        for (const QString &name : entries(where))
            EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
}

// The temporary file is the user's alone while it is written; the file in
// place has the mode of a new file under the umask, or keeps the mode of
// the file it replaced.
TEST_F(SafeFileTest, TheTemporaryFileIsPrivateUntilItTakesItsPlace)
{
    const mode_t previousMask = ::umask(027);
    const QString fresh = path("new.csv");
    ReplacementFile file(fresh);
    file.create();
    EXPECT_EQ(modeOf(file.temporaryPath()), 0600u);
    file.write("a,b\r\n");
    file.commit();
    EXPECT_EQ(modeOf(fresh), 0640u);

    const QString kept = path("kept.csv");
    writeAll(kept, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0604), 0);
    writeFileAtomically(kept, "new");
    EXPECT_EQ(modeOf(kept), 0604u);
    ::umask(previousMask);
}

// A killed writer's temporary files are removed by the next write of the
// same file: only its own pattern, only regular files of the user, and only
// those no writer holds (also one whose file is finished and waits).
TEST_F(SafeFileTest, TheNextWriteRemovesTheStaleFilesOfItsTarget)
{
    const QStringList stale
        = {QStringLiteral(".out.csv.Ab12Cd"), QStringLiteral(".out.csv.Ab12Cd.Ef34Gh")};
    QStringList kept = {QStringLiteral(".out.csv.Held12"), // a writer holds it
                        QStringLiteral(".out.csv.toolong"), QStringLiteral(".out.csv.Ab12C"),
                        QStringLiteral(".out.csv.Ab-2Cd"),  QStringLiteral(".other.csv.Ab12Cd"),
                        QStringLiteral("out.csv.Ab12Cd"),   QStringLiteral(".out.csv.Ab12Cd.x")};
    for (const QString &name : stale + kept)
        writeAll(path(name), "left over");
    const QString link = QStringLiteral(".out.csv.Link12");
    ASSERT_TRUE(QFile::link(path("elsewhere"), path(link)));
    writeAll(path("elsewhere"), "elsewhere");
    kept << link << QStringLiteral("elsewhere");
    if (::geteuid() == 0) {
        const QString theirs = QStringLiteral(".out.csv.Other1");
        writeAll(path(theirs), "another user's");
        ASSERT_EQ(
            ::chown(QFile::encodeName(path(theirs)).constData(), test::kOtherUid, test::kOtherUid),
            0);
        kept << theirs;
    }
    const int held = ::open(QFile::encodeName(path(".out.csv.Held12")).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    // Another writer of the same file, finished and waiting to be put in place.
    ReplacementFile waiting(path("out.csv"));
    waiting.create();
    waiting.write("the waiting writer's");
    waiting.finish();

    writeFileAtomically(path("out.csv"), "report");
    ::close(held);
    EXPECT_EQ(readAll(path("out.csv")), QByteArray("report"));
    EXPECT_TRUE(QFileInfo::exists(waiting.temporaryPath()));
    waiting.commit();

    QStringList expected = kept;
    expected << QStringLiteral("out.csv");
    expected.sort();
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(readAll(path("out.csv")), QByteArray("the waiting writer's"));
}

// Every file of a set is in place, or none: a file that cannot take its
// place puts back the ones already replaced. The retired files go only with
// a set that is in place.
TEST_F(SafeFileTest, ASetReplacesItsFilesTogetherOrNotAtAll)
{
    for (const char *name : {"a.csv", "b.csv", "a_2.xlsx"})
        writeAll(path(name), QByteArray("old ") + name);
    {
        ReplacementSet set;
        for (const char *name : {"a.csv", "new.csv", "b.csv"}) {
            ReplacementFile &file = set.add(path(name));
            file.create();
            file.write(QByteArray("new ") + name);
        }
        set.retire(path("a_2.xlsx"));
        // The last file's name is taken by a folder once it is written.
        QFile::remove(path("b.csv"));
        ASSERT_TRUE(QDir().mkdir(path("b.csv")));
        EXPECT_THROW(set.commit(), Failure);
    }
    EXPECT_EQ(readAll(path("a.csv")), QByteArray("old a.csv"));
    EXPECT_EQ(readAll(path("a_2.xlsx")), QByteArray("old a_2.xlsx"));
    EXPECT_EQ(entries(),
              QStringList(
                  {QStringLiteral("a.csv"), QStringLiteral("a_2.xlsx"), QStringLiteral("b.csv")}));

    ASSERT_TRUE(QDir().rmdir(path("b.csv")));
    ReplacementSet set;
    for (const char *name : {"a.csv", "b.csv"}) {
        ReplacementFile &file = set.add(path(name));
        file.create();
        file.write(QByteArray("new ") + name);
    }
    set.retire(path("a_2.xlsx"));
    set.commit();
    EXPECT_EQ(readAll(path("a.csv")), QByteArray("new a.csv"));
    EXPECT_EQ(readAll(path("b.csv")), QByteArray("new b.csv"));
    EXPECT_EQ(entries(), QStringList({QStringLiteral("a.csv"), QStringLiteral("b.csv")}));
}

// In a child process: a signal while a file is written removes the
// temporary file and ends the process by that signal; one that comes while
// a deferred step runs waits for its end; an ignored one stays ignored.
TEST_F(SafeFileTest, ASignalRemovesTheFilesBeingWrittenAndEndsTheProcess)
{
    const QString target = path("out.pdf");
    const QString after = path("after");
    struct Case
    {
        int signal;
        bool deferred;
        bool ignoredBefore;
    };
    const Case cases[] = {{SIGINT, false, false},
                          {SIGTERM, false, false},
                          {SIGHUP, false, false},
                          {SIGTERM, true, false},
                          {SIGHUP, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.signal << (c.deferred ? " deferred" : "")
                                        << (c.ignoredBefore ? " ignored" : ""));
        writeAll(target, "previous");
        QFile::remove(after);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (c.ignoredBefore)
                ::signal(c.signal, SIG_IGN);
            installInterruptionHandlers();
            ReplacementFile file(target);
            file.create();
            file.write("half a PDF");
            if (c.deferred) {
                DeferredInterruption step;
                ::raise(c.signal);
                writeAll(after, "the step ended");
            } else {
                ::raise(c.signal);
            }
            ::_exit(7);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (c.ignoredBefore) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), c.signal);
            EXPECT_EQ(QFile::exists(after), c.deferred);
            QFile::remove(after);
            EXPECT_EQ(entries(), QStringList {QStringLiteral("out.pdf")});
        }
        EXPECT_EQ(readAll(target), QByteArray("previous"));
    }
}

} // namespace
} // namespace rzt
