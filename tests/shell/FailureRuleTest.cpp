/*
 * Tests trap and skip, the failure rule. trap runs a body, passes any Failure from it to a writer
 * exactly once with the label, then runs each exit step in order, and returns whether the body
 * completed. Foreign exceptions reach the writer as Internal failures. Failures thrown by exit
 * steps or by the writer itself are swallowed. ProgramEnd and RunCancelled are not failures and
 * pass through. The writer here records into a file-level vector that SetUp clears, so each test
 * sees only its own entries.
 */
#include "shell/FailureRule.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace rzt;

namespace {

// One writer call as recordingWriter saw it, with code and description copied out so the test can
// inspect them after trap returns.
struct Written
{
    QString label;
    long code;
    QString description;
};
// Shared by every test in this file; SetUp clears it, so a check such as size() == 1 counts only
// the current test's calls.
std::vector<Written> written;

// The writer handed to trap: it stores the label and the failure's code and description instead of
// showing anything.
void recordingWriter(const QString &label, const Failure &failure)
{
    written.push_back({label, failure.code(), failure.description()});
}

class FailureRuleTest : public ::testing::Test
{
protected:
    void SetUp() override { written.clear(); }
};

TEST_F(FailureRuleTest, FailureCallsTheWriterOnceThenTheExitStepsAndEnds)
{
    QStringList steps;
    const bool completed = trap(
        QStringLiteral("fmRZT0301_cmdPrintRptF_Click"), recordingWriter,
        [&] {
            steps << QStringLiteral("first");
            throw Failure(91, QStringLiteral("Object variable not set"));
            // Never reached after the throw; its absence from steps shows the body is abandoned at
            // the failure.
            steps << QStringLiteral("after the failure");
        },
        [&] { steps << QStringLiteral("pointer back"); },
        [&] { steps << QStringLiteral("window enabled"); });

    // false because the body ended in a Failure; both exit steps still ran after it, in the order
    // given.
    EXPECT_FALSE(completed);
    EXPECT_EQ(steps,
              QStringList({QStringLiteral("first"), QStringLiteral("pointer back"),
                           QStringLiteral("window enabled")}));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].label, QStringLiteral("fmRZT0301_cmdPrintRptF_Click"));
    EXPECT_EQ(written[0].code, 91);
    EXPECT_EQ(written[0].description, QStringLiteral("Object variable not set"));
}

TEST_F(FailureRuleTest, NormalPathRunsTheExitStepsWithoutTheWriter)
{
    int exits = 0;
    EXPECT_TRUE(trap(
        QStringLiteral("x"), recordingWriter, [] {}, [&] { ++exits; }));
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(written.empty());
}

TEST_F(FailureRuleTest, AFailingExitStepIsSkippedAndTheNextOneRuns)
{
    bool lastRan = false;
    const bool completed = trap(
        QStringLiteral("x"), recordingWriter, [] { throw Failure(3704, QStringLiteral("closed")); },
        [] { throw Failure(91, QStringLiteral("in the exit step")); }, [&] { lastRan = true; });

    // The body failed with 3704. The first exit step's 91 is swallowed, and the second exit step
    // still runs.
    EXPECT_FALSE(completed);
    EXPECT_TRUE(lastRan);
    ASSERT_EQ(written.size(), 1u); // the exit step's failure is not handled again
    EXPECT_EQ(written[0].code, 3704);
}

TEST_F(FailureRuleTest, ForeignExceptionsBecomeFailures)
{
    // A std::runtime_error keeps its what() text as the description. An int, which has no text,
    // still gives code Internal.
    trap(QStringLiteral("a"), recordingWriter, [] { throw std::runtime_error("disk full"); });
    trap(QStringLiteral("b"), recordingWriter, [] { throw 42; });
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].code, FailureCode::Internal);
    EXPECT_EQ(written[0].description, QStringLiteral("disk full"));
    EXPECT_EQ(written[1].code, FailureCode::Internal);
}

TEST_F(FailureRuleTest, AFailingWriterDoesNotEscape)
{
    bool exitRan = false;
    // Here both the body and the writer throw; trap still returns false and runs the exit step
    // instead of letting the writer's exception out.
    const bool completed = trap(
        QStringLiteral("x"),
        [](const QString &, const Failure &) { throw std::runtime_error("no"); },
        [] { throw Failure(1, QString()); }, [&] { exitRan = true; });
    EXPECT_FALSE(completed);
    EXPECT_TRUE(exitRan);
}

TEST_F(FailureRuleTest, SkipAbandonsOnlyTheFailingStatement)
{
    QStringList ran;
    // skip runs one statement and drops a Failure from it without calling any writer, so the
    // statements after it still run.
    skip([&] { ran << QStringLiteral("one"); });
    skip([&] {
        throw Failure(5, QStringLiteral("bad"));
        ran << QStringLiteral("never");
    });
    skip([&] { ran << QStringLiteral("three"); });
    EXPECT_EQ(ran, QStringList({QStringLiteral("one"), QStringLiteral("three")}));
    EXPECT_TRUE(written.empty());
}

TEST_F(FailureRuleTest, ProgramEndIsNoFailureAndPassesThrough)
{
    bool exitRan = false;
    try {
        // ProgramEnd thrown inside skip escapes both skip and trap; the writer is not called and,
        // as exitRan shows, the exit steps do not run either.
        trap(
            QStringLiteral("basADODB_InitGCNT"), recordingWriter,
            [] { skip([] { throw ProgramEnd(5); }); }, [&] { exitRan = true; });
        FAIL() << "ProgramEnd was swallowed";
    } catch (const ProgramEnd &end) {
        EXPECT_EQ(end.exitStatus(), 5);
    }
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(exitRan);
}

TEST_F(FailureRuleTest, ACancelledRunIsNoFailureAndPassesAfterTheExitSteps)
{
    QStringList steps;
    try {
        // RunCancelled also escapes skip and trap without reaching the writer, but unlike
        // ProgramEnd the exit steps run before it propagates.
        trap(
            QStringLiteral("fmRZT0301_cmdPrintRptH_Click"), recordingWriter,
            [&] {
                skip([] { throw RunCancelled(); });
                steps << QStringLiteral("after the store");
            },
            [&] { steps << QStringLiteral("pointer back"); },
            [&] { steps << QStringLiteral("window enabled"); });
        FAIL() << "RunCancelled was swallowed";
    } catch (const RunCancelled &) {
    }
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(steps,
              QStringList({QStringLiteral("pointer back"), QStringLiteral("window enabled")}));
}

} // namespace
