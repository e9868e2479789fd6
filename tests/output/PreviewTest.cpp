/*
 * Checks the report and list previews: what ResetPage puts back, how AddFGLine splits a line into
 * the export grid, which failures show a message box, and the stamps drawn on every page. Each
 * test builds a fresh ReportPreview inside a fixture that pins the global customer name, clears
 * the logo file and records message boxes. Documents come from writePages, which calls ResetPage,
 * BeginDocument, the page writes and FinishDocument in that order. The stamp tests read the pages
 * only after FinishDocument.
 */
#include "DocumentTestSupport.h"
#include "TestSupport.h"

#include "output/ReportPreview.h"
#include "shell/GlobalSettings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rzt;
using namespace rzt::output;
using namespace rzt::output::test;

namespace {

// The customer name that each Report preview stamps twice per page; it is fixed here so that
// findText can count it.
const QString Customer = QStringLiteral("好吃烘焙坊");

class PreviewTest : public testing::Test
{
protected:
    // Both globals are saved before they are overwritten, and TearDown puts them back, so tests
    // that run later see the values they had before.
    void SetUp() override
    {
        m_saved = {globals().gCustName, globals().gLogoFile};
        globals().gCustName = Customer;
        globals().gLogoFile.clear();
    }
    void TearDown() override
    {
        globals().gCustName = m_saved.first;
        globals().gLogoFile = m_saved.second;
    }

    // A report's document of the given number of pages, finished.
    static void writePages(ReportPreview &preview, int pages, const QString &title)
    {
        // ResetPage runs before BeginDocument because, as the reset test shows, ResetPage leaves
        // the old pages in place and only BeginDocument clears them.
        preview.ResetPage(5);
        preview.fvHeader = title;
        preview.fvProgID = QStringLiteral("rzt0301(F)");
        PreviewDocument &doc = preview.document();
        doc.BeginDocument();
        doc.WriteParagraph(QStringLiteral("第一頁"));
        // BeginDocument already opens the first page, so pages − 1 breaks give exactly the
        // requested count: for 12, eleven StartNewPage calls. For 1 the loop does nothing.
        for (int i = 1; i < pages; ++i)
            doc.StartNewPage();
        doc.FinishDocument();
    }

    // Records message boxes instead of showing them. Tests check ui.boxes to tell a failure that
    // is shown from one that is only logged.
    rzt::test::ScopedRecordingUi ui;

private:
    std::pair<QString, QString> m_saved;
};

} // namespace

