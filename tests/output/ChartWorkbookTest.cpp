// Charts in new workbooks and in copies of the workbook template: each on a
// sheet of its own, its series over the cells of the table sheet, the
// figures it draws written as numbers.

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
#include <pugixml.hpp>
#include <xlsxwriter.h>
#include <zip.h>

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

// A template that holds a chart of its own, on a sheet named like one of
// the report's chart sheets, before its report sheet "Report" (a name that
// differs from REPORT in case), whose first two rows are used.
void writeTemplateWithChart(const QString &path)
{
    lxw_workbook *workbook = workbook_new(QFile::encodeName(path).constData());
    ASSERT_NE(workbook, nullptr);
    lxw_worksheet *own = workbook_add_worksheet(workbook, "全年合計圖");
    worksheet_write_number(own, 0, 0, 1, nullptr);
    worksheet_write_number(own, 1, 0, 2, nullptr);
    lxw_chart *pie = workbook_add_chart(workbook, LXW_CHART_PIE);
    chart_add_series(pie, nullptr, "='全年合計圖'!$A$1:$A$2");
    chart_title_set_name(pie, "範本的圖");
    worksheet_insert_chart(own, 3, 3, pie);
    lxw_worksheet *report = workbook_add_worksheet(workbook, "Report");
    lxw_format *right = workbook_add_format(workbook);
    format_set_align(right, LXW_ALIGN_RIGHT);
    worksheet_set_column(report, 1, 3, 14, right);
    worksheet_write_string(report, 0, 0, "營收報表", nullptr);
    worksheet_write_string(report, 1, 0, "店別", nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
}

// Every part of the package at path by name.
std::map<QString, QByteArray> zipParts(const QString &path)
{
    std::map<QString, QByteArray> parts;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr) << path.toStdString();
    if (!archive)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive, i, 0));
        parts[name] = test::readZipEntry(path, name);
    }
    zip_discard(archive);
    return parts;
}

// The package holds what it names, and names what it holds: every internal
// relationship target and every content type override is a part, every
// part has a content type.
void expectWholePackage(const QString &path)
{
    const std::map<QString, QByteArray> parts = zipParts(path);
    pugi::xml_document types;
    const QByteArray typesXml = parts.at(QStringLiteral("[Content_Types].xml"));
    ASSERT_TRUE(types.load_buffer(typesXml.constData(), typesXml.size()));
    QSet<QString> extensions, overrides;
    for (pugi::xml_node entry : types.document_element().children("Default"))
        extensions.insert(QString::fromUtf8(entry.attribute("Extension").value()));
    for (pugi::xml_node entry : types.document_element().children("Override")) {
        const QString part = QString::fromUtf8(entry.attribute("PartName").value()).mid(1);
        EXPECT_TRUE(parts.count(part)) << "override of a missing part " << part.toStdString();
        overrides.insert(part);
    }
    for (const auto &[name, bytes] : parts) {
        if (name == QStringLiteral("[Content_Types].xml") || name.endsWith(u'/'))
            continue;
        EXPECT_TRUE(overrides.contains(name) || extensions.contains(QFileInfo(name).suffix()))
            << name.toStdString() << " has no content type";
        if (!name.endsWith(QStringLiteral(".rels")))
            continue;
        pugi::xml_document relationships;
        ASSERT_TRUE(relationships.load_buffer(bytes.constData(), bytes.size()));
        // "xl/worksheets/_rels/sheet3.xml.rels" speaks for "xl/worksheets/".
        const QString folder = QLatin1Char('/') + name.left(name.indexOf(QStringLiteral("_rels/")));
        for (pugi::xml_node relationship : relationships.document_element().children()) {
            if (std::string_view(relationship.attribute("TargetMode").value()) == "External")
                continue;
            const QString target = QString::fromUtf8(relationship.attribute("Target").value());
            const QString part
                = QDir::cleanPath(target.startsWith(u'/') ? target : folder + target).mid(1);
            EXPECT_TRUE(parts.count(part))
                << name.toStdString() << " names the missing part " << part.toStdString();
        }
    }
}

