// Charts in new workbooks: each on a sheet of its own, its series over the
// cells of the table sheet, the figures it draws written as numbers.

#include "ExportTestSupport.h"
#include "TestSupport.h"

#include "output/ExportFiles.h"
#include "output/ReportChart.h"
#include "shell/GlobalSettings.h"
#include "shell/Grid.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rzt::output {
namespace {

using test::readSheet;
using test::readZipEntry;

// An annual table as report B exports it: title, heading, titles, four
// stores, the total line. Store S03 has a figure that is no plain number.
std::unique_ptr<Grid> annualGrid()
{
    auto grid = std::make_unique<Grid>(0, 4, 0);
    grid->appendRow(QStringLiteral("分店年營收彙總表"));
    grid->appendRow(QStringLiteral("統計年度：2025年"));
    grid->appendRow(QStringLiteral("店別|一月|二月|合計"));
    grid->appendRow(QStringLiteral("S01|12,345|1,000|13,345"));
    grid->appendRow(QStringLiteral("S02|500||500"));
    grid->appendRow(QStringLiteral("S03|1.2萬|2,000|2,000"));
    grid->appendRow(QStringLiteral("S04|7|3|10"));
    grid->appendRow(QStringLiteral("合計|12,852|6,003|18,855"));
    return grid;
}

// Months per store, S01 and S04 with lines of their own, S02 and S03 under
// 其他; and the year's totals as columns.
std::vector<ReportChart> annualCharts()
{
    ReportChart months;
    months.kind = ReportChart::Kind::Line;
    months.title = QStringLiteral("各月營收");
    months.sheetName = QStringLiteral("各月營收圖");
    months.categories = GridRange::row(2, 1, 2);
    for (int row : {3, 6}) {
        ChartSeries series;
        series.nameCell = QPoint(0, row);
        series.values = {GridRange::row(row, 1, 2)};
        months.series.push_back(series);
    }
    ChartSeries others;
    others.name = kOtherStoresName;
    others.values = {GridRange::row(4, 1, 2), GridRange::row(5, 1, 2)};
    months.series.push_back(others);

    ReportChart year;
    year.title = QStringLiteral("全年合計");
    year.sheetName = QStringLiteral("全年合計圖");
    year.categories = GridRange::column(0, 3, 6);
    ChartSeries total;
    total.nameCell = QPoint(3, 2);
    total.values = {GridRange::column(3, 3, 6)};
    year.series.push_back(total);
    return {months, year};
}

// Columns of the year's total with January as a line on a second axis.
ReportChart totalAndJanuary()
{
    ReportChart chart;
    chart.kind = ReportChart::Kind::ColumnAndLine;
    chart.title = QStringLiteral("合計與一月");
    chart.sheetName = QStringLiteral("合計與一月圖");
    chart.categories = GridRange::column(0, 3, 6);
    ChartSeries total;
    total.name = QStringLiteral("合計");
    total.values = {GridRange::column(3, 3, 6)};
    ChartSeries january;
    january.name = QStringLiteral("一月");
    january.values = {GridRange::column(1, 3, 6)};
    january.secondaryAxis = true;
    chart.series = {january, total};
    return chart;
}

QStringList formulas(const QByteArray &chartXml, const char *element)
{
    QStringList found;
    const QRegularExpression pattern(
        QStringLiteral("<c:%1>.*?<c:f>(.*?)</c:f>").arg(QLatin1String(element)),
        QRegularExpression::DotMatchesEverythingOption);
    for (const auto &match : pattern.globalMatch(QString::fromUtf8(chartXml)))
        found << match.captured(1);
    return found;
}

// The XML of cell ref in a sheet.
QString cellXml(const QString &sheetXml, const QString &ref)
{
    const QRegularExpression pattern(QStringLiteral("<c r=\"%1\"[^>]*(/>|>.*?</c>)").arg(ref));
    return pattern.match(sheetXml).captured(0);
}

class ChartWorkbookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedFolder = globals().program.folder;
        globals().program.folder = dir.filePath(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkpath(globals().program.folder));
        previousCurrent = QDir::currentPath();
    }
    void TearDown() override
    {
        globals().program.folder = savedFolder;
        QDir::setCurrent(previousCurrent);
        EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text.toStdString();
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    test::ScopedRecordingUi ui;
    QString savedFolder;
    QString previousCurrent;
};