TEST_F(PreviewTest, ResetPageRestoresTheDefaultSetUp)
{
    // One row per preview kind, with and without a column count. Separators, face and gap depend
    // on the kind. The column count is 100 when none is given, and the export buttons show only
    // when a count is given.
    struct Case
    {
        ReportPreview::Kind kind;
        std::optional<int> columns;
        int expectedColumns;
        bool buttons;
        const char *separators;
        const char *face;
        int gap;
    };
    const Case cases[] = {
        {ReportPreview::Kind::Report, std::nullopt, 100, false, "#;", "標楷體", 3000},
        {ReportPreview::Kind::Report, 10, 10, true, "#;", "標楷體", 3000},
        {ReportPreview::Kind::Blank, std::nullopt, 100, false, "|;", "細明體", 1},
        {ReportPreview::Kind::Blank, 13, 13, true, "|;", "細明體", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expectedColumns);
        ReportPreview preview(c.kind);
        PreviewDocument &doc = preview.document();
        // What the previous report left behind.
        preview.load();
        // Every setting below is moved away from its reset value, so each check after ResetPage
        // proves that ResetPage wrote the value rather than left it.
        doc.PageOrientation = 1;
        doc.LeftMargin = 300;
        doc.RightMargin = 400;
        doc.TopMargin = 50;
        doc.BoldText = true;
        doc.FontPoints = 14;
        doc.TextAlignment = 1;
        doc.TableBorderStyle = 0;
        doc.TableSeparators = QStringLiteral("!?");
        preview.pageGapTwips = 1;
        preview.PageOnView = 4;
        preview.ZoomPercent = 150;
        preview.ViewMode = 0;
        doc.BeginDocument();
        doc.WriteParagraph(QStringLiteral("上一份報表"));
        preview.AddFGLine(QStringLiteral("a!b?"));

        preview.ResetPage(c.columns);

        // The page of a new window, not that of the report before.
        EXPECT_EQ(doc.PageOrientation, 0);
        EXPECT_EQ(doc.LeftMargin, PreviewDocument::InitialMargin);
        EXPECT_EQ(doc.RightMargin, PreviewDocument::InitialMargin);
        EXPECT_EQ(doc.PagesTotal(), 1) << "pages stay until BeginDocument";
        EXPECT_EQ(doc.TopMargin, 1200);
        EXPECT_EQ(doc.BottomMargin, 1000);
        EXPECT_EQ(doc.TableSeparators, QString::fromUtf8(c.separators));
        EXPECT_EQ(doc.FontFace, QString::fromUtf8(c.face));
        EXPECT_EQ(doc.FontPoints, 10);
        EXPECT_FALSE(doc.BoldText);
        EXPECT_EQ(doc.TextAlignment, 6);
        EXPECT_EQ(doc.TableBorderStyle, 7);
        EXPECT_EQ(doc.LayoutValueA, 120);
        EXPECT_EQ(doc.LayoutValueB, 70);
        EXPECT_EQ(preview.PageOnView, 1);
        EXPECT_EQ(preview.ZoomPercent, 80);
        EXPECT_EQ(preview.ViewMode, 3);
        EXPECT_EQ(preview.pageGapTwips, c.gap);
        EXPECT_EQ(preview.ExportGrid().columnCount(), c.expectedColumns);
        // The row that AddFGLine added above is gone after the reset, while the column count
        // follows the new argument.
        EXPECT_EQ(preview.ExportGrid().rowCount(), 0);
        EXPECT_EQ(preview.exportButtonsVisible(), c.buttons);
    }
    // No case shows a message box, so a reset is silent even after a document has been written.
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(PreviewTest, AddFGLineSplitsAtTheCurrentSeparators)
{
    struct Case
    {
        ReportPreview::Kind kind;
        const char *separators; // set after ResetPage; null keeps the reset's
        const char *line;
        QStringList cells;
    };
    const auto cells = [](std::initializer_list<const char *> texts) {
        QStringList list;
        for (const char *text : texts)
            list << QString::fromUtf8(text);
        return list;
    };
    // The first separator character splits cells, and only the final row separator is removed:
    // "a|b;;" keeps ";" in its last cell. Both "" and ";" still add a row with no cells. A line
    // without the current cell separator stays one cell, such as "店別|客數;" under the Report kind's
    // "#;".
    const Case cases[] = {
        {ReportPreview::Kind::Report, "|;", "店別|結帳金額|營業淨額|客數|客單價;",
         cells({"店別", "結帳金額", "營業淨額", "客數", "客單價"})},
        {ReportPreview::Kind::Report, nullptr, "店別#客數;", cells({"店別", "客數"})},
        {ReportPreview::Kind::Report, nullptr, "店別|客數;", cells({"店別|客數"})},
        {ReportPreview::Kind::Report, "|;", "a|b;;", cells({"a", "b;"})},
        {ReportPreview::Kind::Report, "|;", "", cells({})},
        {ReportPreview::Kind::Report, "|;", ";", cells({})},
        {ReportPreview::Kind::Blank, nullptr, "店別|客數;", cells({"店別", "客數"})},
        {ReportPreview::Kind::Blank, nullptr, "a#b;", cells({"a#b"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        ReportPreview preview(c.kind);
        preview.ResetPage(6);
        // A null separators field keeps the kind's default from ResetPage, which is "#;" for
        // Report and "|;" for Blank.
        if (c.separators)
            preview.document().TableSeparators = QString::fromUtf8(c.separators);
        // A first line with no separator fills row 0, so the line under test lands in row 1.
        preview.AddFGLine(QStringLiteral("區間營收彙總表"));
        preview.AddFGLine(QString::fromUtf8(c.line));
        const Grid &grid = preview.ExportGrid();
        ASSERT_EQ(grid.rowCount(), 2);
        EXPECT_EQ(grid.text(0, 0), QStringLiteral("區間營收彙總表"));
        // ResetPage(6) gives six columns, and QStringList::value returns an empty string past the
        // end, so every column beyond the line's cells must be empty.
        for (int column = 0; column < grid.columnCount(); ++column)
            EXPECT_EQ(grid.text(1, column), c.cells.value(column)) << column;
    }
}

TEST_F(PreviewTest, FailuresAreLoggedUnderTheirLabels)
{
    ReportPreview preview;
    preview.ResetPage(3);
    // A negative column count goes to the log but shows no box, as the check right after proves.
    preview.ResetPage(-1); // logged only
    EXPECT_TRUE(ui.boxes.empty());

    // A single character leaves no row separator, so AddFGLine fails: it shows one box naming its
    // label and adds no row.
    preview.document().TableSeparators = QStringLiteral("|");
    preview.AddFGLine(QStringLiteral("a|b;"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("frmPrint_AddFGLine")))
        << qPrintable(ui.boxes[0].text);
    EXPECT_EQ(preview.ExportGrid().rowCount(), 0);
}

TEST_F(PreviewTest, EveryPageIsStampedWhenTheDocumentIsFinished)
{
    ReportPreview preview;
    preview.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    writePages(preview, 12, QStringLiteral("區間營收彙總表"));
    const PreviewDocument &doc = preview.document();
    ASSERT_EQ(doc.PagesTotal(), 12);

    // Each of the twelve pages must carry the full set of stamps, not only the first or the last.
    for (int p = 0; p < 12; ++p) {
        SCOPED_TRACE(p + 1);
        const DocumentPage &page = doc.page(p);
        const auto customer = findText(page, Customer);
        ASSERT_EQ(customer.size(), 2u);
        EXPECT_EQ(customer[0]->rect.top(), 400);
        // The footer copy sits 150 twips below the top of the bottom margin, which is 1000 twips
        // after ResetPage.
        EXPECT_EQ(customer[1]->rect.top(), PreviewDocument::PaperHeight - 1000 + 150);
        const auto title = findText(page, QStringLiteral("區間營收彙總表"));
        ASSERT_EQ(title.size(), 1u);
        EXPECT_EQ(title[0]->rect.top(), 700);
        EXPECT_EQ(doc.fonts()[title[0]->font],
                  (DocumentFont {QStringLiteral("AR PL UKai TW"), 15, true}));
        const auto printed = findText(page, QStringLiteral("列印時間: 2024/03/05 14:07:09"));
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0]->rect.top(), 900);
        EXPECT_TRUE(printed[0]->flags & Qt::AlignRight);
        EXPECT_EQ(findText(page, QStringLiteral("程式編號:rzt0301(F)")).size(), 1u);
        // The page number includes the total: the third page reads "頁次:3/12".
        const auto number = findText(page, QStringLiteral("頁次:%1/12").arg(p + 1));
        ASSERT_EQ(number.size(), 1u);
        EXPECT_TRUE(number[0]->flags & Qt::AlignRight);
        const auto logo = opsOfKind(page, DrawOp::Kind::Picture);
        ASSERT_EQ(logo.size(), 1u);
        EXPECT_EQ(logo[0]->rect, QRect(800, 500, 960, 600));
    }
    EXPECT_EQ(doc.pictures().size(), 1u) << "one logo shared by all pages";
}

TEST_F(PreviewTest, OnePageAndEmptyTitle)
{
    ReportPreview preview;
    writePages(preview, 1, QString());
    const DocumentPage &page = preview.document().page(0);
    EXPECT_EQ(findText(page, QStringLiteral("頁次:1/1")).size(), 1u);
    // The paragraph, the customer name twice, print time, program id, page.
    EXPECT_EQ(textOps(page).size(), 6u);
    // With an empty title no title op is drawn, so no text may start at the title's 700 twips.
    for (const DrawOp *op : textOps(page))
        EXPECT_NE(op->rect.top(), 700) << "no title line";
}

TEST_F(PreviewTest, SecondPreviewStampsTitleAndPageNumberOnly)
{
    ReportPreview preview(ReportPreview::Kind::Blank);
    writePages(preview, 2, QStringLiteral("收銀機發票明細表"));
    const PreviewDocument &doc = preview.document();
    const QStringList expected[] = {
        {QStringLiteral("第一頁"), QStringLiteral("收銀機發票明細表"), QStringLiteral("頁次:1/2")},
        {QStringLiteral("收銀機發票明細表"), QStringLiteral("頁次:2/2")},
    };
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        // No customer name, print time, program id or logo.
        const DocumentPage content = doc.page(page);
        // On the Blank kind's first page the paragraph comes before the two stamps; the second
        // page has only the stamps, in the order texts() returns them.
        EXPECT_EQ(texts(content), expected[page]);
        EXPECT_TRUE(opsOfKind(content, DrawOp::Kind::Picture).empty());
        const auto title = findText(content, QStringLiteral("收銀機發票明細表"));
        ASSERT_EQ(title.size(), 1u);
        EXPECT_LE(title[0]->rect.bottom(), 500) << "above the list's rows";
        const auto number = findText(content, expected[page].back());
        ASSERT_EQ(number.size(), 1u);
        // The page number is drawn inside the bottom margin, below every row of the list.
        EXPECT_GE(number[0]->rect.top(), doc.PageHeightTwips() - doc.BottomMargin);
        EXPECT_TRUE(number[0]->flags & Qt::AlignRight);
    }
    EXPECT_TRUE(preview.logo().isNull());
}

TEST_F(PreviewTest, LogoComesFromTheLogoFileWhenItCanBeRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    QImage picture(48, 24, QImage::Format_RGB32); // 96 dpi: 720 × 360 twips
    picture.fill(Qt::blue);
    picture.setDotsPerMeterX(3780);
    picture.setDotsPerMeterY(3780);
    ASSERT_TRUE(picture.save(path));

    // A readable file gives the logo its own pixel size. A missing file and a folder both give a
    // 240 × 150 picture, with no message box.
    const std::pair<QString, QSize> cases[] = {
        {path, QSize(48, 24)},
        {dir.filePath(QStringLiteral("missing.png")), QSize(240, 150)},
        {dir.path(), QSize(240, 150)}, // a folder: not a picture
    };
    for (const auto &[file, size] : cases) {
        globals().gLogoFile = file;
        ReportPreview preview;
        writePages(preview, 1, QStringLiteral("標題"));
        EXPECT_EQ(preview.logo().size(), size);
        // Only the readable file's picture op is checked. 48 × 24 pixels at 3780 dots per metre
        // become 720 × 360 twips, drawn from the same 800,500 corner as in the stamp test.
        if (size == QSize(48, 24)) {
            EXPECT_EQ(opsOfKind(preview.document().page(0), DrawOp::Kind::Picture)[0]->rect,
                      QRect(800, 500, 720, 360));
        }
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(PreviewTest, PageButtonsStayWithinTheDocument)
{
    ReportPreview preview;
    // With no document written, next and last leave the view on page 1 rather than moving past it.
    preview.nextPage();
    preview.lastPage();
    EXPECT_EQ(preview.PageOnView, 1) << "no pages";

    writePages(preview, 3, QStringLiteral("標題"));
    // previous on page 1 stays there, and three nexts from page 1 stop at 3, the last page.
    preview.previousPage();
    EXPECT_EQ(preview.PageOnView, 1);
    preview.nextPage();
    preview.nextPage();
    preview.nextPage();
    EXPECT_EQ(preview.PageOnView, 3);
    preview.previousPage();
    EXPECT_EQ(preview.PageOnView, 2);
    preview.lastPage();
    EXPECT_EQ(preview.PageOnView, 3);
    preview.firstPage();
    EXPECT_EQ(preview.PageOnView, 1);

    // toggleViewMode turns 3 and 5 into 0, and 0 into 3; 3 is the value ResetPage sets.
    for (const auto &[from, to] : {std::pair {3, 0}, {0, 3}, {5, 0}}) {
        preview.ViewMode = from;
        preview.toggleViewMode();
        EXPECT_EQ(preview.ViewMode, to);
    }
}
