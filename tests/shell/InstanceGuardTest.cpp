/*
 * Tests InstanceGuard, the per-user lock that lets one copy of a program run at a time. The
 * fixture points XDG_RUNTIME_DIR, HOME and TMPDIR at folders inside a temporary folder and unsets
 * XDG_CACHE_HOME, keeping the old values to put back afterwards. The tests check that the lock
 * sits in a private runtime folder, refuses a second guard and goes away with its holder, and that
 * a leftover file is taken over. When no private runtime folder exists, the lock moves to a 0700
 * folder in the user's cache, and a cache folder that cannot be used gives a failure with a
 * reason.
 */
#include "shell/InstanceGuard.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace rzt;

namespace {

// Returns the permission, setuid, setgid and sticky bits of path, or 0 when stat fails. stat
// follows links, so a link reports its target's mode.
unsigned modeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Each test has a runtime, home and temporary folder of its own; the
// environment is put back after it.
class InstanceGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Keeps nullopt for a variable that was unset, so TearDown can unset it again instead of
        // setting it to empty.
        for (const char *variable : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME", "TMPDIR"})
            saved.emplace_back(variable,
                               qEnvironmentVariableIsSet(variable)
                                   ? std::optional<QByteArray>(qgetenv(variable))
                                   : std::nullopt);
        for (const char *sub : {"run", "home", "tmp"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(sub)));
        // Mode 0700 makes "run" a private runtime folder. The cache test shows that a 0755 one is
        // refused.
        ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath(QStringLiteral("run"))));
        // With XDG_CACHE_HOME unset, the cache is taken under HOME, which the expected path
        // home/.cache/qm-suite/run relies on.
        qunsetenv("XDG_CACHE_HOME");
        setHome(dir.filePath(QStringLiteral("home")));
        // QDir::tempPath reads TMPDIR, so oldLockPath below points into this test's own folder.
        qputenv("TMPDIR", QFile::encodeName(dir.filePath(QStringLiteral("tmp"))));
    }
    void TearDown() override
    {
        for (const auto &[variable, value] : saved) {
            if (value)
                qputenv(variable, *value);
            else
                qunsetenv(variable);
        }
    }

    static void setHome(const QString &home) { qputenv("HOME", QFile::encodeName(home)); }
    // Where the lock was before it moved: the temporary folder, when no
    // runtime folder was set.
    QString oldLockPath() const
    {
        // Same "<name>-<euid>.lock" file name as lockPath, but in the temporary folder.
        return QDir::tempPath() + QStringLiteral("/%1-%2.lock").arg(name).arg(::geteuid());
    }

    QTemporaryDir dir;
    std::vector<std::pair<const char *, std::optional<QByteArray>>> saved;
    // A new random Id128 UUID (32 hex digits) for each test, so runs at the same time never share
    // a lock file.
    const QString name = QStringLiteral("rzt-test-") + QUuid::createUuid().toString(QUuid::Id128);
};

TEST_F(InstanceGuardTest, OnlyOneCopyHoldsTheLockUntilItEnds)
{
    using Outcome = InstanceGuard::Outcome;
    // The lock file is "<name>-<euid>.lock" inside the runtime folder set in SetUp.
    EXPECT_EQ(InstanceGuard::lockPath(name),
              dir.filePath(QStringLiteral("run/%1-%2.lock").arg(name).arg(::geteuid())));
    {
        InstanceGuard first(name);
        ASSERT_EQ(first.acquire(), Outcome::Acquired);
        EXPECT_EQ(first.acquire(), Outcome::Acquired); // asking again does not lock itself out

        InstanceGuard second(name);
        EXPECT_EQ(second.acquire(), Outcome::AnotherCopyRuns);
        // Finding another copy is not an error, so no error text is set.
        EXPECT_EQ(second.errorString(), QString());
    }
    // Leaving the block destroys both guards, and the holder's destruction removes the lock file.
    EXPECT_FALSE(QFile::exists(InstanceGuard::lockPath(name)));
    InstanceGuard later(name);
    EXPECT_EQ(later.acquire(), Outcome::Acquired);
}

TEST_F(InstanceGuardTest, AFileLeftByACopyThatDiedIsTakenOver)
{
    const QString path = InstanceGuard::lockPath(name);
    // A leftover lock file with content but no guard holding it; acquire must take it over, not
    // report another copy.
    test::writeAll(path, "4242\nrzt0301\n");
    {
        InstanceGuard guard(name);
        EXPECT_EQ(guard.acquire(), InstanceGuard::Outcome::Acquired);
        // A temporary second guard, made while the first still holds the file it took over.
        EXPECT_EQ(InstanceGuard(name).acquire(), InstanceGuard::Outcome::AnotherCopyRuns);
    }
    EXPECT_FALSE(QFile::exists(path));
}

