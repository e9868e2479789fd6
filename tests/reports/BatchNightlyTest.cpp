// The batch mode as a nightly job runs it: periods counted from today,
// dates as YYYY-MM-DD whatever the suite's display form, store codes the
// store table does not hold and runs that name no output refused, nothing
// said on success with --quiet, one activity-log line per run, a missing
// hand-over said at once, and printing.

#include "BatchSuite.h"
#include "TestSupport.h"
#include "reports/CriteriaMemory.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using rzt::test::BatchRun;
using rzt::test::BatchSuite;

class BatchNightlyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_suite.create());
        m_suite.holdTwoStores(QStringLiteral("CC/MM/DD"));
    }

    QString csv() const { return m_suite.output(QStringLiteral("out.csv")); }

    // Report F of store S01 into the CSV file, with the given options.
    BatchRun reportF(const QStringList &options) const
    {
        QFile::remove(csv());
        return m_suite.run(QStringList {QStringLiteral("F"), QStringLiteral("--stores"),
                                        QStringLiteral("S01"), QStringLiteral("--csv"), csv()}
                           + options);
    }

    // The dates line of report F's CSV file.
    QString datesLine() const
    {
        const QStringList lines = m_suite.csvLines(csv());
        return lines.size() > 1 ? lines[1] : QString();
    }

    BatchSuite m_suite;
};

