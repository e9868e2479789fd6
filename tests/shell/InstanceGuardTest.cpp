#include "shell/InstanceGuard.h"

#include "TestSupport.h"

#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

using namespace rzt;

TEST(InstanceGuard, OnlyOneCopyHoldsTheLockUntilItEnds)
{
    const QString name = QStringLiteral("rzt-test-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        InstanceGuard first(name);
        ASSERT_TRUE(first.acquire());
        EXPECT_TRUE(first.acquire()); // asking again does not lock itself out

        InstanceGuard second(name);
        EXPECT_FALSE(second.acquire());
    }
    EXPECT_FALSE(QFile::exists(InstanceGuard::lockPath(name)));
    InstanceGuard later(name);
    EXPECT_TRUE(later.acquire());
}

TEST(InstanceGuard, AFileLeftByACopyThatDiedIsTakenOver)
{
    const QString name = QStringLiteral("rzt-test-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString path = InstanceGuard::lockPath(name);
    test::writeAll(path, "4242\nrzt0301\n");
    {
        InstanceGuard guard(name);
        EXPECT_TRUE(guard.acquire());
        EXPECT_FALSE(InstanceGuard(name).acquire());
    }
    EXPECT_FALSE(QFile::exists(path));
}
