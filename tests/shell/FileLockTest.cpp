#include "shell/FileLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace rzt;

TEST(FileLock, AWaitingTakerGetsTheLockOnceTheHolderGivesItUp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("store.lock"));

    FileLock holder(path);
    ASSERT_TRUE(holder.tryLock());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(FileLock(path).tryLock(30)); // held: refused after the wait

    std::atomic<bool> released = false;
    std::atomic<bool> taken = false;
    std::thread taker([&] {
        FileLock lock(path);
        taken = lock.tryLock(60000);
        // It can only have got the lock after the holder gave it up.
        EXPECT_TRUE(released);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    released = true;
    holder.unlock();
    taker.join();
    EXPECT_TRUE(taken);
    EXPECT_FALSE(QFile::exists(path)); // the taker gave it up in turn
}

TEST(FileLock, ALockFileThatCannotBeMadeIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileLock lock(dir.filePath(QStringLiteral("no such folder/store.lock")));
    EXPECT_FALSE(lock.tryLock(60000));
    EXPECT_FALSE(lock.isLocked());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A link at the lock's name is not followed: the lock is refused with the
// reason, and nothing is made where the link leads.
TEST(FileLock, ALinkAtTheLockNameIsRefusedUnfollowed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("store.lock"));
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(target, path));
    FileLock lock(path);
    EXPECT_FALSE(lock.tryLock(60000));
    EXPECT_EQ(lock.errorString(), path + QStringLiteral(" is a symbolic link"));
    EXPECT_FALSE(QFile::exists(target));
}