TEST_F(ChartWorkbookTest, EachChartHasASheetAndSeriesOverTheTableCells)
{
    const auto grid = annualGrid();
    const QString book = path(QStringLiteral("annual.xlsx"));
    ASSERT_TRUE(saveXlsClicked(ExportWindow::Print, *grid, book, nullptr, annualCharts()));

    const test::SheetContent report = readSheet(book, kReportSheetName);
    EXPECT_EQ(report.sheetNames,
              QStringList(
                  {kReportSheetName, QStringLiteral("各月營收圖"), QStringLiteral("全年合計圖")}));

    // Sheet row = grid row + 2 (the F-row comes first).
    const QByteArray months = readZipEntry(book, QStringLiteral("xl/charts/chart1.xml"));
    EXPECT_EQ(formulas(months, "cat"), QStringList(3, QStringLiteral("'REPORT'!$B$4:$C$4")));
    EXPECT_EQ(
        formulas(months, "val"),
        QStringList({QStringLiteral("'REPORT'!$B$5:$C$5"), QStringLiteral("'REPORT'!$B$8:$C$8"),
                     QStringLiteral("'各月營收圖'!$B$33:$C$33")}));
    EXPECT_EQ(formulas(months, "tx"),
              QStringList({QStringLiteral("'REPORT'!$A$5"), QStringLiteral("'REPORT'!$A$8"),
                           QStringLiteral("'各月營收圖'!$A$33")}));
    EXPECT_TRUE(months.contains("<c:lineChart>"));
    EXPECT_TRUE(months.contains("各月營收"));

    const QByteArray year = readZipEntry(book, QStringLiteral("xl/charts/chart2.xml"));
    EXPECT_TRUE(year.contains("<c:barChart>"));
    EXPECT_EQ(formulas(year, "cat"), QStringList(QStringLiteral("'REPORT'!$A$5:$A$8")));
    EXPECT_EQ(formulas(year, "val"), QStringList(QStringLiteral("'REPORT'!$D$5:$D$8")));

    // 其他 sums S02 and S03 (sheet rows 6 and 7) month by month, with the
    // sums as the formulas' values for a reader that does not recalculate.
    const test::SheetContent helper = readSheet(book, QStringLiteral("各月營收圖"));
    EXPECT_EQ(helper.rows.at(32).value(0), QStringLiteral("圖表資料"));
    EXPECT_EQ(helper.rows.at(33).value(0), kOtherStoresName);
    EXPECT_TRUE(cellXml(helper.xml, QStringLiteral("B33"))
                    .contains(QStringLiteral("<f>SUM('REPORT'!$B$6:$B$7)</f><v>500</v>")))
        << cellXml(helper.xml, QStringLiteral("B33")).toStdString();
    EXPECT_TRUE(cellXml(helper.xml, QStringLiteral("C33"))
                    .contains(QStringLiteral("<f>SUM('REPORT'!$C$6:$C$7)</f><v>2000</v>")));
}

TEST_F(ChartWorkbookTest, ChartedFiguresBecomeNumbersShownAsTheirText)
{
    const auto grid = annualGrid();
    const QString book = path(QStringLiteral("annual.xlsx"));
    ASSERT_TRUE(saveXlsClicked(ExportWindow::Print, *grid, book, nullptr, annualCharts()));
    const test::SheetContent report = readSheet(book, kReportSheetName);

    struct Case
    {
        const char *ref;
        const char *value; // nullptr: a text cell
    };
    const Case cases[] = {
        {"B5", "12345"}, // "12,345" under #,##0
        {"C6", nullptr}, // empty: no cell value at all
        {"B6", "500"}, // plain
        {"B7", nullptr}, // "1.2萬" reads back as no number: stays text
        {"D8", "10"},    {"A5", nullptr}, // the store code is no figure
        {"B9", nullptr}, // the total line is not charted
    };
    for (const Case &c : cases) {
        const QString xml = cellXml(report.xml, QString::fromLatin1(c.ref));
        SCOPED_TRACE(c.ref);
        if (c.value) {
            EXPECT_FALSE(xml.contains(QStringLiteral("t=\"")));
            EXPECT_TRUE(xml.contains(QStringLiteral("<v>%1</v>").arg(QLatin1String(c.value))))
                << xml.toStdString();
        } else {
            EXPECT_TRUE(xml.isEmpty() || xml.contains(QStringLiteral("t=\""))) << xml.toStdString();
        }
    }
    EXPECT_EQ(report.rows.at(7).value(1), QStringLiteral("1.2萬"));
    // "12,345" is shown through the workbook's #,##0 format.
    const QByteArray styles = readZipEntry(book, QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains("formatCode=\"#,##0\""));

    // Without charts every cell stays a text cell.
    const QString plain = path(QStringLiteral("plain.xlsx"));
    ASSERT_TRUE(saveXlsClicked(ExportWindow::Print, *grid, plain));
    const test::SheetContent text = readSheet(plain, kReportSheetName);
    EXPECT_TRUE(text.onlyTextCells);
    EXPECT_EQ(text.sheetNames, QStringList(kReportSheetName));
}

