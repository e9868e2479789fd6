// A batch run that writes only CSV and workbooks lays out no pages; what it
// writes, says and logs is what a run that also writes the PDF gives: the
// same CSV bytes, the same workbook parts, the same exit status and the same
// activity-log lines. A run that writes the PDF lays it out as before.

#include "BatchSuite.h"
#include "ExportTestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using rzt::test::BatchRun;
using rzt::test::BatchSuite;

// The demo suite's one business day, 2023/01/01, over every store.
const QStringList kDay
    = {QStringLiteral("--from"),     QStringLiteral("2023-01-01"), QStringLiteral("--to"),
       QStringLiteral("2023-01-01"), QStringLiteral("--stores"),   QStringLiteral("all")};
const QStringList kYear = {QStringLiteral("--year"), QStringLiteral("2023"),
                           QStringLiteral("--stores"), QStringLiteral("all")};

class ExportOnlyTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_suite = new BatchSuite;
        BatchSuite::Options options;
        options.stores = 8;
        ASSERT_TRUE(s_suite->create(options));
    }
    static void TearDownTestSuite()
    {
        delete s_suite;
        s_suite = nullptr;
    }

    // What one run wrote and said.
    struct Written
    {
        BatchRun run;
        QByteArray csv;
        std::map<QString, QByteArray> workbook;
        QStringList logLines; // the activity log's new lines, without times and outputs
        QString pdfText;
    };

    static Written runReport(const QStringList &arguments, const QString &name, bool pdf)
    {
        BatchSuite &suite = *s_suite;
        const QString csv = suite.output(name + QStringLiteral(".csv"));
        const QString xlsx = suite.output(name + QStringLiteral(".xlsx"));
        const QString pdfFile = suite.output(name + QStringLiteral(".pdf"));
        for (const QString &file : {csv, xlsx, pdfFile})
            QFile::remove(file);
        QStringList outputs = {QStringLiteral("--csv"), csv, QStringLiteral("--xlsx"), xlsx};
        if (pdf)
            outputs << QStringLiteral("--pdf") << pdfFile;
        const qsizetype logged = suite.activityLog().size();
        Written written;
        written.run = suite.run(arguments + outputs);
        QFile file(csv);
        if (file.open(QIODevice::ReadOnly))
            written.csv = file.readAll();
        if (QFile::exists(xlsx))
            written.workbook = rzt::test::readZipEntries(xlsx);
        // The workbook's creation time is the only part that may differ.
        written.workbook.erase(QStringLiteral("docProps/core.xml"));
        const QStringList log = suite.activityLog();
        static const QRegularExpression time(QStringLiteral("^\\S+ \\S+ "));
        static const QRegularExpression outputsAndSeconds(
            QStringLiteral(", (pdf|csv|xlsx) .*, [0-9.]+ s: "));
        for (qsizetype i = logged; i < log.size(); ++i)
            written.logLines << QString(log[i]).remove(time).replace(outputsAndSeconds,
                                                                     QStringLiteral(", ... s: "));
        if (pdf)
            written.pdfText = rzt::test::pdfText(pdfFile);
        return written;
    }

    static BatchSuite *s_suite;
};

BatchSuite *ExportOnlyTest::s_suite = nullptr;

TEST_F(ExportOnlyTest, EveryReportExportsTheSameWithoutLayingOutItsPages)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
    };
    const Case cases[] = {
        {"A", QStringList {QStringLiteral("A")} + kDay},
        {"B", QStringList {QStringLiteral("B")} + kYear},
        {"C", QStringList {QStringLiteral("C")} + kYear},
        {"D", QStringList {QStringLiteral("D")} + kDay},
        {"E", QStringList {QStringLiteral("E")} + kDay},
        {"F", QStringList {QStringLiteral("F")} + kDay},
        // Chart pages are pages too; the workbook's charts stay.
        {"F-charts", QStringList {QStringLiteral("F"), QStringLiteral("--charts")} + kDay},
        {"G", QStringList {QStringLiteral("G")} + kDay},
        {"QCARD", QStringList {QStringLiteral("QCARD")} + kDay},
        {"H", QStringList {QStringLiteral("H"), QStringLiteral("--with-head-office")} + kDay},
        {"MVP", QStringList {QStringLiteral("MVP")} + kDay},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        const Written laidOut = runReport(c.arguments, name + QStringLiteral("-pdf"), true);
        const Written exportOnly = runReport(c.arguments, name, false);
        // The demo suite's newly opened store has no database: H and MVP
        // leave it out (6).
        const int status = name == QLatin1String("H") || name == QLatin1String("MVP") ? 6 : 0;
        ASSERT_EQ(laidOut.run.exitCode, status) << laidOut.run.err.toStdString();
        EXPECT_EQ(exportOnly.run.exitCode, laidOut.run.exitCode)
            << exportOnly.run.err.toStdString();
        EXPECT_EQ(exportOnly.run.err.toStdString(), laidOut.run.err.toStdString());
        ASSERT_GT(laidOut.csv.count('\n'), 3);
        EXPECT_EQ(exportOnly.csv, laidOut.csv);
        ASSERT_FALSE(laidOut.workbook.empty());
        EXPECT_EQ(exportOnly.workbook.size(), laidOut.workbook.size());
        for (const auto &[part, bytes] : laidOut.workbook) {
            const auto same = exportOnly.workbook.find(part);
            ASSERT_NE(same, exportOnly.workbook.end()) << part.toStdString();
            EXPECT_EQ(same->second, bytes) << part.toStdString();
        }
        if (name == QLatin1String("F-charts")) {
            EXPECT_TRUE(laidOut.workbook.count(QStringLiteral("xl/charts/chart1.xml")));
        }
        ASSERT_FALSE(laidOut.logLines.isEmpty());
        EXPECT_EQ(exportOnly.logLines.join(u'\n').toStdString(),
                  laidOut.logLines.join(u'\n').toStdString());
        EXPECT_TRUE(laidOut.pdfText.contains(QStringLiteral("頁次:1/"))) << c.name;
    }
}

// The PDF of a run that also writes CSV and a workbook is the PDF of a run
// that writes only the PDF: page for page, stamp for stamp.
TEST_F(ExportOnlyTest, APdfWrittenBesideTheExportsIsUnchanged)
{
    const QStringList arguments = QStringList {QStringLiteral("D")} + kDay;
    const QString alone = s_suite->output(QStringLiteral("alone.pdf"));
    QFile::remove(alone);
    const BatchRun run = s_suite->run(arguments + QStringList {QStringLiteral("--pdf"), alone});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const Written beside = runReport(arguments, QStringLiteral("beside"), true);
    ASSERT_EQ(beside.run.exitCode, 0) << beside.run.err.toStdString();

    // The print time of the stamps is the clock's.
    static const QRegularExpression printed(QStringLiteral("列印時間: [0-9/: ]+"));
    const QString expected = rzt::test::pdfText(alone).replace(printed, QString());
    ASSERT_TRUE(expected.contains(QStringLiteral("頁次:1/")));
    EXPECT_EQ(QString(beside.pdfText).replace(printed, QString()).toStdString(),
              expected.toStdString());
}

} // namespace