// Without a private runtime folder (su, cron, some remote sessions) the lock
// lives in a 0700 folder of the user's cache, never in the temporary folder
// where another user could hold it or put a link at its name.
TEST_F(InstanceGuardTest, WithoutAPrivateRuntimeFolderTheLockIsInTheUsersCache)
{
    // A runtime folder that others can read and enter (0755) does not count as private.
    const QString openRuntime = dir.filePath(QStringLiteral("open-run"));
    ASSERT_TRUE(QDir().mkdir(openRuntime));
    ASSERT_EQ(::chmod(QFile::encodeName(openRuntime).constData(), 0755), 0);
    // victim is never created by the test. If it appears, a link was followed.
    const QString victim = dir.filePath(QStringLiteral("victim"));
    const QString expected = dir.filePath(
        QStringLiteral("home/.cache/qm-suite/run/%1-%2.lock").arg(name).arg(::geteuid()));

    // Unset, relative ("run") and open (0755) runtime folders each lead to the cache location.
    const std::optional<QByteArray> runtimes[]
        = {std::nullopt, QByteArray("run"), QFile::encodeName(openRuntime)};
    for (const std::optional<QByteArray> &runtime : runtimes) {
        SCOPED_TRACE(runtime.value_or("(unset)").toStdString());
        if (runtime)
            qputenv("XDG_RUNTIME_DIR", *runtime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(InstanceGuard::lockPath(name), expected);

        // The old place held by someone else, then taken by a link.
        for (const bool link : {false, true}) {
            // The old temporary-folder path is either locked by another holder or replaced by a
            // link to victim. In both cases acquire still succeeds, which shows the lock no longer
            // uses that path.
            FileLock holder(oldLockPath());
            if (link)
                ASSERT_TRUE(QFile::link(victim, oldLockPath()));
            else
                ASSERT_TRUE(holder.tryLock());
            InstanceGuard guard(name);
            EXPECT_EQ(guard.acquire(), InstanceGuard::Outcome::Acquired) << link;
            EXPECT_TRUE(QFile::exists(expected));
            EXPECT_EQ(modeOf(QFileInfo(expected).absolutePath()), 0700u);
            EXPECT_FALSE(QFile::exists(victim));
            // Unlocking and removing the old path lets the next pass create its link, since
            // QFile::link fails when the name exists.
            holder.unlock();
            QFile::remove(oldLockPath());
        }
    }
}

// A lock that cannot be taken at all is a failure that says why, never
// taken for a second copy at work (which would end the start silently).
TEST_F(InstanceGuardTest, ALockThatCannotBeTakenIsAFailureThatSaysWhy)
{
    // With no runtime folder set, the lock goes to the cache folder that each case below spoils.
    qunsetenv("XDG_RUNTIME_DIR");
    const QString victim = dir.filePath(QStringLiteral("victim"));
    // home is the subfolder used as HOME, spoil damages the cache run folder under it, said is the
    // phrase the error text must contain, and needsRoot marks cases that need root to set up.
    const struct
    {
        const char *home;
        std::function<void(const QString &folder)> spoil;
        const char *said;
        bool needsRoot;
    } cases[] = {
        {"open",
         [](const QString &folder) {
             QDir().mkpath(folder);
             ::chmod(QFile::encodeName(folder).constData(), 0755);
         },
         " is open to other users", false},
        {"link",
         [&](const QString &folder) {
             QDir().mkpath(folder);
             ::chmod(QFile::encodeName(folder).constData(), 0700);
             // A link to victim put where the lock file would be.
             QFile::link(victim, folder + QStringLiteral("/%1-%2.lock").arg(name).arg(::geteuid()));
         },
         " is a symbolic link", false},
        {"file",
         [](const QString &folder) {
             QDir().mkpath(QFileInfo(folder).absolutePath());
             // A plain file takes the folder's name; its parent is made first so the write can
             // succeed.
             test::writeAll(folder, "x");
         },
         " is not a folder", false},
        {"theirs",
         [](const QString &folder) {
             QDir().mkpath(folder);
             ::chmod(QFile::encodeName(folder).constData(), 0700);
             // Changing ownership to another user needs root; for anyone else the loop skips this
             // case.
             if (::chown(QFile::encodeName(folder).constData(), 65534, 65534) != 0)
                 ADD_FAILURE() << "chown";
         },
         " belongs to another user", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.home);
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        const QString home = dir.filePath(QLatin1String(c.home));
        // Each case gets its own HOME, so one spoilt folder does not affect the next case.
        setHome(home);
        c.spoil(home + QStringLiteral("/.cache/qm-suite/run"));
        InstanceGuard guard(name);
        // Failed, not AnotherCopyRuns; the error text must name the folder and say what is wrong
        // with it.
        EXPECT_EQ(guard.acquire(), InstanceGuard::Outcome::Failed);
        EXPECT_TRUE(guard.errorString().contains(home + QStringLiteral("/.cache/qm-suite/run")))
            << guard.errorString().toStdString();
        EXPECT_TRUE(guard.errorString().contains(QLatin1String(c.said)))
            << guard.errorString().toStdString();
        EXPECT_FALSE(QFile::exists(victim));
    }
}

} // namespace