// The chart part that the drawing of sheet sheetName holds.
QByteArray chartOfSheet(const QString &book, const QString &sheetName)
{
    // The workbook names the sheet's part, its relationships the drawing,
    // the drawing's the chart.
    const auto follow = [&](const QString &part, const QString &match) {
        const QString rels = part.left(part.lastIndexOf(u'/') + 1) + QStringLiteral("_rels/")
            + part.mid(part.lastIndexOf(u'/') + 1) + QStringLiteral(".rels");
        pugi::xml_document relationships;
        const QByteArray xml = readZipEntry(book, rels);
        relationships.load_buffer(xml.constData(), xml.size());
        for (pugi::xml_node relationship : relationships.document_element().children()) {
            if (!match.isEmpty() && match != QLatin1String(relationship.attribute("Id").value()))
                continue;
            const QString folder = QLatin1Char('/') + part.left(part.lastIndexOf(u'/') + 1);
            return QDir::cleanPath(folder
                                   + QString::fromUtf8(relationship.attribute("Target").value()))
                .mid(1);
        }
        return QString();
    };
    pugi::xml_document workbook;
    const QByteArray xml = readZipEntry(book, QStringLiteral("xl/workbook.xml"));
    workbook.load_buffer(xml.constData(), xml.size());
    QString id;
    for (pugi::xml_node sheet : workbook.document_element().child("sheets").children())
        if (QString::fromUtf8(sheet.attribute("name").value()) == sheetName)
            for (pugi::xml_attribute attribute : sheet.attributes())
                if (std::string_view(attribute.name()).ends_with(":id"))
                    id = QString::fromUtf8(attribute.value());
    if (id.isEmpty())
        return {};
    const QString sheet = follow(QStringLiteral("xl/workbook.xml"), id);
    const QString drawing = follow(sheet, {});
    const QString chart = follow(drawing, {});
    return chart.isEmpty() ? QByteArray() : readZipEntry(book, chart);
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

// A copy of the template gets the same charts after the template's sheets,
// over the copy's own cells (the new rows start below the template's two),
// beside the template's own chart, which stays as it was.
TEST_F(ChartWorkbookTest, TemplateCopyCarriesTheChartsOverItsOwnCells)
{
    const QString templatePath = path(QStringLiteral("program/Report.xlsx"));
    writeTemplateWithChart(templatePath);
    const std::map<QString, QByteArray> original = zipParts(templatePath);
    const auto grid = annualGrid();
    std::vector<ReportChart> charts = annualCharts();
    charts.push_back(totalAndJanuary());
    const QString book = path(QStringLiteral("copy.xlsx"));
    ASSERT_TRUE(saveXlsClicked(ExportWindow::Print, *grid, book, nullptr, charts));
    expectWholePackage(book);

    const test::SheetContent report = readSheet(book, QStringLiteral("Report"));
    EXPECT_EQ(report.sheetNames,
              QStringList({QStringLiteral("全年合計圖"), QStringLiteral("Report"),
                           QStringLiteral("各月營收圖"), QStringLiteral("全年合計圖 (2)"),
                           QStringLiteral("合計與一月圖")}));
    // The document's properties name the sheets too.
    const QString properties
        = QString::fromUtf8(readZipEntry(book, QStringLiteral("docProps/app.xml")));
    EXPECT_TRUE(properties.contains(QStringLiteral("<vt:i4>5</vt:i4>")))
        << properties.toStdString();
    EXPECT_TRUE(properties.contains(
        QStringLiteral("<vt:vector size=\"5\" baseType=\"lpstr\"><vt:lpstr>全年合計圖</vt:lpstr>"
                       "<vt:lpstr>Report</vt:lpstr><vt:lpstr>各月營收圖</vt:lpstr>"
                       "<vt:lpstr>全年合計圖 (2)</vt:lpstr><vt:lpstr>合計與一月圖</vt:lpstr>")))
        << properties.toStdString();
    EXPECT_EQ(chartOfSheet(book, QStringLiteral("全年合計圖")),
              original.at(QStringLiteral("xl/charts/chart1.xml")));

    // Sheet row = grid row + 3.
    const QByteArray months = chartOfSheet(book, QStringLiteral("各月營收圖"));
    EXPECT_TRUE(months.contains("<c:lineChart>"));
    EXPECT_EQ(formulas(months, "cat"), QStringList(3, QStringLiteral("'Report'!$B$5:$C$5")));
    EXPECT_EQ(
        formulas(months, "val"),
        QStringList({QStringLiteral("'Report'!$B$6:$C$6"), QStringLiteral("'Report'!$B$9:$C$9"),
                     QStringLiteral("'各月營收圖'!$B$33:$C$33")}));
    const test::SheetContent helper = readSheet(book, QStringLiteral("各月營收圖"));
    EXPECT_TRUE(cellXml(helper.xml, QStringLiteral("B33"))
                    .contains(QStringLiteral("<f>SUM('Report'!$B$7:$B$8)</f><v>500</v>")))
        << helper.xml.toStdString();

    const QByteArray year = chartOfSheet(book, QStringLiteral("全年合計圖 (2)"));
    EXPECT_TRUE(year.contains("全年合計"));
    EXPECT_EQ(formulas(year, "val"), QStringList(QStringLiteral("'Report'!$D$6:$D$9")));
    // The second axis's line survives the move into the copy.
    const QByteArray second = chartOfSheet(book, QStringLiteral("合計與一月圖"));
    EXPECT_TRUE(second.contains("<c:lineChart>"));
    EXPECT_EQ(QString::fromUtf8(second).count(QStringLiteral("<c:valAx>")), 2);
    EXPECT_EQ(
        formulas(second, "val"),
        QStringList({QStringLiteral("'Report'!$D$6:$D$9"), QStringLiteral("'Report'!$B$6:$B$9")}));

    // The charted figures are numbers shown as their text, in the style of
    // their column with the number format added; the rest stays text.
    const QString b6 = cellXml(report.xml, QStringLiteral("B6"));
    EXPECT_TRUE(b6.contains(QStringLiteral("<v>12345</v>")) && !b6.contains(QStringLiteral("t=\"")))
        << b6.toStdString();
    EXPECT_TRUE(cellXml(report.xml, QStringLiteral("D9")).contains(QStringLiteral("<v>10</v>")));
    EXPECT_TRUE(cellXml(report.xml, QStringLiteral("B8")).contains(QStringLiteral("inlineStr")));
    EXPECT_TRUE(cellXml(report.xml, QStringLiteral("A6")).contains(QStringLiteral("inlineStr")));
    EXPECT_EQ(report.rows.at(8).value(1), QStringLiteral("1.2萬"));
    pugi::xml_document styles;
    const QByteArray stylesXml = readZipEntry(book, QStringLiteral("xl/styles.xml"));
    ASSERT_TRUE(styles.load_buffer(stylesXml.constData(), stylesXml.size()));
    std::vector<pugi::xml_node> formats;
    for (pugi::xml_node format : styles.document_element().child("cellXfs").children("xf"))
        formats.push_back(format);
    EXPECT_EQ(styles.document_element().child("cellXfs").attribute("count").as_uint(),
              formats.size());
    const size_t style = report.cellStyles.count(QStringLiteral("B6"))
        ? report.cellStyles.at(QStringLiteral("B6")).toUInt()
        : 0;
    ASSERT_LT(style, formats.size());
    EXPECT_EQ(formats[style].attribute("numFmtId").as_int(), 3); // #,##0
    EXPECT_STREQ(formats[style].child("alignment").attribute("horizontal").value(), "right");
}

// A report without charts leaves the copy as it always was: the template's
// parts but the report sheet unchanged, every new cell a text.
TEST_F(ChartWorkbookTest, TemplateCopyWithoutChartsKeepsTheTemplateParts)
{
    const QString templatePath = path(QStringLiteral("program/Report.xlsx"));
    writeTemplateWithChart(templatePath);
    const auto grid = annualGrid();
    const QString book = path(QStringLiteral("copy.xlsx"));
    ASSERT_TRUE(saveXlsClicked(ExportWindow::Print, *grid, book));
    std::map<QString, QByteArray> copy = zipParts(book);
    std::map<QString, QByteArray> original = zipParts(templatePath);
    ASSERT_TRUE(copy.erase(QStringLiteral("xl/worksheets/sheet2.xml")));
    original.erase(QStringLiteral("xl/worksheets/sheet2.xml"));
    EXPECT_EQ(copy, original);
    EXPECT_TRUE(readSheet(book, QStringLiteral("Report")).onlyTextCells);
}

// A template whose parts the charts need cannot be read: the export fails
// under its button, names the template and the part, and the previous
// file stays as it was.
TEST_F(ChartWorkbookTest, TemplateThatCannotTakeTheChartsKeepsThePreviousFile)
{
    const QString templatePath = path(QStringLiteral("program/Report.xlsx"));
    writeTemplateWithChart(templatePath);
    test::replaceZipEntry(templatePath, QStringLiteral("[Content_Types].xml"), "<Types");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
    const QString book = path(QStringLiteral("out/copy.xlsx"));
    {
        QFile previous(book);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("previous workbook");
    }
    const auto grid = annualGrid();

    EXPECT_FALSE(saveXlsClicked(ExportWindow::Print, *grid, book, nullptr, annualCharts()));

    QFile kept(book);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("previous workbook"));
    kept.close();
    EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::Files),
              QStringList(QStringLiteral("copy.xlsx")));
    ASSERT_EQ(ui.boxes.size(), 1u);
    const QString shown = ui.boxes[0].text;
    EXPECT_TRUE(shown.contains(QStringLiteral("Report.xlsx"))
                && shown.contains(QStringLiteral("[Content_Types].xml"))
                && shown.contains(QStringLiteral("frmPrint_Save2SampleXLS")))
        << shown.toStdString();
    ui.boxes.clear();

    // Without charts the same template is copied as before.
    EXPECT_TRUE(saveXlsClicked(ExportWindow::Print, *grid, book));
    EXPECT_EQ(readSheet(book, QStringLiteral("Report")).rows.at(6).value(1),
              QStringLiteral("12,345"));
}

