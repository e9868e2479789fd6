// Documents written the way the reports write them, checked as a user sees
// them: through the PDF file (pdftotext, pdffonts, pdfinfo), the printer and
// the preview image. Set RZT_DOCUMENT_SAMPLE_DIR to keep the PDF files.

#include "DocumentTestSupport.h"
#include "TestSupport.h"

#include "output/PageRenderer.h"
#include "output/ReportPreview.h"
#include "shell/Failure.h"
#include "shell/GlobalSettings.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace rzt;
using namespace rzt::output;
using namespace rzt::output::test;

namespace {

// SetUp makes this the global customer name, and the first-page checks expect it twice.
const QString Customer = QStringLiteral("好吃烘焙坊");
const QString Title = QStringLiteral("區間營收彙總表");

// Rounds half up to a whole number and prints it with English grouping: store 1's net, 100731 *
// 0.95 = 95694.45, gives "95,694".
QString amount(double value)
{
    return QLocale(QLocale::English).toString(std::floor(value + 0.5), 'f', 0);
}

// Report F's run: heading, the title row, one row per store, the total.
void writePeriodRevenue(ReportPreview &preview, int stores)
{
    preview.ResetPage(10);
    preview.fvHeader = Title;
    preview.AddFGLine(Title);
    preview.fvProgID = QStringLiteral("rzt0301(F)");

    PreviewDocument &doc = preview.document();
    doc.PageOrientation = 0;
    doc.LeftMargin = 200;
    doc.RightMargin = 200;
    // '|' splits the cells and ';' ends a row, as in the format, the titles and every line below.
    doc.TableSeparators = QStringLiteral("|;");
    doc.BeginDocument();

    doc.FontPoints = 12;
    doc.TextAlignment = 0;
    const QString heading = QStringLiteral("統計日期：113/01/01 - 113/01/31");
    doc.WriteParagraph(heading);
    preview.AddFGLine(heading);
    // Leaves a 200-twip gap between the heading and the table.
    doc.CursorY = doc.CursorY + 200;

    doc.FontPoints = 10;
    // Each column is a mark and a width in twips, five columns in all, matching the five titles.
    const QString format = QStringLiteral("<1200|>1300|>1300|>1000|>900;");
    const QString titles = QStringLiteral("店別|結帳金額|營業淨額|客數|客單價;");
    // The title row passes no titles of its own. Every later row passes titles, and the page-2
    // checks rely on this: they expect the title row to head each new page.
    doc.AddTableRows(format, QString(), titles, std::nullopt, std::nullopt, true);
    preview.AddFGLine(titles);

    double checks = 0;
    double net = 0;
    double customers = 0;
    for (int i = 1; i <= stores; ++i) {
        // The figures grow with i, so no two lines are the same; the customer count cycles through
        // 300 to 316.
        const double storeChecks = 100000 + i * 731;
        const double storeNet = storeChecks * 0.95;
        const double storeCustomers = 300 + i % 17;
        // The store number is padded to three digits, giving A001 to A200, which the page text
        // checks look for.
        const QString line = QStringLiteral("A%1|%2|%3|%4|%5;")
                                 .arg(i, 3, 10, QLatin1Char('0'))
                                 .arg(amount(storeChecks), amount(storeNet))
                                 .arg(storeCustomers)
                                 .arg(amount(storeNet / storeCustomers));
        doc.AddTableRows(format, titles, line, std::nullopt, std::nullopt, true);
        preview.AddFGLine(line);
        checks += storeChecks;
        net += storeNet;
        customers += storeCustomers;
    }
    // The total uses the running sums, so its average is the net over all customers, not the mean
    // of the store averages.
    const QString total = QStringLiteral("合計|%1|%2|%3|%4;")
                              .arg(amount(checks), amount(net))
                              .arg(customers)
                              .arg(amount(net / customers));
    doc.AddTableRows(format, titles, total, std::nullopt, std::nullopt, true);
    preview.AddFGLine(total);
    doc.FinishDocument();
}

// The invoice list's way: a new second preview, its own page set-up, a
// table of twelve columns (one of them 1 twip wide) in small type.
const QString InvoiceFormat
    = QStringLiteral("^1100#^1700#>950#>780#>950#>1#>900#>950#>1700#>950#^600#^1000;");
// Twelve titles split by '#' and ended by ';', one for each column of InvoiceFormat, including the
// 1-twip one.
const QString InvoiceTitles = QStringLiteral(
    "發票號碼#日期#銷售額#稅額#總計#房號#統一編號#結帳別#信用卡號#經手人#狀態#分店別;");

void writeInvoiceList(ReportPreview &preview, int rows)
{
    preview.fvHeader = QStringLiteral("收銀機發票明細表");
    preview.ResetPage(13);
    PreviewDocument &doc = preview.document();
    doc.TopMargin = 500;
    doc.FontFace = QStringLiteral("標楷體");
    doc.TableSeparators = QStringLiteral("#;");
    doc.LayoutValueA = 95;
    doc.LayoutValueB = 60;
    doc.BeginDocument();

    doc.TextAlignment = 0;
    doc.FontPoints = 12;
    const QString heading = QStringLiteral("查詢日期:2024/01/01 - 2024/01/31");
    doc.WriteParagraph(heading);
    preview.AddFGLine(heading);
    doc.CursorY = doc.CursorY + 300;

    doc.FontPoints = 7;
    doc.TextAlignment = 7;
    doc.AddTableRows(InvoiceFormat, QString(), InvoiceTitles, std::nullopt, std::nullopt, true);
    preview.AddFGLine(InvoiceTitles);
    for (int i = 1; i <= rows; ++i) {
        const int total = 35 * i;
        // Takes the tax back out of a total that already includes it: for i = 1 the total is 35,
        // 35 / 1.05 * 0.05 = 1.67 rounds to 2, and the sales cell gets 33.
        const int tax = static_cast<int>(std::floor(total / 1.05 * 0.05 + 0.5));
        const bool card = i % 3 == 0;
        // The empty cell after the total fills the 1-twip column. Invoice numbers start at
        // QA10000001, so 150 rows end at QA10000150, which the test looks for.
        const QString line = QStringLiteral("QA%1#2024/01/%2 12:%3#%4#%5#%6##%7#%8#%9#%10#%11#%12;")
                                 .arg(10000000 + i)
                                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'))
                                 .arg(total - tax)
                                 .arg(tax)
                                 .arg(total)
                                 .arg(i % 5 == 0 ? QStringLiteral("12345675") : QString())
                                 .arg(card ? QStringLiteral("信用卡") : QStringLiteral("現金"))
                                 .arg(card ? QStringLiteral("4311222233334444") : QString())
                                 .arg(QStringLiteral("CLERK1"))
                                 .arg(i % 7 == 0 ? QStringLiteral("V") : QString())
                                 .arg(i % 2 ? QStringLiteral("RZT") : QStringLiteral("A001"));
        // Passing the titles lets each new page open with the title row; the test expects the
        // first title once per page.
        doc.AddTableRows(InvoiceFormat, InvoiceTitles, line, std::nullopt, std::nullopt, true);
        preview.AddFGLine(line);
    }
    doc.FinishDocument();
}

// Each test gets a temporary folder, a recording UI, and the customer name set to Customer;
// TearDown puts the old name back so other tests are not affected.
class DocumentPdfTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        m_savedCustomer = globals().gCustName;
        globals().gCustName = Customer;
    }
    void TearDown() override { globals().gCustName = m_savedCustomer; }

    // A copy in the sample folder, when one is set.
    void keep(const QString &path)
    {
        const QString sampleDir = qEnvironmentVariable("RZT_DOCUMENT_SAMPLE_DIR");
        if (!sampleDir.isEmpty()) {
            const QString copy = QDir(sampleDir).filePath(QFileInfo(path).fileName());
            // QFile::copy will not overwrite an existing file, so any older copy is removed first.
            QFile::remove(copy);
            QFile::copy(path, copy);
        }
    }

    QTemporaryDir dir;
    // Collects the message boxes the code would show; the tests expect it to stay empty, meaning
    // no error was reported.
    rzt::test::ScopedRecordingUi ui;

