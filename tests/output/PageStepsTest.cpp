// The drawing steps of whole documents against recorded listings: every
// page, step by step (kind, rect, flags, font, colour, index, text), with
// the document's fonts and rule sets. The documents cover every kind of
// table the reports write — shades, the four rule styles, cell texts drawn
// smaller or cut, header rows repeated page after page, paragraphs running
// over pages, the stamps of both previews and a chart page — so that a
// change in how pages keep their content cannot change what they draw.
//
// After a deliberate change of the layout, write the listings anew with
// RZT_WRITE_PAGE_LISTINGS=1 and read the difference before committing it.

#include "output/ChartPainter.h"
#include "output/PreviewDocument.h"
#include "output/ReportPreview.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

using namespace rzt;
using namespace rzt::output;

namespace {

const QString ListingsDir = QStringLiteral(RZT_FIXTURES_DIR "/pages/");

QString kindName(DrawOp::Kind kind)
{
    switch (kind) {
    case DrawOp::Kind::Text:
        return QStringLiteral("text");
    case DrawOp::Kind::Fill:
        return QStringLiteral("fill");
    case DrawOp::Kind::Rules:
        return QStringLiteral("rules");
    case DrawOp::Kind::Picture:
        return QStringLiteral("picture");
    case DrawOp::Kind::Chart:
        return QStringLiteral("chart");
    }
    return QStringLiteral("?");
}

QString listing(const PreviewDocument &doc)
{
    QString out;
    for (size_t i = 0; i < doc.fonts().size(); ++i) {
        const DocumentFont &font = doc.fonts()[i];
        out += QStringLiteral("font %1 %2 %3%4\n")
                   .arg(i)
                   .arg(font.family)
                   .arg(font.points)
                   .arg(font.bold ? QStringLiteral(" bold") : QString());
    }
    for (size_t i = 0; i < doc.ruleSets().size(); ++i) {
        QStringList edges;
        for (int x : doc.ruleSets()[i])
            edges << QString::number(x);
        out += QStringLiteral("rule set %1: %2\n").arg(i).arg(edges.join(u' '));
    }
    for (int p = 0; p < doc.PagesTotal(); ++p) {
        const DocumentPage page = doc.page(p);
        out += QStringLiteral("page %1 %2x%3%4\n")
                   .arg(p + 1)
                   .arg(page.size.width())
                   .arg(page.size.height())
                   .arg(page.landscape ? QStringLiteral(" landscape") : QString());
        for (const DrawOp &op : page.ops) {
            out += QStringLiteral("  %1 %2,%3 %4x%5 flags=%6 font=%7%8 colour=%9 index=%10")
                       .arg(kindName(op.kind))
                       .arg(op.rect.x())
                       .arg(op.rect.y())
                       .arg(op.rect.width())
                       .arg(op.rect.height())
                       .arg(op.flags, 0, 16)
                       .arg(op.font)
                       .arg(op.clip ? QStringLiteral(" clip") : QString())
                       .arg(op.colour, 8, 16, QLatin1Char('0'))
                       .arg(op.index);
            if (!op.text.isEmpty())
                out += QStringLiteral(" \"%1\"").arg(op.text);
            out += u'\n';
        }
    }
    return out;
}

void expectListing(const PreviewDocument &doc, const QString &name)
{
    const QString actual = listing(doc);
    QFile file(ListingsDir + name + QStringLiteral(".txt"));
    if (qEnvironmentVariableIsSet("RZT_WRITE_PAGE_LISTINGS")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(actual.toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    const QStringList expected = QString::fromUtf8(file.readAll()).split(u'\n');
    const QStringList lines = actual.split(u'\n');
    // Line by line, so that a difference names its page step.
    for (qsizetype i = 0; i < std::min(expected.size(), lines.size()); ++i)
        ASSERT_EQ(lines[i], expected[i]) << "line " << i + 1 << " of " << qPrintable(name);
    ASSERT_EQ(lines.size(), expected.size()) << qPrintable(name);
}

void noChart(QPainter &, const QRect &, const ChartFigures &, const QFont &) { }

QString numberedLine(int i)
{
    return QStringLiteral("%1|2026/12/%2|發票AB%3|%4|%5;")
        .arg(i)
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
        .arg(10000000 + i * 7)
        .arg(QString::number(i * 137 % 100000))
        .arg(i % 5 == 0 ? QStringLiteral("作廢") : QString());
}

class PageStepsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        doc.TopMargin = 1200;
        doc.BottomMargin = 1000;
        doc.FontFace = QStringLiteral("標楷體");
        doc.TableSeparators = QStringLiteral("|;");
        doc.BeginDocument();
    }

    PreviewDocument doc;
};

// A report's table as the reports write it: title row as body, then each
// line with the title row as header, shaded, over several pages; narrow
// columns make texts smaller or cut them, and a column narrower than its
// padding shows nothing.
TEST_F(PageStepsTest, ShadedTableOverPagesWithShrunkAndCutCells)
{
    const QString format = QStringLiteral("^600|<1300|^1500|>900|<100|^700;");
    const QString titles = QStringLiteral("序|日期|發票號碼|金額|窄|備註;");
    doc.WriteParagraph(QStringLiteral("收銀機發票明細表"));
    doc.AddTableRows(format, QString(), titles, std::nullopt, 0xC0C0C0, true);
    for (int i = 1; i <= 70; ++i)
        doc.AddTableRows(format, titles, numberedLine(i), 0xFFFF,
                         i % 3 ? std::nullopt : std::optional(0xE0FFE0), true);
    doc.AddTableRows(format, titles,
                     QStringLiteral("合計|一段很長很長很長的文字放不下|WWWWWWWWWWWWWWWWWWWWWWWWW|"
                                    "123,456,789,012|x|超長的備註文字一定要剪掉;"),
                     0xFFFF, std::nullopt, true);
    doc.FinishDocument();
    expectListing(doc, QStringLiteral("shaded-table"));
}

// The rule styles 3, 2 and 0 over page breaks, tables placed left, centred
// and right, one wider than the margins, a format change inside a continuing
// table, a header given anew, and a paragraph longer than a page between
// tables; the last table on a landscape page.
TEST_F(PageStepsTest, RuleStylesAlignmentsAndParagraphsOverPages)
{
    const QString format = QStringLiteral("<1500|>1500|>1500;");
    const QString header = QStringLiteral("店別|客數|金額;");
    int line = 0;
    const auto lines = [&line](int count) {
        QString body;
        for (int i = 0; i < count; ++i, ++line)
            body += QStringLiteral("S%1|%2|%3;").arg(line).arg(line * 3).arg(line * 101);
        return body;
    };
    const int alignments[] = {6, 7, 8};
    int table = 0;
    for (int style : {3, 2, 0, 7}) {
        doc.TableBorderStyle = style;
        doc.TextAlignment = alignments[table++ % 3];
        doc.AddTableRows(format, header, lines(30));
        doc.AddTableRows(format, QString(), lines(35), std::nullopt, std::nullopt, true);
    }
    doc.TextAlignment = 7;
    doc.AddTableRows(QStringLiteral("<3000|<3000|<3000|<3000;"), QStringLiteral("一|二|三|四;"),
                     QStringLiteral("a|b|c|d;e|f||h;"));
    doc.AddTableRows(QStringLiteral("<2000|>2000;"), QStringLiteral("名|值;"),
                     QStringLiteral("x|1;y|2;"), 0xFF, std::nullopt, true);
    doc.TextAlignment = 0;
    QString paragraph;
    for (int i = 0; i < 160; ++i)
        paragraph += QStringLiteral("門市%1營業額合計，").arg(i);
    doc.WriteParagraph(paragraph);
    doc.BoldText = true;
    doc.FontPoints = 12;
    doc.WriteParagraph(QStringLiteral("第一行\n\nsecond line, A01,A02,A03"));
    doc.PageOrientation = 1;
    doc.StartNewPage();
    doc.TableBorderStyle = 3;
    doc.AddTableRows(format, header, lines(40), 0xAAAAAA, 0x00FF00);
    doc.FinishDocument();
    expectListing(doc, QStringLiteral("rule-styles"));
}

// The report preview's stamps over every page (customer, title, print time,
// program id, page number, logo), with a chart page after the table; and
// the invoice list's preview with its own stamps.
TEST(PageStamps, ReportAndListPreviewsStampEveryPage)
{
    const ChartPainter installed = chartPainter();
    setChartPainter(noChart);
    ReportPreview preview;
    preview.setClock([] { return QDateTime(QDate(2026, 12, 1), QTime(9, 30)); });
    preview.ResetPage(3);
    preview.fvHeader = QStringLiteral("區間營收彙總表");
    preview.fvProgID = QStringLiteral("rzt0301(F)");
    PreviewDocument &doc = preview.document();
    doc.TableSeparators = QStringLiteral("|;");
    doc.BeginDocument();
    const QString format = QStringLiteral("<1200|>1300|>900;");
    const QString titles = QStringLiteral("店別|營業淨額|客單價;");
    doc.AddTableRows(format, QString(), titles);
    preview.AddFGLine(titles);
    for (int i = 0; i < 80; ++i) {
        const QString line = QStringLiteral("S%1|%2|%3;").arg(i).arg(i * 1000).arg(i * 3);
        doc.AddTableRows(format, titles, line, std::nullopt, std::nullopt, true);
        preview.AddFGLine(line);
    }
    ReportChart chart;
    chart.kind = ReportChart::Kind::Column;
    chart.title = QStringLiteral("各店營業淨額");
    chart.categories = GridRange::column(0, 1, 4);
    ChartSeries net;
    net.values = {GridRange::column(1, 1, 4)};
    chart.series = {net};
    preview.addChart(chart);
    preview.addChartPages();
    doc.FinishDocument();
    setChartPainter(installed);
    expectListing(doc, QStringLiteral("report-stamps"));

    ReportPreview list(ReportPreview::Kind::Blank);
    list.load();
    list.fvHeader = QStringLiteral("收銀機發票明細表");
    PreviewDocument &listDoc = list.document();
    listDoc.TopMargin = 500;
    listDoc.BeginDocument();
    for (int i = 1; i <= 120; ++i)
        listDoc.AddTableRows(QStringLiteral("<500|<1200|<1500|>900|<100|<700;"),
                             QStringLiteral("序|日期|發票號碼|金額|窄|備註;"), numberedLine(i),
                             std::nullopt, std::nullopt, true);
    listDoc.FinishDocument();
    expectListing(listDoc, QStringLiteral("list-stamps"));
}

} // namespace