// The workbook opens in a spreadsheet program that draws the chart: LibreOffice
// turns it into a PDF whose text holds the charts' titles.
class ChartWorkbookOfficeTest : public ChartWorkbookTest
{
protected:
    // The text of the PDF that LibreOffice makes of book; empty, with a
    // test failure, when it makes none.
    QString shownByOffice(const QString &book)
    {
        QProcess office;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home"))); // its profile
        office.setProcessEnvironment(environment);
        office.start(soffice,
                     {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                      QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                      QStringLiteral("--outdir"), path(QStringLiteral("pdf")), book});
        EXPECT_TRUE(office.waitForFinished(180000)) << "soffice did not end";
        const QString pdf = path(QStringLiteral("pdf/")) + QFileInfo(book).completeBaseName()
            + QStringLiteral(".pdf");
        EXPECT_TRUE(QFile::exists(pdf)) << office.readAllStandardError().toStdString();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.waitForFinished(60000));
        return QString::fromUtf8(text.readAllStandardOutput());
    }

    void SetUp() override
    {
        ChartWorkbookTest::SetUp();
        soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            GTEST_SKIP() << "soffice (libreoffice-calc) is not installed: the workbook is not "
                            "opened in a spreadsheet program";
    }

    QString soffice;
};

TEST_F(ChartWorkbookOfficeTest, OpensInLibreOfficeWithItsCharts)
{
    const auto grid = annualGrid();
    const QString book = path(QStringLiteral("annual.xlsx"));
    std::vector<ReportChart> charts = annualCharts();
    charts.push_back(totalAndJanuary());
    ASSERT_TRUE(saveXlsClicked(ExportWindow::Print, *grid, book, nullptr, charts));

    const QString shown = shownByOffice(book);
    EXPECT_TRUE(shown.contains(QStringLiteral("各月營收"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("全年合計")));
    EXPECT_TRUE(shown.contains(QStringLiteral("合計與一月")));
    EXPECT_TRUE(shown.contains(QStringLiteral("12,345"))); // the table, as a number
}

TEST_F(ChartWorkbookOfficeTest, TemplateCopyOpensInLibreOfficeWithItsCharts)
{
    writeTemplateWithChart(path(QStringLiteral("program/Report.xlsx")));
    const auto grid = annualGrid();
    const QString book = path(QStringLiteral("copy.xlsx"));
    std::vector<ReportChart> charts = annualCharts();
    charts.push_back(totalAndJanuary());
    ASSERT_TRUE(saveXlsClicked(ExportWindow::Print, *grid, book, nullptr, charts));

    const QString shown = shownByOffice(book);
    EXPECT_TRUE(shown.contains(QStringLiteral("範本的圖"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("各月營收")));
    EXPECT_TRUE(shown.contains(QStringLiteral("全年合計")));
    EXPECT_TRUE(shown.contains(QStringLiteral("合計與一月")));
    EXPECT_TRUE(shown.contains(QStringLiteral("12,345"))); // the copy's number format
}

} // namespace
} // namespace rzt::output
