// A 20,000-row, 12-column table of Chinese text laid out as a report
// document and written as PDF, against the floor: a plain QPdfWriter loop
// that draws the same cells (text and frame) at the same positions with
// nothing in between. The figure that matters is the ratio of the two
// throughputs, printed at the end with the peak memory of the process.

#include "output/PageRenderer.h"
#include "output/PreviewDocument.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

using rzt::output::PageRenderer;
using rzt::output::PreviewDocument;

namespace {

constexpr int Rows = 20000;
constexpr int Columns = 12;
constexpr int ColumnWidth = 940;
const QString Separators = QStringLiteral("|;");

double g_documentSeconds = 0;
double g_floorSeconds = 0;

QString format()
{
    QStringList items;
    for (int c = 0; c < Columns; ++c)
        items << (c < 2 ? QStringLiteral("<%1") : QStringLiteral(">%1")).arg(ColumnWidth);
    return items.join(QLatin1Char('|')) + QLatin1Char(';');
}

QString titles()
{
    return QStringLiteral(
        "分店代號|分店名稱|結帳金額|營業淨額|折扣金額|服務費|現金|信用卡|禮券|客數|客單價|備註;");
}

QStringList cells(int row)
{
    static const QString names[] = {QStringLiteral("忠孝門市"), QStringLiteral("信義旗艦"),
                                    QStringLiteral("板橋車站"), QStringLiteral("台中公益")};
    QStringList list;
    list << QStringLiteral("分店%1").arg(row % 1000, 3, 10, QLatin1Char('0')) << names[row % 4];
    for (int c = 2; c < Columns - 1; ++c)
        list << QLocale(QLocale::English).toString(1000 + (row * 37 + c * 101) % 900000);
    list << QStringLiteral("正常營業");
    return list;
}

long peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void buildDocument(PreviewDocument &doc)
{
    doc.FontFace = QStringLiteral("標楷體");
    doc.FontPoints = 10;
    doc.LeftMargin = 300;
    doc.RightMargin = 300;
    doc.TopMargin = 1200;
    doc.BottomMargin = 1000;
    doc.TableSeparators = Separators;
    doc.TextAlignment = 6;
    doc.BeginDocument();
    const QString tableFormat = format();
    const QString header = titles();
    doc.AddTableRows(tableFormat, QString(), header, std::nullopt, std::nullopt, true);
    for (int row = 0; row < Rows; ++row)
        doc.AddTableRows(tableFormat, header, cells(row).join(QLatin1Char('|')) + QLatin1Char(';'),
                         0xFFFF, std::nullopt, true);
    doc.FinishDocument();
}

void BM_DocumentLayoutAndPdf(benchmark::State &state)
{
    for (auto _ : state) {
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        PreviewDocument doc;
        buildDocument(doc);
        PageRenderer::writePdf(doc, &pdf);
        state.counters["pages"] = doc.PagesTotal();
        state.counters["pdf_MB"] = static_cast<double>(pdf.size()) / (1 << 20);
        benchmark::DoNotOptimize(pdf.data().data());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
    state.counters["peak_rss_MB"] = static_cast<double>(peakMegabytes());
}

// The layout alone, for telling layout and drawing apart.
void BM_DocumentLayout(benchmark::State &state)
{
    for (auto _ : state) {
        PreviewDocument doc;
        buildDocument(doc);
        benchmark::DoNotOptimize(doc.PagesTotal());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// The same cells at the same places: the row height and font of the
// document's layout, the header row at the top of every page.
void BM_PlainPdfWriterFloor(benchmark::State &state)
{
    QFont font(QStringLiteral("AR PL UKai TW"));
    font.setPixelSize(200);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    const int lineHeight = static_cast<int>(std::ceil(QFontMetricsF(font).lineSpacing()));
    const int rowHeight = lineHeight + 70;
    const int top = 1200;
    const int bottom = PreviewDocument::PaperHeight - 1000;
    const int left = 300;
    const QStringList header = titles().chopped(1).split(QLatin1Char('|'));
    const int flags = Qt::TextSingleLine | Qt::TextDontClip | Qt::AlignVCenter;

    for (auto _ : state) {
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        QPdfWriter writer(&pdf);
        writer.setResolution(1440);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&writer);
        painter.setFont(font);
        QPen pen(Qt::black);
        pen.setWidthF(10);
        painter.setPen(pen);
        int pages = 1;
        int y = top;
        const auto drawRow = [&](const QStringList &row, bool shaded) {
            if (shaded)
                painter.fillRect(QRect(left, y, ColumnWidth * Columns, rowHeight),
                                 QColor(255, 255, 0));
            for (int c = 0; c < Columns; ++c) {
                const QRect cell(left + c * ColumnWidth, y, ColumnWidth, rowHeight);
                painter.drawText(cell.adjusted(60, 0, -60, 0),
                                 flags | (c < 2 ? Qt::AlignLeft : Qt::AlignRight), row[c]);
                painter.drawRect(cell);
            }
            y += rowHeight;
        };
        drawRow(header, false);
        for (int row = 0; row < Rows; ++row) {
            if (y + rowHeight > bottom) {
                writer.newPage();
                ++pages;
                y = top;
                drawRow(header, true);
            }
            drawRow(cells(row), false);
        }
        painter.end();
        state.counters["pages"] = pages;
        state.counters["pdf_MB"] = static_cast<double>(pdf.size()) / (1 << 20);
        benchmark::DoNotOptimize(pdf.data().data());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
    state.counters["peak_rss_MB"] = static_cast<double>(peakMegabytes());
}

// Keeps each benchmark's time per run for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.benchmark_name();
            if (name.find("Floor") != std::string::npos)
                g_floorSeconds = seconds;
            else if (name.find("AndPdf") != std::string::npos)
                g_documentSeconds = seconds;
        }
    }
};

} // namespace

BENCHMARK(BM_PlainPdfWriterFloor)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DocumentLayoutAndPdf)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DocumentLayout)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_documentSeconds > 0 && g_floorSeconds > 0)
        std::printf("\nthroughput of the document against the floor: %.2f (goal at least 0.80)\n"
                    "peak memory of the process: %ld MB (goal at most 300 MB)\n",
                    g_floorSeconds / g_documentSeconds, peakMegabytes());
    return 0;
}