private:
    QString m_savedCustomer;
};

} // namespace

TEST_F(DocumentPdfTest, PeriodRevenueReportReadsBackFromThePdf)
{
    ReportPreview preview;
    writePeriodRevenue(preview, 200);
    const int pages = preview.document().PagesTotal();
    // With four or more pages, the first-page, second-page and last-page checks look at different
    // pages.
    ASSERT_GE(pages, 4);
    const QString path = dir.filePath(QStringLiteral("period-revenue.pdf"));
    preview.savePdf(path);
    keep(path);
    EXPECT_TRUE(ui.boxes.empty());

    // The PDF must have exactly as many pages as the document laid out.
    ASSERT_EQ(pdfPageCount(path), pages);
    const QString first = pdfText(path, 1, 1);
    // Page 1 carries the title, the customer, the heading, both stamps, page 1 out of the total,
    // and the first store.
    for (const QString &text : {Title, Customer, QStringLiteral("統計日期：113/01/01 - 113/01/31"),
                                QStringLiteral("列印時間:"), QStringLiteral("程式編號:rzt0301(F)"),
                                QStringLiteral("頁次:1/%1").arg(pages), QStringLiteral("A001")})
        EXPECT_TRUE(first.contains(text)) << qPrintable(text);
    EXPECT_EQ(first.count(QStringLiteral("店別")), 1);
    EXPECT_EQ(first.count(Customer), 2);

    const QString second = pdfText(path, 2, 2);
    // The heading paragraph was written once, so only page 1 holds it.
    EXPECT_FALSE(second.contains(QStringLiteral("統計日期")));
    EXPECT_TRUE(second.contains(QStringLiteral("頁次:2/%1").arg(pages)));
    // The title row heads the page, above its first store.
    const qsizetype titleAt = second.indexOf(QStringLiteral("店別"));
    ASSERT_GE(titleAt, 0);
    EXPECT_LT(titleAt, second.indexOf(QLatin1Char('A')));
    EXPECT_EQ(second.count(QStringLiteral("店別")), 1);

    const QString last = pdfText(path, pages, pages);
    EXPECT_TRUE(last.contains(QStringLiteral("合計")));
    EXPECT_TRUE(last.contains(QStringLiteral("A200")));
    EXPECT_TRUE(last.contains(QStringLiteral("頁次:%1/%1").arg(pages)));

    // pdffonts lists the PDF's fonts by name; one name must appear and the other must not.
    const QString fonts = popplerTool(QStringLiteral("pdffonts"), path);
    EXPECT_TRUE(fonts.contains(QStringLiteral("UKaiTW"))) << qPrintable(fonts);
    EXPECT_FALSE(fonts.contains(QStringLiteral("DejaVu"))) << qPrintable(fonts);

    // The export grid holds the same lines.
    const Grid &grid = preview.ExportGrid();
    // One grid row per AddFGLine call: the title, the heading, the title row, 200 stores and the
    // total, so row 2 holds the titles and row 203 the total.
    EXPECT_EQ(grid.rowCount(), 1 + 1 + 1 + 200 + 1);
    EXPECT_EQ(grid.columnCount(), 10);
    EXPECT_EQ(grid.text(2, 4), QStringLiteral("客單價"));
    EXPECT_EQ(grid.text(203, 0), QStringLiteral("合計"));
}

