// A 20,000-row, 12-column table of Chinese text laid out as a report
// document and written as PDF, against the floor: a bare QPdfWriter and
// QPainter loop that draws the same cells (text and frame) at the same
// positions in the same font (AR PL UKai TW, the face of 標楷體, 10 points)
// with nothing in between. Each side is a process of its own
// (rzt_document_bench --side document|floor) that times its layout and
// writing, from the first row to the last byte of the PDF; its peak memory
// is the whole process's. Goal: at most 1.25 (--quick: 2,000 rows).
//
//     scripts/bench document

#include "Harness.h"

#include "output/PageRenderer.h"
#include "output/PreviewDocument.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cmath>

using rzt::output::PageRenderer;
using rzt::output::PreviewDocument;

namespace {

int Rows = 20000;
constexpr int Columns = 12;
constexpr int ColumnWidth = 940;
const QString Separators = QStringLiteral("|;");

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

// The program's document: laid out, stamped and written as PDF.
void document(QIODevice *pdf)
{
    PreviewDocument doc;
    buildDocument(doc);
    PageRenderer::writePdf(doc, pdf);
}

// The same cells at the same places: the row height and font of the
// document's layout, the header row at the top of every page.
void floor(QIODevice *pdf)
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

    QPdfWriter writer(pdf);
    writer.setResolution(1440);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    painter.setFont(font);
    QPen pen(Qt::black);
    pen.setWidthF(10);
    painter.setPen(pen);
    int y = top;
    const auto drawRow = [&](const QStringList &row, bool shaded) {
        if (shaded)
            painter.fillRect(QRect(left, y, ColumnWidth * Columns, rowHeight), QColor(255, 255, 0));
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
            y = top;
            drawRow(header, true);
        }
        drawRow(cells(row), false);
    }
    painter.end();
}

} // namespace

int main(int argc, char **argv)
{
    using namespace rzt::bench;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    Rows = intOption(args, QStringLiteral("--rows"), "RZT_BENCH_ROWS", quick(args) ? 2000 : 20000);
    const qsizetype side = args.indexOf(QStringLiteral("--side"));
    if (side >= 0 && side + 1 < args.size()) {
        QFile pdf(args.value(side + 2));
        if (!pdf.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write the PDF"));
        QElapsedTimer clock;
        clock.start();
        if (args[side + 1] == QLatin1String("document"))
            document(&pdf);
        else
            floor(&pdf);
        pdf.flush();
        reportSeconds(double(clock.nsecsElapsed()) / 1e9);
        return 0;
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    const auto sideOf = [&](const QString &name, const QString &which) {
        Process process;
        process.program = QCoreApplication::applicationFilePath();
        process.arguments
            = {QStringLiteral("--rows"), QString::number(Rows), QStringLiteral("--side"), which,
               dir.filePath(which + QStringLiteral(".pdf"))};
        process.selfTimed = true;
        return Side {name, {process}, {}};
    };
    Measure measure;
    measure.name = QStringLiteral("document: %1 rows x %2 Chinese cells laid out + PDF")
                       .arg(Rows)
                       .arg(Columns);
    measure.program
        = sideOf(QStringLiteral("PreviewDocument + PageRenderer"), QStringLiteral("document"));
    measure.floor = sideOf(QStringLiteral("bare QPdfWriter loop"), QStringLiteral("floor"));
    measure.goal = Goal::Time;
    measure.goalRatio = 1.25;
    run(measure);
    return 0;
}
