// The run frame as the batch mode shows it: criteria refused by a field
// check or by a report's own checks end the run with their message and
// status 3, usage errors with status 2, a failing statement with status 4
// and an error-log entry under the report's label. None of them writes an
// output file.

#include "BatchSuite.h"
#include "DateCases.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using rzt::test::BatchRun;
using rzt::test::BatchSuite;

class BatchFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_suite.create());
        m_suite.holdTwoStores(QStringLiteral("YYYY/MM/DD"));
    }

    QString csv() const { return m_suite.output(QStringLiteral("out.csv")); }

    BatchSuite m_suite;
};

QStringList splitArguments(const char *text)
{
    // Arguments separated by blanks; "" stands for an empty argument.
    QStringList arguments;
    for (const QString &piece : QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts))
        arguments << (piece == QLatin1String("\"\"") ? QString() : piece);
    return arguments;
}

TEST_F(BatchFrameTest, RefusedCriteriaAndUsageErrors)
{
    struct Case
    {
        const char *arguments; // after "report"; the CSV file is added
        int status;
        const char *message; // a line of standard error holds it; "" for any
    };
    const Case cases[] = {
        // The report's own checks, dates before stores.
        {"F --from \"\" --to 2024/03/31 --stores S01", 3, "請輸入統計日期"},
        {"F --from 2024/03/01 --to \"\" --stores S01", 3, "請輸入統計日期"},
        {"F --from \"\" --to 2024/03/31", 3, "請輸入統計日期"},
        {"F --from 2024/03/31 --to 2024/03/01 --stores S01", 3, "日期輸入錯誤"},
        {"F --from 2024/03/01 --to 2024/03/31", 3, "請選擇分店"},
        {"G --from 2024/03/01 --to 2024/03/31", 3, "請選擇要查詢的分店"},
        {"G --from 2024/03/31 --to 2024/03/01 --stores S01", 3, "日期輸入錯誤"},
        {"QCARD --from 2024/03/01 --to 2024/03/31", 3, "請選擇要查詢的分店"},
        {"B --year \"\" --stores S01", 3, "請輸入要查詢的年度"},
        {"C --year \"\" --stores S01", 3, "請輸入要查詢的年度"},
        {"B --year 2024", 3, "請選擇要列印的分店"},
        {"A --from \"\" --to 2024/03/31 --stores S01", 3, "請輸入統計日期"},
        {"E --from 2024/03/31 --to 2024/03/01 --stores S01", 3, "日期輸入錯誤"},
        // The fields' own checks: the catalogue's "ErrorDate" text, and the
        // year field's message.
        {"F --from 2024/13/45 --to 2024/03/31 --stores S01", 3, "日期格式錯誤, 請重新輸入!"},
        {"F --from 2024/03/01 --to 2024/02/30 --stores S01", 3, "日期格式錯誤, 請重新輸入!"},
        {"F --from 2024/03/01 --to 2024/3/5 --stores S01", 3, "日期格式錯誤, 請重新輸入!"},
        {"B --year 95a --stores S01", 3, "只能輸入數字.."},
        {"B --year -5 --stores S01", 3, "只能輸入數字.."},
        {"B --year 99999 --stores S01", 3, "只能輸入數字.."},
        {"B --year 1e3 --stores S01", 3, "只能輸入數字.."},
        {"B --year 0 --stores S01", 3, "只能輸入數字.."},
        // Usage errors.
        {"Z --from 2024/03/01 --to 2024/03/31 --stores S01", 2, ""},
        {"", 2, ""},
        {"F --from 2024/03/01 --to 2024/03/31 --stores S01 --colour red", 2, ""},
        {"F --from 2024/03/01 --to 2024/03/31 --stores S01 --csv-encoding latin1", 2, ""},
        // An output into a folder that is not there is refused before the run.
        {"F --from 2024/03/01 --to 2024/03/31 --stores S01 --pdf /nonexistent/f.pdf", 2,
         "there is no folder /nonexistent"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        QFile::remove(csv());
        const BatchRun run
            = m_suite.run(splitArguments(c.arguments) << QStringLiteral("--csv") << csv());
        EXPECT_EQ(run.exitCode, c.status) << run.err.toStdString();
        if (*c.message)
            EXPECT_TRUE(run.saidOnStderr(QString::fromUtf8(c.message))) << run.err.toStdString();
        else
            EXPECT_FALSE(run.err.trimmed().isEmpty());
        EXPECT_FALSE(QFile::exists(csv()));
    }
    // The frame's checks are no failures: nothing was logged.
    EXPECT_EQ(m_suite.errorLog(), QString());
}

// --from and --to go through the date fields' check: every display format
// and separator reads the dates it shows, and the report sums the day the
// storage form names. Each day has its own amount, and so have the days a
// misread text would land on.
TEST_F(BatchFrameTest, TypedDatesInEveryDisplayFormat)
{
    const std::pair<const char *, int> days[]
        = {{"2006/03/01", 1},
           {"2006/03/15", 2},
           {"2025/03/01", 4},
           {"2025/03/15", 8},
           // 950301 read as 2095, -5/03/15 as ROC year -5, 1e2/01/01 as ROC year 100.
           {"2095/03/01", 16},
           {"1906/03/15", 32},
           {"2011/01/01", 64}};
    QStringList statements {QStringLiteral("delete from DSales")};
    for (const auto &[day, amount] : days)
        statements << QStringLiteral("insert into DSales (StoreID, OPDate, SalesNet, CheckAmt, "
                                     "CustTotal) values ('S01', '%1 00:00:00', %2, %2, 1)")
                          .arg(QLatin1String(day))
                          .arg(amount);
    m_suite.execute(statements);

    for (const rzt::test::TypedDateCase &c : rzt::test::kTypedDates) {
        SCOPED_TRACE(rzt::test::describe(c));
        m_suite.writeSettingsFile({QStringLiteral("Calendar=") + QString::fromUtf16(c.calendar),
                                   QStringLiteral("DateSep=") + QString::fromUtf16(c.dateSep)});
        QFile::remove(csv());
        const QString typed = QString::fromUtf16(c.typed);
        const BatchRun run = m_suite.run({QStringLiteral("F"), QStringLiteral("--from"), typed,
                                          QStringLiteral("--to"), typed, QStringLiteral("--stores"),
                                          QStringLiteral("S01"), QStringLiteral("--csv"), csv()});
        const QString stored = QString::fromUtf16(c.stored);
        if (stored.isEmpty()) {
            EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
            EXPECT_TRUE(run.saidOnStderr(QStringLiteral("日期格式錯誤, 請重新輸入!")))
                << run.err.toStdString();
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        int amount = 0;
        for (const auto &[day, dayAmount] : days) {
            if (stored == QLatin1String(day))
                amount = dayAmount;
        }
        const QString field = QString::fromUtf16(c.field);
        const QStringList lines = m_suite.csvLines(csv());
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines[1], QStringLiteral("統計日期：%1 - %1,,,,,,,,,").arg(field));
        EXPECT_EQ(lines[3], QStringLiteral("S01,%1,%1,1,%1,,,,,").arg(amount));
    }
}

TEST_F(BatchFrameTest, FailingStatementIsLoggedUnderTheReportsLabel)
{
    // A previous export stays as it was.
    rzt::test::writeAll(csv(), "earlier export\r\n");
    m_suite.execute({QStringLiteral("drop table DSales")});
    const BatchRun run = m_suite.run({QStringLiteral("F"), QStringLiteral("--from"),
                                      QStringLiteral("2024/03/01"), QStringLiteral("--to"),
                                      QStringLiteral("2024/03/31"), QStringLiteral("--stores"),
                                      QStringLiteral("S01"), QStringLiteral("--csv"), csv()});
    EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
    EXPECT_TRUE(run.saidOnStderr(QStringLiteral("fmRZT0301_cmdPrintRptF_Click")))
        << run.err.toStdString();
    EXPECT_TRUE(
        m_suite.errorLog().contains(QStringLiteral("處理程序: (fmRZT0301_cmdPrintRptF_Click)\r\n")))
        << m_suite.errorLog().toStdString();
    EXPECT_EQ(rzt::test::readAll(csv()), QByteArray("earlier export\r\n"));
}

} // namespace