TEST_F(DocumentPdfTest, InvoiceListStampsTitleAndPageAndStaysOnThePaper)
{
    // Blank kind: the checks below expect no print-time or program-id stamps, while the header and
    // the page number still appear on every page.
    ReportPreview preview(ReportPreview::Kind::Blank);
    writeInvoiceList(preview, 150);
    const QString path = dir.filePath(QStringLiteral("invoice-list.pdf"));
    preview.savePdf(path);
    keep(path);
    const PreviewDocument &doc = preview.document();
    const int pages = doc.PagesTotal();
    ASSERT_GE(pages, 2);
    const QString text = pdfText(path);
    for (const char *expected :
         {"查詢日期:2024/01/01 - 2024/01/31", "QA10000150", "分店別", "4311222233334444"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    for (const char *stamp : {"列印時間", "程式編號"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(stamp))) << stamp;
    // The header and the first title each appear exactly once per page.
    EXPECT_EQ(text.count(QStringLiteral("收銀機發票明細表")), pages);
    EXPECT_TRUE(text.contains(QStringLiteral("頁次:%1/%1").arg(pages)));
    EXPECT_EQ(text.count(QStringLiteral("發票號碼")), pages);
    // Exactly one line of the pdffonts output names the font, so the face set in writeInvoiceList
    // is embedded once.
    EXPECT_EQ(popplerTool(QStringLiteral("pdffonts"), path).count(QStringLiteral("UKaiTW")), 1);

    // The table is wider than the room between the window's first margins:
    // all of it, rules and texts, still lies on the paper.
    for (int p = 0; p < pages; ++p) {
        // Every draw op's rectangle and both ends of every rule must lie within the page's own
        // size, measured from (0,0).
        const DocumentPage &page = doc.page(p);
        const QRect paper(QPoint(0, 0), page.size);
        for (const DrawOp &op : page.ops)
            EXPECT_TRUE(paper.contains(op.rect)) << p + 1 << ' ' << qPrintable(op.text);
        for (const QLine &line : rules(doc, page))
            EXPECT_TRUE(paper.contains(line.p1()) && paper.contains(line.p2())) << p + 1;
    }
}

TEST_F(DocumentPdfTest, PrintsARangeOfPages)
{
    ReportPreview preview;
    writePeriodRevenue(preview, 200);
    const int pages = preview.document().PagesTotal();
    // Printing to PDF files lets pdfPageCount and pdfText check what was printed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);

    struct Case
    {
        int first;
        int last;
        int expected;
    };
    // 0..0 prints every page, 2..3 prints two, and a range that starts at the last page and runs
    // past it gives one page. In each case the first printed page must show its own number out of
    // the total.
    for (const Case &c : {Case {0, 0, pages}, Case {2, 3, 2}, Case {pages, pages + 5, 1}}) {
        SCOPED_TRACE(c.first);
        const QString path = dir.filePath(QStringLiteral("printed-%1.pdf").arg(c.first));
        printer.setOutputFileName(path);
        PageRenderer::printPages(preview.document(), printer, c.first, c.last);
        keep(path);
        ASSERT_EQ(pdfPageCount(path), c.expected);
        // A first page of 0 means printing from page 1.
        const int firstPage = c.first > 0 ? c.first : 1;
        EXPECT_TRUE(
            pdfText(path, 1, 1).contains(QStringLiteral("頁次:%1/%2").arg(firstPage).arg(pages)));
    }

    // The page on view, through the preview's button: a file printer is
    // asked for again.
    preview.PageOnView = 3;
    // PageOnView = 3 is expected to print the page that shows 3 out of the total, so the value
    // counts from 1.
    const QString path = dir.filePath(QStringLiteral("this-page.pdf"));
    int askedAgain = 0;
    // The callback acts as the printer dialog: it sets the output file and returns true to go
    // ahead, and it must be called exactly once.
    preview.printPageOnView(printer, [&](QPrinter &again) {
        again.setOutputFileName(path);
        return ++askedAgain, true;
    });
    EXPECT_EQ(askedAgain, 1);
    ASSERT_EQ(pdfPageCount(path), 1);
    EXPECT_TRUE(pdfText(path).contains(QStringLiteral("頁次:3/%1").arg(pages)));

    // Choosing a printer: nothing at all without pages, nothing printed
    // when the dialog is cancelled.
    int asked = 0;
    ReportPreview empty;
    // A preview without pages never reaches the dialog callback.
    empty.choosePrinterAndPrint(printer, [&](QPrinter &) { return ++asked, true; });
    EXPECT_EQ(asked, 0);
    const QString cancelled = dir.filePath(QStringLiteral("cancelled.pdf"));
    printer.setOutputFileName(cancelled);
    // Returning false cancels the print, so no file is created.
    preview.choosePrinterAndPrint(printer, [&](QPrinter &) { return ++asked, false; });
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(cancelled));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DocumentPdfTest, PreviewImageAtAZoom)
{
    ReportPreview preview;
    writePeriodRevenue(preview, 10);
    const QImage image = PageRenderer::renderPage(preview.document(), 0, 80);
    // A4 at 96 dpi is about 794 x 1123 pixels; at 80% this rounds to 635 x 898.
    EXPECT_EQ(image.size(), QSize(635, 898)); // A4 at 96 dpi, 80%
    // Something dark where the title is (700 twips down, centred).
    int dark = 0;
    // 800 twips is 800 * 96 / 1440 = 53.3 pixels; at 80% that is 42.7, so pixel row 43 is scanned.
    const int titleRow = static_cast<int>(std::lround(800 * 96 / 1440.0 * 0.8));
    for (int x = 0; x < image.width(); ++x)
        dark += qGray(image.pixel(x, titleRow)) < 128;
    // More than ten dark pixels in that row counts as the title being drawn.
    EXPECT_GT(dark, 10);
    // A pixel near the bottom-left corner must stay pure white.
    EXPECT_EQ(image.pixel(5, image.height() - 5), qRgb(255, 255, 255));
}

TEST_F(DocumentPdfTest, AFailedPdfLeavesThePreviousFile)
{
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    rzt::test::writeAll(path, "previous");
    PreviewDocument empty;
    // An empty document cannot be saved: the save throws, and the older file keeps its bytes.
    EXPECT_THROW(PageRenderer::savePdf(empty, path), Failure);
    EXPECT_EQ(rzt::test::readAll(path), QByteArray("previous"));

    ReportPreview preview;
    writePeriodRevenue(preview, 1);
    try {
        // A target inside a folder that does not exist must fail with FileAccess.
        preview.savePdf(dir.filePath(QStringLiteral("missing/report.pdf")));
        ADD_FAILURE() << "written into a missing folder";
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.code(), FailureCode::FileAccess);
    }
    // A later save that succeeds replaces the old content with a PDF.
    preview.savePdf(path);
    EXPECT_TRUE(rzt::test::readAll(path).startsWith("%PDF"));
}