// The library draws no second value axis: the series that takes one moves
// from the columns into a line chart with axes of its own.
TEST_F(ChartWorkbookTest, ASeriesOnTheSecondAxisIsALineAgainstAnAxisOnTheRight)
{
    const auto grid = annualGrid();
    const QString book = path(QStringLiteral("second.xlsx"));
    ASSERT_TRUE(saveXlsClicked(ExportWindow::Print, *grid, book, nullptr,
                               {annualCharts()[1], totalAndJanuary()}));
    const QString chart
        = QString::fromUtf8(readZipEntry(book, QStringLiteral("xl/charts/chart2.xml")));
    const auto element = [&](const char *name) {
        return QRegularExpression(QStringLiteral("<c:%1>(.*?)</c:%1>").arg(QLatin1String(name)),
                                  QRegularExpression::DotMatchesEverythingOption)
            .match(chart)
            .captured(1);
    };
    const QString bars = element("barChart");
    const QString line = element("lineChart");
    EXPECT_TRUE(bars.contains(QStringLiteral("'REPORT'!$D$5:$D$8")));
    EXPECT_FALSE(bars.contains(QStringLiteral("'REPORT'!$B$5:$B$8")));
    EXPECT_TRUE(line.contains(QStringLiteral("'REPORT'!$B$5:$B$8"))) << chart.toStdString();
    // The line has axes of its own; its value axis stands on the right and
    // crosses its category axis at the end. The first chart is left alone.
    const QRegularExpression axisIds(QStringLiteral("<c:axId val=\"(\\d+)\"/>"));
    QStringList barAxes, lineAxes;
    for (const auto &match : axisIds.globalMatch(bars))
        barAxes << match.captured(1);
    for (const auto &match : axisIds.globalMatch(line))
        lineAxes << match.captured(1);
    ASSERT_EQ(lineAxes.size(), 2);
    ASSERT_EQ(barAxes.size(), 2);
    EXPECT_FALSE(barAxes.contains(lineAxes[0]) || barAxes.contains(lineAxes[1]));
    const QRegularExpression rightAxis(
        QStringLiteral("<c:valAx><c:axId val=\"%1\"/>.*<c:axPos val=\"r\"/>.*"
                       "<c:crossAx val=\"%2\"/><c:crosses val=\"max\"/>")
            .arg(lineAxes[1], lineAxes[0]));
    EXPECT_TRUE(rightAxis.match(chart).hasMatch()) << chart.toStdString();
    EXPECT_EQ(chart.count(QStringLiteral("<c:valAx>")), 2);
    EXPECT_FALSE(readZipEntry(book, QStringLiteral("xl/charts/chart1.xml")).contains("lineChart"));
}

TEST_F(ChartWorkbookTest, SheetNamesAreMadeValidAndUnique)
{
    const auto grid = annualGrid();
    std::vector<ReportChart> charts = annualCharts();
    charts[0].sheetName = QStringLiteral("班別圖 A/B:[1]*");
    charts[1].sheetName = QStringLiteral("班別圖 A_B__1__");
    const QString book = path(QStringLiteral("names.xlsx"));
    ASSERT_TRUE(saveXlsClicked(ExportWindow::Print, *grid, book, nullptr, charts));
    EXPECT_EQ(readSheet(book, kReportSheetName).sheetNames,
              QStringList({kReportSheetName, QStringLiteral("班別圖 A_B__1__"),
                           QStringLiteral("班別圖 A_B__1__ (2)")}));
}

// The workbook opens in a spreadsheet program that draws the chart: LibreOffice
// turns it into a PDF whose text holds the charts' titles.
TEST_F(ChartWorkbookTest, OpensInLibreOfficeWithItsCharts)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "soffice (libreoffice-calc) is not installed: the workbook is not "
                        "opened in a spreadsheet program";
    const auto grid = annualGrid();
    const QString book = path(QStringLiteral("annual.xlsx"));
    std::vector<ReportChart> charts = annualCharts();
    charts.push_back(totalAndJanuary());
    ASSERT_TRUE(saveXlsClicked(ExportWindow::Print, *grid, book, nullptr, charts));

    QProcess office;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home"))); // its profile
    office.setProcessEnvironment(environment);
    office.start(soffice,
                 {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                  QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                  path(QStringLiteral("pdf")), book});
    ASSERT_TRUE(office.waitForFinished(180000)) << "soffice did not end";
    const QString pdf = path(QStringLiteral("pdf/annual.pdf"));
    ASSERT_TRUE(QFile::exists(pdf)) << office.readAllStandardError().toStdString();

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(shown.contains(QStringLiteral("各月營收"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("全年合計")));
    EXPECT_TRUE(shown.contains(QStringLiteral("合計與一月")));
    EXPECT_TRUE(shown.contains(QStringLiteral("12,345"))); // the table, as a number
}

} // namespace
} // namespace rzt::output