TEST_F(BatchNightlyTest, PeriodsAreCountedFromToday)
{
    struct Case
    {
        const char *today;
        const char *period;
        const char *first; // as the ROC suite shows them
        const char *last;
    };
    // 2026-11-15 is a Sunday: its week began on Monday the 9th.
    const Case cases[] = {
        {"2026-11-15", "today", "115/11/15", "115/11/15"},
        {"2026-11-15", "yesterday", "115/11/14", "115/11/14"},
        {"2026-11-15", "this-week", "115/11/09", "115/11/15"},
        {"2026-11-15", "last-week", "115/11/02", "115/11/08"},
        {"2026-11-16", "this-week", "115/11/16", "115/11/22"},
        {"2026-11-15", "this-month", "115/11/01", "115/11/30"},
        {"2026-11-15", "last-month", "115/10/01", "115/10/31"},
        {"2026-11-15", "this-year", "115/01/01", "115/12/31"},
        {"2026-11-15", "LAST-YEAR", "114/01/01", "114/12/31"},
        // Across the turn of a year, and February of a leap year.
        {"2026-01-01", "yesterday", "114/12/31", "114/12/31"},
        {"2026-01-01", "last-week", "114/12/22", "114/12/28"},
        {"2026-01-01", "last-month", "114/12/01", "114/12/31"},
        {"2024-03-31", "last-month", "113/02/01", "113/02/29"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.today) + " " + c.period);
        m_suite.setEnvironment(QStringLiteral("RZT_TODAY"), QString::fromUtf8(c.today));
        const BatchRun run = reportF({QStringLiteral("--period"), QString::fromUtf8(c.period)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(datesLine(),
                  QStringLiteral("統計日期：%1 - %2,,,,,,,,,")
                      .arg(QString::fromUtf8(c.first), QString::fromUtf8(c.last)));
    }
}

// --preset starts from a criteria set the window saved, options override
// its values, and nothing else the window kept is read: not the last
// criteria, whatever they hold.
TEST_F(BatchNightlyTest, APresetIsReadOnlyWhenNamed)
{
    m_suite.rememberCriteria([](rzt::reports::CriteriaMemory &memory) {
        rzt::reports::CriteriaSet night;
        night.dateB = QStringLiteral("2024/03/01");
        night.dateE = QStringLiteral("2024/03/31");
        night.stores = QStringList {QStringLiteral("S01")};
        memory.savePreset(QStringLiteral("夜間"), night);
        night.stores = QStringList {QStringLiteral("S09")};
        memory.savePreset(QStringLiteral("old"), night);
        rzt::reports::CriteriaSet last = night;
        last.stores = QStringList {QStringLiteral("S01"), QStringLiteral("S02")};
        memory.rememberLast(last);
    });
    const auto runF = [&](const QStringList &options) {
        QFile::remove(csv());
        return m_suite.run(QStringList {QStringLiteral("F"), QStringLiteral("--csv"), csv()}
                           + options);
    };

    BatchRun run = runF({QStringLiteral("--preset"), QStringLiteral("夜間")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(datesLine(), QStringLiteral("統計日期：113/03/01 - 113/03/31,,,,,,,,,"));
    const QString stores = m_suite.csvLines(csv()).join(u'\n');
    EXPECT_TRUE(stores.contains(QStringLiteral("S01"))) << stores.toStdString();
    EXPECT_FALSE(stores.contains(QStringLiteral("S02"))) << stores.toStdString();
    EXPECT_TRUE(
        m_suite.activityLog().constLast().contains(QStringLiteral("report F (preset 夜間)")));

    run = runF({QStringLiteral("--preset"), QStringLiteral("夜間"), QStringLiteral("--from"),
                QStringLiteral("2024-03-05")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(datesLine(), QStringLiteral("統計日期：113/03/05 - 113/03/31,,,,,,,,,"));

    // Without --preset: the start values and no store, as a nightly job
    // that names none gets, whatever the clerk chose last.
    run = runF({});
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(csv()));

    run = runF({QStringLiteral("--preset"), QStringLiteral("nope")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.saidOnStderr(
        QStringLiteral("--preset: no criteria set \"nope\" is saved; saved sets: 夜間, old")))
        << run.err.toStdString();
    // A store taken out of the store table since the set was saved.
    run = runF({QStringLiteral("--preset"), QStringLiteral("OLD")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.saidOnStderr(QStringLiteral("--preset OLD: not in the head office's store "
                                                "table: S09")))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(csv()));
}

// The batch mode's own messages speak the locale's language: Chinese for a
// Chinese locale (LC_ALL before LC_MESSAGES before LANG), English
// otherwise; the exit status is the same in both.
TEST_F(BatchNightlyTest, MessagesFollowTheLocale)
{
    struct Case
    {
        const char *lcAll, *lcMessages, *lang;
        const char *said;
    };
    const Case cases[] = {
        {"", "", "zh_TW.UTF-8", "rzt0301: --preset: 沒有名為「nope」的條件組合"},
        {"", "zh_HK.UTF-8", "C.UTF-8", "rzt0301: --preset: 沒有名為「nope」的條件組合"},
        {"C", "zh_TW.UTF-8", "zh_TW.UTF-8", "rzt0301: --preset: no criteria set \"nope\""},
        {"", "", "en_US.UTF-8", "rzt0301: --preset: no criteria set \"nope\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.lcAll) + "/" + c.lcMessages + "/" + c.lang);
        m_suite.setEnvironment(QStringLiteral("LC_ALL"), QString::fromUtf8(c.lcAll));
        m_suite.setEnvironment(QStringLiteral("LC_MESSAGES"), QString::fromUtf8(c.lcMessages));
        m_suite.setEnvironment(QStringLiteral("LANG"), QString::fromUtf8(c.lang));
        BatchRun run = reportF({QStringLiteral("--preset"), QStringLiteral("nope")});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.said))) << run.err.toStdString();
    }
    // A run that was produced says what it wrote in the same language.
    m_suite.setEnvironment(QStringLiteral("LC_ALL"), QStringLiteral("zh_TW.UTF-8"));
    const BatchRun run = reportF({QStringLiteral("--from"), QStringLiteral("2024-03-01")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.saidOnStdout(QStringLiteral("已寫出 ") + csv())) << run.out.toStdString();
}

// The annual reports take their year from --year this|last or a year period.
TEST_F(BatchNightlyTest, RelativeYearsOfTheAnnualReports)
{
    m_suite.setEnvironment(QStringLiteral("RZT_TODAY"), QStringLiteral("2026-01-01"));
    const std::pair<const char *, const char *> cases[] = {
        {"--year this", "year 115,"},
        {"--year last", "year 114,"},
        {"--period last-year", "year 114,"},
        {"--year 113", "year 113,"},
    };
    for (const auto &[options, logged] : cases) {
        SCOPED_TRACE(options);
        const BatchRun run
            = m_suite.run(QStringList {QStringLiteral("B"), QStringLiteral("--stores"),
                                       QStringLiteral("S01"), QStringLiteral("--csv"), csv()}
                          + QString::fromUtf8(options).split(u' '));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        ASSERT_FALSE(m_suite.activityLog().isEmpty());
        EXPECT_TRUE(m_suite.activityLog().last().contains(QString::fromUtf8(logged)))
            << m_suite.activityLog().last().toStdString();
    }
}

TEST_F(BatchNightlyTest, UsageErrorsOfThePeriodsAndOutputs)
{
    struct Case
    {
        QStringList arguments;
        const char *message;
    };
    const QString from = QStringLiteral("--from");
    const QString period = QStringLiteral("--period");
    const Case cases[] = {
        {{period, QStringLiteral("last-month"), from, QStringLiteral("2024-03-01")},
         "--period and --from"},
        {{QStringLiteral("--to"), QStringLiteral("2024-03-01"), period, QStringLiteral("today")},
         "--period and --to"},
        {{period, QStringLiteral("this-year"), QStringLiteral("--year"), QStringLiteral("113")},
         "--period this-year and --year"},
        {{period, QStringLiteral("fortnight")}, "unknown period \"fortnight\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const BatchRun run = reportF(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.saidOnStderr(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(csv()));
    }

    m_suite.setEnvironment(QStringLiteral("RZT_TODAY"), QStringLiteral("2026-02-30"));
    BatchRun run = reportF({period, QStringLiteral("today")});
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.saidOnStderr(QStringLiteral("RZT_TODAY \"2026-02-30\" is no date")));

    // A run that would write nothing.
    run = m_suite.run({QStringLiteral("F"), QStringLiteral("--stores"), QStringLiteral("S01"), from,
                       QStringLiteral("2024-03-01")});
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.saidOnStderr(QStringLiteral("no output named"))) << run.err.toStdString();
}

// YYYY-MM-DD is read under every display form and shown in it; a date in
// neither form is refused naming its option and both forms.
TEST_F(BatchNightlyTest, IsoDatesWhateverTheDisplayForm)
{
    struct Case
    {
        const char *calendar;
        const char *dateSep;
        const char *field; // 2024-03-01 as the suite shows it
    };
    const Case cases[] = {
        {"CC/MM/DD", "/", "113/03/01"},    {"CC/MM/DD", ".", "113.03.01"},
        {"CCMMDD", "/", "113/03/01"},      {"YY/MM/DD", "/", "24/03/01"},
        {"dd/mm/yyyy", "/", "01/03/2024"}, {"YYYY/MM/DD", "-", "2024-03-01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.calendar) + " sep " + c.dateSep);
        m_suite.writeSettingsFile({QStringLiteral("Calendar=") + QString::fromUtf8(c.calendar),
                                   QStringLiteral("DateSep=") + QString::fromUtf8(c.dateSep)});
        const BatchRun run = reportF({QStringLiteral("--from"), QStringLiteral("2024-03-01"),
                                      QStringLiteral("--to"), QStringLiteral("2024-03-01")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(datesLine(),
                  QStringLiteral("統計日期：%1 - %1,,,,,,,,,").arg(QString::fromUtf8(c.field)));
        EXPECT_EQ(m_suite.csvLines(csv()).value(3), QStringLiteral("S01,100,100,1,100,,,,,"));
    }

    // The display form keeps working beside it.
    m_suite.writeSettingsFile({QStringLiteral("Calendar=CC/MM/DD")});
    BatchRun run = reportF({QStringLiteral("--from"), QStringLiteral("113/03/01"),
                            QStringLiteral("--to"), QStringLiteral("2024-03-31")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(datesLine(), QStringLiteral("統計日期：113/03/01 - 113/03/31,,,,,,,,,"));

    const std::pair<const char *, const char *> refused[] = {
        {"--from", "2024-02-30"},
        {"--to", "2024-3-5"},
        {"--from", "2024/13/01"},
    };
    for (const auto &[option, text] : refused) {
        SCOPED_TRACE(std::string(option) + " " + text);
        run = reportF(option == std::string("--from")
                          ? QStringList {QStringLiteral("--from"), QString::fromUtf8(text),
                                         QStringLiteral("--to"), QStringLiteral("2024-03-31")}
                          : QStringList {QStringLiteral("--from"), QStringLiteral("2024-03-01"),
                                         QStringLiteral("--to"), QString::fromUtf8(text)});
        EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
        const QString line = QStringLiteral("%1 \"%2\": 日期格式錯誤, 請重新輸入! (YYYY-MM-DD")
                                 .arg(QString::fromUtf8(option), QString::fromUtf8(text));
        EXPECT_TRUE(run.saidOnStderr(line)) << run.err.toStdString();
        EXPECT_TRUE(run.saidOnStderr(QStringLiteral("or as the suite shows dates: 1")))
            << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(csv()));
    }
}

// A code the store table does not hold would give a report of zeros: the
// run is refused naming every such code, and a code that differs only in
// case names the table's spelling.
TEST_F(BatchNightlyTest, StoreCodesMissingFromTheStoreTableAreRefused)
{
    const std::pair<const char *, const char *> cases[] = {
        {"NOPE", "store table: NOPE;"},
        {"S01,s02", "store table: s02 (the table has S02);"},
        {"S03,S01,s01", "store table: S03, s01 (the table has S01);"},
    };
    for (const auto &[stores, message] : cases) {
        SCOPED_TRACE(stores);
        QFile::remove(csv());
        const BatchRun run = m_suite.run(
            {QStringLiteral("F"), QStringLiteral("--from"), QStringLiteral("2024-03-01"),
             QStringLiteral("--to"), QStringLiteral("2024-03-31"), QStringLiteral("--stores"),
             QString::fromUtf8(stores), QStringLiteral("--csv"), csv()});
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.saidOnStderr(QString::fromUtf8(message))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(csv()));
    }
    EXPECT_EQ(m_suite.errorLog(), QString());
}

// Success text goes to standard output (status-line messages included),
// failures to standard error; --quiet leaves a successful run silent and
// a failing one as it was.
TEST_F(BatchNightlyTest, QuietRunsSayNothingOnSuccessOnly)
{
    const QStringList dates {QStringLiteral("--from"), QStringLiteral("2024-03-01"),
                             QStringLiteral("--to"), QStringLiteral("2024-03-31")};
    BatchRun run = reportF(dates);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.saidOnStdout(QStringLiteral("wrote ") + csv())) << run.out.toStdString();
    EXPECT_EQ(run.err, QString());

    // Report B says on the status line that it prints.
    run = m_suite.run({QStringLiteral("B"), QStringLiteral("--year"), QStringLiteral("113"),
                       QStringLiteral("--stores"), QStringLiteral("S01"), QStringLiteral("--csv"),
                       csv()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.saidOnStdout(QStringLiteral("列印完成"))) << run.out.toStdString();
    EXPECT_EQ(run.err, QString());

    for (const QString &report : {QStringLiteral("F"), QStringLiteral("B")}) {
        QFile::remove(csv());
        run = m_suite.run(QStringList {report, QStringLiteral("--stores"), QStringLiteral("S01"),
                                       QStringLiteral("--csv"), csv(), QStringLiteral("--quiet")}
                          + (report == QLatin1String("F") ? dates : QStringList()));
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(QFile::exists(csv()));
        EXPECT_EQ(run.out, QString()) << report.toStdString();
        EXPECT_EQ(run.err, QString()) << report.toStdString();
    }

    // Failures are said all the same: a check, and a failing statement.
    run = m_suite.run(
        QStringList {QStringLiteral("F"), QStringLiteral("--csv"), csv(), QStringLiteral("--quiet")}
        + dates);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.saidOnStderr(QStringLiteral("請選擇分店"))) << run.err.toStdString();
    m_suite.execute({QStringLiteral("drop table DSales")});
    run = reportF(dates + QStringList {QStringLiteral("--quiet")});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(run.saidOnStderr(QStringLiteral("fmRZT0301_cmdPrintRptF_Click")))
        << run.err.toStdString();
    EXPECT_EQ(run.out, QString());
}

// One line per run once the report starts, whatever its end: report,
// dates, stores, outputs, seconds and outcome.
TEST_F(BatchNightlyTest, EveryRunLeavesOneActivityLine)
{
    m_suite.setEnvironment(QStringLiteral("RZT_TODAY"), QStringLiteral("2024-03-15"));
    const QString pdf = m_suite.output(QStringLiteral("out.pdf"));
    BatchRun run
        = m_suite.run({QStringLiteral("F"), QStringLiteral("--from"), QStringLiteral("2024-03-01"),
                       QStringLiteral("--to"), QStringLiteral("113/03/31"),
                       QStringLiteral("--stores"), QStringLiteral("all"), QStringLiteral("--csv"),
                       csv(), QStringLiteral("--pdf"), pdf, QStringLiteral("--quiet")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = reportF({QStringLiteral("--period"), QStringLiteral("this-week")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = m_suite.run({QStringLiteral("F"), QStringLiteral("--stores"), QStringLiteral("S9"),
                       QStringLiteral("--csv"), csv()});
    ASSERT_EQ(run.exitCode, 2);
    m_suite.execute({QStringLiteral("drop table DSales")});
    run = reportF({QStringLiteral("--from"), QStringLiteral("2024-03-01"), QStringLiteral("--to"),
                   QStringLiteral("2024-03-02")});
    ASSERT_EQ(run.exitCode, 4);

    const QString stamp = QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d => batch report )");
    const QString seconds = QStringLiteral(R"(, \d+\.\d s: )");
    const QStringList expected {
        stamp + QStringLiteral("F, 113/03/01~113/03/31, stores all: S01,S02, pdf ")
            + QRegularExpression::escape(pdf) + QStringLiteral(", csv ")
            + QRegularExpression::escape(csv()) + seconds
            + QRegularExpression::escape(QStringLiteral("produced (exit 0)")) + u'$',
        stamp + QStringLiteral("F, 113/03/11~113/03/17, stores S01, csv ")
            + QRegularExpression::escape(csv()) + seconds
            + QRegularExpression::escape(QStringLiteral("produced (exit 0)")) + u'$',
        stamp + QStringLiteral("F, 113/03/01~113/03/31, stores S9, csv ")
            + QRegularExpression::escape(csv()) + seconds
            + QRegularExpression::escape(QStringLiteral("usage error (exit 2)")) + u'$',
        stamp + QStringLiteral("F, 113/03/01~113/03/02, stores S01, csv ")
            + QRegularExpression::escape(csv()) + seconds
            + QRegularExpression::escape(QStringLiteral("failed (exit 4)")) + u'$',
    };
    const QStringList lines = m_suite.activityLog();
    ASSERT_EQ(lines.size(), expected.size()) << lines.join(u'\n').toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(QRegularExpression(expected[i]).match(lines[i]).hasMatch())
            << lines[i].toStdString() << "\n  does not match " << expected[i].toStdString();
}

// A start whose hand-over another start used up ends at once with one
// sentence naming rzt-handoff: no connection is tried, nothing is logged.
TEST_F(BatchNightlyTest, AMissingHandOverIsSaidAtOnce)
{
    m_suite.useUpHandOver();
    const BatchRun run = reportF({QStringLiteral("--period"), QStringLiteral("today")});
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.err.trimmed().count(u'\n'), 0) << run.err.toStdString();
    EXPECT_TRUE(run.saidOnStderr(QStringLiteral("rzt-handoff"))) << run.err.toStdString();
    EXPECT_EQ(run.out, QString());
    EXPECT_EQ(m_suite.errorLog(), QString());
    EXPECT_TRUE(m_suite.activityLog().isEmpty()) << m_suite.activityLog().join(u'\n').toStdString();
}

// Without a print system here, a queue that is not there is refused
// before the run; the job itself goes to a PDF file through the printer
// path, named after the report's title as the PDF output is.
TEST_F(BatchNightlyTest, PrintingNamesTheJobAfterTheReport)
{
    const QStringList dates {QStringLiteral("--from"), QStringLiteral("2024-03-01"),
                             QStringLiteral("--to"), QStringLiteral("2024-03-31")};
    BatchRun run = reportF(QStringList {QStringLiteral("--print"), QStringLiteral("NOPE")} + dates);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.saidOnStderr(QStringLiteral("--print: there is no printer queue \"NOPE\"")))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(csv()));

    const QString printed = m_suite.output(QStringLiteral("printed.pdf"));
    const QString pdf = m_suite.output(QStringLiteral("out.pdf"));
    m_suite.setEnvironment(QStringLiteral("RZT_PRINT_TO_FILE"), printed);
    run = reportF(QStringList {QStringLiteral("--pdf"), pdf, QStringLiteral("--print")} + dates);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto title = rzt::test::pdfTitle;
    EXPECT_FALSE(title(printed).isEmpty());
    EXPECT_EQ(title(printed), title(pdf));
    EXPECT_EQ(rzt::test::pdfText(printed), rzt::test::pdfText(pdf));
    EXPECT_TRUE(run.saidOnStdout(QStringLiteral("printed \"") + title(pdf)))
        << run.out.toStdString();
}

} // namespace
