// The chart pages of the report document: added only when asked, after the
// table, leaving the table's pages as they were; drawn by the page renderer
// on screen and in PDF.

#include "TestSupport.h"

#include "output/ChartPainter.h"
#include "output/PageRenderer.h"
#include "output/ReportPreview.h"
#include "shell/Failure.h"
#include "shell/GlobalSettings.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rzt::output {
namespace {

// Builds a column-and-line chart over the three store rows of writeReport's grid: categories from
// column 0 and values from columns 1 and 2, as the figures checked in the first test show. The
// first series takes its name from the cell at column 1, row 1 (its heading); the second is named
// directly and drawn against the secondary axis.
ReportChart netChart()
{
    ReportChart chart;
    chart.kind = ReportChart::Kind::ColumnAndLine;
    chart.title = QStringLiteral("各店營業淨額與客單價");
    chart.categories = GridRange::column(0, 2, 4);
    ChartSeries net;
    net.nameCell = QPoint(1, 1);
    net.values = {GridRange::column(1, 2, 4)};
    ChartSeries average;
    average.name = QStringLiteral("客單價");
    average.values = {GridRange::column(2, 2, 4)};
    average.secondaryAxis = true;
    chart.series = {net, average};
    return chart;
}

// A report of a title, a table of three stores and its chart; with
// withCharts the chart pages follow the table.
void writeReport(ReportPreview &preview, bool withCharts)
{
    // A fixed clock gives both reports the same date and time stamps, so page 0 of the plain and
    // the charted report can be compared step by step.
    preview.setClock([] { return QDateTime(QDate(2025, 3, 1), QTime(9, 30)); });
    preview.ResetPage(3);
    preview.fvHeader = QStringLiteral("區間營收彙總表");
    preview.fvProgID = QStringLiteral("rzt0301(F)");
    PreviewDocument &doc = preview.document();
    doc.TableSeparators = QStringLiteral("|;");
    preview.AddFGLine(preview.fvHeader);
    doc.BeginDocument();
    const QString format = QStringLiteral("<1200|>1300|>900;");
    const QString titles = QStringLiteral("店別|營業淨額|客單價;");
    doc.AddTableRows(format, QString(), titles);
    preview.AddFGLine(titles);
    for (const char *line : {"S01|12,345|250;", "S02|8,000|180;", "S03|20,500|310;"}) {
        doc.AddTableRows(format, titles, QString::fromUtf8(line), std::nullopt, std::nullopt, true);
        preview.AddFGLine(QString::fromUtf8(line));
    }
    // The chart is registered in both reports, but only addChartPages turns it into figures and a
    // page; this is why the plain document's charts() stays empty.
    preview.addChart(netChart());
    if (withCharts)
        preview.addChartPages();
    // Finished after the chart pages, so the page total stamped on the table's page counts them:
    // 1/2 instead of 1/1.
    doc.FinishDocument();
}

// Compares every field listed here; the first test uses it to find the single step that differs
// between the two table pages.
bool sameStep(const DrawOp &a, const DrawOp &b)
{
    return a.kind == b.kind && a.clip == b.clip && a.font == b.font && a.flags == b.flags
        && a.rect == b.rect && a.colour == b.colour && a.index == b.index && a.text == b.text;
}

// Extracts the text of one PDF page with pdftotext, written to standard output through the "-"
// argument. A timeout after 60 seconds or a non-zero exit gives an empty string, so the contains
// checks fail instead of hanging.
QString pdfText(const QString &path, int page)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), path, QStringLiteral("-")});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

class ChartPageTest : public testing::Test
{
protected:
    // Pins the customer name and clears the logo file so the page stamps do not depend on the
    // machine's settings. TearDown puts both back and expects the recording UI to have collected
    // no boxes.
    void SetUp() override
    {
        m_saved = {globals().gCustName, globals().gLogoFile};
        globals().gCustName = QStringLiteral("好吃烘焙坊");
        globals().gLogoFile.clear();
    }
    void TearDown() override
    {
        globals().gCustName = m_saved.first;
        globals().gLogoFile = m_saved.second;
        EXPECT_TRUE(ui.boxes.empty());
    }

    rzt::test::ScopedRecordingUi ui;

private:
    std::pair<QString, QString> m_saved;
};