TEST_F(DocumentPdfTest, PagesKeepTheirOrientation)
{
    PreviewDocument doc;
    doc.BeginDocument();
    doc.WriteParagraph(QStringLiteral("直式"));
    // The orientation set before StartNewPage applies to the new page only; page 1 stays portrait.
    doc.PageOrientation = 1;
    doc.StartNewPage();
    doc.WriteParagraph(QStringLiteral("橫式"));
    doc.FinishDocument();
    // Saved as PDF and printed, each page in its own orientation.
    const QString saved = dir.filePath(QStringLiteral("mixed.pdf"));
    PageRenderer::savePdf(doc, saved);
    const QString printed = dir.filePath(QStringLiteral("mixed-printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    PageRenderer::printPages(doc, printer);
    for (const QString &path : {saved, printed}) {
        SCOPED_TRACE(qPrintable(path));
        const QString info
            = rzt::output::test::run(QStringLiteral("pdfinfo"),
                                     {QStringLiteral("-f"), QStringLiteral("1"),
                                      QStringLiteral("-l"), QStringLiteral("2"), path});
        // pdfinfo gives sizes in points: 595 x 842 is A4 upright, and 842 x 595 is the same sheet
        // turned.
        EXPECT_TRUE(info.contains(QStringLiteral("Page    1 size:  595 x 842")))
            << qPrintable(info);
        EXPECT_TRUE(info.contains(QStringLiteral("Page    2 size:  842 x 595")))
            << qPrintable(info);
        EXPECT_TRUE(pdfText(path, 1, 1).contains(QStringLiteral("直式")));
        EXPECT_TRUE(pdfText(path, 2, 2).contains(QStringLiteral("橫式")));
    }
}