TEST_F(ChartPageTest, ChartPagesFollowTheTableOnlyWhenAskedAndLeaveItsPagesAlone)
{
    ReportPreview plain;
    writeReport(plain, false);
    ReportPreview charted;
    writeReport(charted, true);

    ASSERT_EQ(plain.document().PagesTotal(), 1);
    ASSERT_EQ(charted.document().PagesTotal(), 2);
    EXPECT_TRUE(plain.document().charts().empty());

    // The table's page draws the same steps; only its page count differs.
    const auto &before = plain.document().page(0).ops;
    const auto &after = charted.document().page(0).ops;
    ASSERT_EQ(before.size(), after.size());
    int differing = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if (sameStep(before[i], after[i]))
            continue;
        ++differing;
        // The page-number stamp is the only step allowed to differ.
        EXPECT_EQ(before[i].text, QStringLiteral("頁次:1/1"));
        EXPECT_EQ(after[i].text, QStringLiteral("頁次:1/2"));
    }
    EXPECT_EQ(differing, 1);
    for (const DrawOp &op : after)
        EXPECT_NE(op.kind, DrawOp::Kind::Chart);

    // The chart page: one chart between the margins, over the grid's
    // figures, and the page's stamps.
    const DocumentPage &page = charted.document().page(1);
    std::vector<const DrawOp *> charts;
    for (const DrawOp &op : page.ops)
        if (op.kind == DrawOp::Kind::Chart)
            charts.push_back(&op);
    ASSERT_EQ(charts.size(), 1u);
    const PreviewDocument &doc = charted.document();
    EXPECT_EQ(charts[0]->rect.left(), doc.LeftMargin);
    // QRect::right() is left + width - 1, hence the + 1 before comparing with the right margin's
    // edge.
    EXPECT_EQ(charts[0]->rect.right() + 1, page.size.width() - doc.RightMargin);
    // A Chart step's index selects its figures in the document's chart list.
    const ChartFigures &figures = doc.charts().at(static_cast<size_t>(charts[0]->index));
    EXPECT_EQ(figures.title, QStringLiteral("各店營業淨額與客單價"));
    EXPECT_EQ(figures.categories,
              QStringList({QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("S03")}));
    ASSERT_EQ(figures.series.size(), 2u);
    EXPECT_EQ(figures.series[0].name, QStringLiteral("營業淨額"));
    EXPECT_EQ(figures.series[0].values, (std::vector<double> {12345, 8000, 20500}));
    EXPECT_EQ(figures.series[1].values, (std::vector<double> {250, 180, 310}));
    EXPECT_TRUE(figures.series[1].secondaryAxis);
    // The chart is drawn in the same font family as the table page's first step.
    EXPECT_EQ(doc.drawingFont(charts[0]->font).family(),
              doc.drawingFont(before.front().font).family());
}

TEST_F(ChartPageTest, ThePdfAndTheScreenDrawTheChart)
{
    ReportPreview charted;
    writeReport(charted, true);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    charted.savePdf(pdf);

    const QString page = pdfText(pdf, 2);
    for (const char *text :
         {"各店營業淨額與客單價", "營業淨額", "客單價", "S01", "S03", "頁次:2/2"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
    // The chart's title must not appear on the table's page.
    EXPECT_FALSE(pdfText(pdf, 1).contains(QStringLiteral("各店營業淨額與客單價")));

    // On screen the chart's area holds drawing; without the chart step it
    // would be white paper.
    const QImage shown = PageRenderer::renderPage(charted.document(), 1, 50);
    const DrawOp *chart = nullptr;
    // Held by value, so the chart pointer taken below stays valid while it is read.
    const DocumentPage chartPage = charted.document().page(1);
    for (const DrawOp &op : chartPage.ops)
        if (op.kind == DrawOp::Kind::Chart)
            chart = &op;
    ASSERT_NE(chart, nullptr);
    // Maps page units to pixels as renderPage at 50 does: times 96/1440, then halved. A left edge
    // of 1440 lands at pixel 48.
    const double scale = 96.0 / 1440 * 0.5;
    const QRect area(QPoint(int(chart->rect.left() * scale), int(chart->rect.top() * scale)),
                     QPoint(int(chart->rect.right() * scale), int(chart->rect.bottom() * scale)));
    int coloured = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // White paper and grey or black text stay at or below a saturation of 100, so only the
            // chart's colours are counted.
            coloured += c.saturation() > 100 ? 1 : 0; // the columns and the line
        }
    // More than a fiftieth of the area must be coloured; an area of 200 by 100 pixels needs over
    // 400 such pixels.
    EXPECT_GT(coloured, area.width() * area.height() / 50);
}

TEST_F(ChartPageTest, WithoutAChartPainterTheChartPageFailsInsteadOfStayingEmpty)
{
    // The installed painter is saved and set back after EXPECT_THROW. That check does not abort
    // the test, so the restore always runs and later tests keep their painter.
    const ChartPainter installed = chartPainter();
    setChartPainter(nullptr);
    ReportPreview preview;
    preview.ResetPage(3);
    preview.document().BeginDocument();
    preview.addChart(netChart());
    EXPECT_THROW(preview.addChartPages(), Failure);
    setChartPainter(installed);
}

} // namespace
} // namespace rzt::output
