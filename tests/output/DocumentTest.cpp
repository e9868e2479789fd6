/*
 * Tests the preview document and the table-format parser. Each fixture test sets margins, font and
 * separators, opens the document, then drives AddTableRows, WriteParagraph, WriteText,
 * PlacePicture and the overlay calls. It checks the draw steps that page() rebuilds for each page.
 * Positions are in twips, and rectangles of text, fills, rules and pictures are compared with the
 * margins, the page bottom and a row height measured on a scratch document. Later tests check that
 * refused calls change nothing, that a document not laying out pages refuses the same things, and
 * that table rows are kept compactly.
 */
#include "DocumentTestSupport.h"

#include "output/PreviewDocument.h"
#include "output/TableFormat.h"
#include "shell/Failure.h"

#include <QFontMetricsF>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace rzt;
using namespace rzt::output;
using namespace rzt::output::test;

namespace {

// Shades are given as 0xBBGGRR (see the red check further down), so 0xFFFF is red 255, green 255,
// blue 0: the yellow the fill checks on later pages expect.
constexpr int Yellow = 0xFFFF;
// Five columns: '<' left-aligns and '>' right-aligns, each followed by its width in twips, 5700
// twips in all; '|' ends a cell and ';' a row, as SetUp's separators say.
const QString Format = QStringLiteral("<1200|>1300|>1300|>1000|>900;");
const QString Titles = QStringLiteral("店別|結帳金額|營業淨額|客數|客單價;");

// One data row whose first cell is S plus the number padded to three digits, e.g. 7 gives
// "S007|1,000|900|10|90;"; tests find rows by that leading S.
QString storeLine(int i)
{
    return QStringLiteral("S%1|1,000|900|10|90;").arg(i, 3, 10, QLatin1Char('0'));
}

// Both ends share a y; every rule that is not horizontal is counted as vertical in the border
// test.
bool isHorizontal(const QLine &line)
{
    return line.y1() == line.y2();
}

class DocumentTest : public testing::Test
{
protected:
    // Sets margins in twips, the font and the cell and row separators, then opens the document, so
    // each test starts with one empty first page.
    void SetUp() override
    {
        doc.TopMargin = 1200;
        doc.BottomMargin = 1000;
        doc.LeftMargin = 200;
        doc.RightMargin = 200;
        doc.FontFace = QStringLiteral("標楷體");
        doc.TableSeparators = QStringLiteral("|;");
        doc.BeginDocument();
    }

    // The lowest y a row may reach: a row whose rect.bottom() + 1 passes this belongs on the next
    // page.
    int pageBottom() const { return doc.PageHeightTwips() - doc.BottomMargin; }

    // The height of one table row in the current font, measured on a
    // scratch document.
    int rowHeight()
    {
        // A separate document, so measuring adds nothing to doc's pages or cursor; it takes doc's
        // font face and size so the row has doc's height.
        PreviewDocument scratch;
        scratch.FontFace = doc.FontFace;
        scratch.FontPoints = doc.FontPoints;
        scratch.BeginDocument();
        const int before = scratch.CursorY;
        scratch.AddTableRows(QStringLiteral("<100;"), QString(), QStringLiteral("x;"));
        // One row moves the cursor down by exactly its height, the figure the fixture compares
        // fills and row tops with.
        return scratch.CursorY - before;
    }

    PreviewDocument doc;
};

} // namespace

TEST(TableFormatTest, ReadsMarksAndWidths)
{
    // Here '#' separates cells, and '^' marks a centred column; a width may be as small as 1 twip.
    const auto columns = parseTableFormat(QStringLiteral("<1200#^1#>900;<5#>6;"), QLatin1Char('#'),
                                          QLatin1Char(';'));
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0], (TableColumn {Qt::AlignLeft, 1200}));
    EXPECT_EQ(columns[1], (TableColumn {Qt::AlignHCenter, 1}));
    EXPECT_EQ(columns[2], (TableColumn {Qt::AlignRight, 900}));
    // Without a mark a column is left aligned; the row separator is optional.
    EXPECT_EQ(parseTableFormat(QStringLiteral("700|>8"), QLatin1Char('|'), QLatin1Char(';')).size(),
              2u);
}

TEST(TableFormatTest, RefusesMalformedFormats)
{
    // Refused: empty text, a row with no cells, an empty cell between two separators, a zero
    // width, a non-number, a negative width, and '#' where the cell separator is '|', which leaves
    // the width unreadable.
    for (const char *format : {"", ";", "<1200||>900;", "<0;", "<abc;", ">-5;", "<1200#>900;"}) {
        SCOPED_TRACE(format);
        try {
            parseTableFormat(QString::fromUtf8(format), QLatin1Char('|'), QLatin1Char(';'));
            ADD_FAILURE() << "accepted";
        } catch (const Failure &failure) {
            // A refusal is a thrown Failure with InvalidCall; a format that parses reaches
            // ADD_FAILURE instead.
            EXPECT_EQ(failure.code(), FailureCode::InvalidCall);
        }
    }
}

TEST(TableFormatTest, SplitsRowsAndCells)
{
    const auto split = [](const char *text) {
        return splitTableText(QString::fromUtf8(text), QLatin1Char('|'), QLatin1Char(';'));
    };
    // Empty text has no rows, while a lone row separator is one row holding one empty cell.
    EXPECT_TRUE(split("").empty());
    ASSERT_EQ(split(";").size(), 1u);
    EXPECT_EQ(split(";")[0], QStringList {QString()});
    const auto rows = split("a|b;c|d;");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (QStringList {QStringLiteral("c"), QStringLiteral("d")}));
    // Without a closing ';' the last row still counts: two rows.
    EXPECT_EQ(split("a|b;c|d").size(), 2u);
    EXPECT_EQ(split("a;;").size(), 2u); // only the last separator ends the text
}

// The way every report writes its table: the title row once as body, then
// each row continuing with the title row as header.
TEST_F(DocumentTest, TableOverThreePagesRepeatsTitleRowWithItsShade)
{
    // The titles written once as an ordinary body row with no header, so page 1 shows them at the
    // top margin without shade.
    doc.AddTableRows(Format, QString(), Titles, std::nullopt, std::nullopt, true);
    int stores = 0;
    // Adds stores until the table spans three pages and holds at least 100 rows; with Titles as
    // header and Yellow as the fourth argument each page after the first opens with a shaded title
    // row.
    while (doc.PagesTotal() < 3 || stores < 100)
        doc.AddTableRows(Format, Titles, storeLine(++stores), Yellow, std::nullopt, true);
    // The total row must not push the table onto a fourth page, as the ASSERT below requires.
    doc.AddTableRows(Format, Titles, QStringLiteral("合計|9|9|9|9;"), Yellow, std::nullopt, true);
    ASSERT_EQ(doc.PagesTotal(), 3);
    // Measured on a scratch document after the table, so doc is not disturbed.
    const int height = rowHeight();

    const DocumentPage &first = doc.page(0);
    ASSERT_EQ(findText(first, QStringLiteral("店別")).size(), 1u);
    EXPECT_EQ(findText(first, QStringLiteral("店別"))[0]->rect.top(), doc.TopMargin);
    // Page 1's titles are the body row, which has no shade; only repeated headers are shaded.
    EXPECT_TRUE(opsOfKind(first, DrawOp::Kind::Fill).empty()) << "no shade on page 1";

    for (int p = 1; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        const DocumentPage &page = doc.page(p);
        const auto titles = findText(page, QStringLiteral("店別"));
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(titles[0]->rect.top(), doc.TopMargin);
        const auto fills = opsOfKind(page, DrawOp::Kind::Fill);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0]->rect.top(), doc.TopMargin);
        // The shade covers the title row only: from the top margin down one row height.
        EXPECT_EQ(fills[0]->rect.height(), height);
        // 0xFFFF read as 0xBBGGRR gives this RGB.
        EXPECT_EQ(fills[0]->colour, qRgb(255, 255, 0));
        // The first row of the page comes right under the titles.
        const auto pageTexts = textOps(page);
        const auto firstStore = std::find_if(
            pageTexts.begin(), pageTexts.end(), [](const DrawOp *op) {
                // The first data text on a page is a store code or, on the last page, possibly the
                // total.
                return op->text.startsWith(QLatin1Char('S')) || op->text == QStringLiteral("合計");
            });
        ASSERT_NE(firstStore, pageTexts.end());
        // Data starts one row below the top margin, directly under the repeated titles.
        EXPECT_EQ((*firstStore)->rect.top(), doc.TopMargin + height);
    }

    // Every row once, in order, none of them split across or below the margin.
    QStringList seen;
    for (int p = 0; p < 3; ++p) {
        // A copy: page() builds a new page on each call, and the DrawOp pointers below point into
        // this copy.
        const DocumentPage page = doc.page(p);
        for (const DrawOp *op : textOps(page)) {
            // QRect::bottom() is top + height - 1, hence + 1 to compare the text's lower edge with
            // the page bottom.
            EXPECT_LE(op->rect.bottom() + 1, pageBottom()) << qPrintable(op->text);
            // Only store rows start with S; title and total texts are passed over.
            if (op->text.startsWith(QLatin1Char('S')))
                seen << op->text;
        }
    }
    ASSERT_EQ(seen.size(), stores);
    // section(..., 0, 0) keeps the text before the first '|', e.g. "S001" for store 1, so the rows
    // must appear in order with none repeated or missing.
    for (int i = 0; i < stores; ++i)
        EXPECT_EQ(seen[i], storeLine(i + 1).section(QLatin1Char('|'), 0, 0));
    // After the last call the cursor sits just below the total row on page 3.
    EXPECT_EQ(doc.CursorY, findText(doc.page(2), QStringLiteral("合計"))[0]->rect.bottom() + 1);
}

TEST_F(DocumentTest, ContinueFlagKeepsTheHeaderOfEarlierCalls)
{
    // Measured once, before the loop; BeginDocument inside the loop restarts doc on each pass.
    const int height = rowHeight();
    for (bool continuing : {true, false}) {
        SCOPED_TRACE(continuing);
        // Restarts doc, so the second pass also begins on a single empty page.
        doc.BeginDocument();
        // Only this first call names Titles as header; the fill-up rows and the overflowing row
        // pass an empty header.
        doc.AddTableRows(Format, Titles, storeLine(0), std::nullopt, std::nullopt, true);
        // Adds header-less rows while one more still fits, leaving the page full so the next row
        // must overrun.
        while (doc.CursorY + height <= pageBottom())
            doc.AddTableRows(Format, QString(), storeLine(1), std::nullopt, std::nullopt, true);
        ASSERT_EQ(doc.PagesTotal(), 1);
        // Overruns the page: the header of the first call heads page 2 only
        // when this call continues that table.
        doc.AddTableRows(Format, QString(), storeLine(2), std::nullopt, std::nullopt, continuing);
        ASSERT_EQ(doc.PagesTotal(), 2);
        const DocumentPage second = doc.page(1);
        EXPECT_EQ(findText(second, QStringLiteral("店別")).size(), continuing ? 1u : 0u);
        const auto row = findText(second, QStringLiteral("S002"));
        ASSERT_EQ(row.size(), 1u);
        // With continuing, S002 sits one row below the repeated header; without it, at the top
        // margin.
        EXPECT_EQ(row[0]->rect.top(), doc.TopMargin + (continuing ? height : 0));
    }
}

TEST_F(DocumentTest, BorderStyleRulesTheRowsOfItsCall)
{
    struct Case
    {
        int style;
        size_t horizontals;
        size_t verticals;
    };
    // Two rows of three columns.
    for (const Case &c : {Case {7, 3, 8}, Case {3, 2, 0}, Case {2, 1, 0}, Case {0, 0, 0}}) {
        SCOPED_TRACE(c.style);
        doc.BeginDocument();
        // The style in force at the call decides that call's rules.
        doc.TableBorderStyle = c.style;
        doc.AddTableRows(QStringLiteral("<1000|<1000|<1000;"), QString(),
                         QStringLiteral("a|b|c;d|e|f;"));
        // rules() gathers the lines of every Rules step on the page.
        const auto lines = rules(doc, doc.page(0));
        const auto horizontals = std::count_if(lines.begin(), lines.end(), isHorizontal);
        EXPECT_EQ(static_cast<size_t>(horizontals), c.horizontals);
        // Whatever is not horizontal counts as vertical.
        EXPECT_EQ(lines.size() - static_cast<size_t>(horizontals), c.verticals);
    }
}

TEST_F(DocumentTest, RulingAndShadingApplyPerCall)
{
    doc.TableBorderStyle = 7;
    // Style 7 and a row shade of 0x0000FF, the fifth argument, for the first row only.
    doc.AddTableRows(Format, QString(), storeLine(1), std::nullopt, 0x0000FF, true);
    const int firstBottom = doc.CursorY;
    // Style 0 and no shade for the second row; neither may change what the first call drew.
    doc.TableBorderStyle = 0;
    doc.AddTableRows(Format, QString(), storeLine(2), std::nullopt, std::nullopt, true);

    const DocumentPage &page = doc.page(0);
    const auto fills = opsOfKind(page, DrawOp::Kind::Fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->colour, qRgb(255, 0, 0)); // 0xBBGGRR
    // The fill ends where the first row ends, so the second row got no shade.
    EXPECT_EQ(fills[0]->rect.bottom() + 1, firstBottom);
    const auto lines = rules(doc, page);
    EXPECT_FALSE(lines.empty());
    // No rule reaches below the first row: the second call, with style 0, added none.
    for (const QLine &line : lines)
        EXPECT_LE(std::max(line.y1(), line.y2()), firstBottom);
}

TEST_F(DocumentTest, TextAlignmentPlacesTheTable)
{
    // 11900 twips of paper, 200 of margin on either side: 11500 of room.
    const std::pair<int, int> cases[]
        = {{0, 200}, {6, 200}, {1, 4450}, {7, 4450}, {2, 8700}, {8, 8700}};
    for (const auto &[alignment, left] : cases) {
        SCOPED_TRACE(alignment);
        doc.TextAlignment = alignment;
        doc.AddTableRows(QStringLiteral("<1000|>2000;"), QString(), QStringLiteral("a|b;"),
                         std::nullopt, Yellow);
        // The row shade marks the table's left edge; back() picks this pass's fill, since rows
        // pile up on the same page.
        EXPECT_EQ(opsOfKind(doc.page(0), DrawOp::Kind::Fill).back()->rect.left(), left);
    }
    // Wider than the room: centred on the paper whatever the alignment, or
    // from its left edge when wider than the paper.
    for (const auto &[format, left] : {std::pair {"<11600;", 150}, {"<12000;", 0}}) {
        // 11600 is wider than the 11500 of room but not the paper: (11900 - 11600) / 2 = 150.
        // 12000 is wider than the paper, so it starts at 0.
        SCOPED_TRACE(format);
        doc.TextAlignment = 6;
        doc.AddTableRows(QString::fromUtf8(format), QString(), QStringLiteral("a;"), std::nullopt,
                         Yellow);
        EXPECT_EQ(opsOfKind(doc.page(0), DrawOp::Kind::Fill).back()->rect.left(), left);
    }
}

TEST_F(DocumentTest, CellTextWiderThanItsColumn)
{
    // Three columns of 1, 1000 and 400 twips; each text is wider than its column.
    doc.AddTableRows(QStringLiteral("<1|<1000|<400;"), QString(),
                     QStringLiteral("hidden|12,345,678|這是一段很長很長的說明文字;"));
    const DocumentPage &page = doc.page(0);
    EXPECT_TRUE(findText(page, QStringLiteral("hidden")).empty())
        << "a 1-twip column shows nothing";

    const auto amount = findText(page, QStringLiteral("12,345,678"));
    ASSERT_EQ(amount.size(), 1u);
    // The left margin of 200, the 1-twip first column, then 60 more twips before the second cell's
    // text starts.
    EXPECT_EQ(amount[0]->rect.left(), 200 + 1 + 60);
    // fonts() is indexed by the step's font number and records the size the text was shrunk to.
    const double points = doc.fonts()[amount[0]->font].points;
    // Shrunk below 10 points but not below 7, the smallest size the note below ends at.
    EXPECT_LT(points, 10);
    EXPECT_GE(points, 7);
    const QFontMetricsF metrics(doc.drawingFont(amount[0]->font));
    // Allows 0.5 for rounding between the fractional advance and the integer rectangle width.
    EXPECT_LE(metrics.horizontalAdvance(amount[0]->text), amount[0]->rect.width() + 0.5)
        << "shrunk until it fits";
    EXPECT_FALSE(amount[0]->clip);

    const auto note = findText(page, QStringLiteral("這是一段很長很長的說明文字"));
    ASSERT_EQ(note.size(), 1u);
    EXPECT_TRUE(note[0]->clip) << "cut at the cell's edges when even the smallest size is too wide";
    // Shrinking stops at 7 points and the text is clipped instead.
    EXPECT_EQ(doc.fonts()[note[0]->font].points, 7);
}

TEST_F(DocumentTest, ParagraphThatDoesNotFitStartsANewPage)
{
    // One line at the top margin; how far the cursor moves gives the line height.
    doc.WriteParagraph(QStringLiteral("統計日期：2024/01/01 - 2024/01/31"));
    const int lineHeight = doc.CursorY - doc.TopMargin;
    ASSERT_GT(lineHeight, 0);
    EXPECT_EQ(doc.PagesTotal(), 1);

    // Two lines of room for three lines: all three go to the next page.
    doc.CursorY = pageBottom() - 2 * lineHeight;
    // Room for two lines only, so the three-line paragraph must move as a whole.
    doc.WriteParagraph(QStringLiteral("一\n二\n三"));
    ASSERT_EQ(doc.PagesTotal(), 2);
    EXPECT_TRUE(findText(doc.page(0), QStringLiteral("一")).empty());
    const DocumentPage second = doc.page(1);
    const auto first = findText(second, QStringLiteral("一"));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->rect.top(), doc.TopMargin);
    // All three lines were written on page 2, starting at the top margin.
    EXPECT_EQ(doc.CursorY, doc.TopMargin + 3 * lineHeight);

    // Exactly enough room: it stays.
    doc.CursorY = pageBottom() - lineHeight;
    // A line ending exactly on the page bottom still fits, so no third page is started.
    doc.WriteParagraph(QStringLiteral("四"));
    EXPECT_EQ(doc.PagesTotal(), 2);
}

TEST_F(DocumentTest, ParagraphsWrapBetweenTheMargins)
{
    // Wide margins force wrapping; the room is the page width less both margins.
    doc.LeftMargin = 3000;
    doc.RightMargin = 3000;
    const int room = doc.PageWidthTwips() - 6000;
    const QString latin = QStringLiteral("Revenue of every store between the begin and end date, "
                                         "with checks, net sales, customers and the average sale.");
    const QString cjk
        = QStringLiteral("本報表列出所選分店在統計期間內的結帳金額、營業淨額、客數與客單價，"
                         "並於最後一列列出合計。");
    for (const QString &text : {latin, cjk}) {
        doc.BeginDocument();
        doc.WriteParagraph(text);
        const DocumentPage page = doc.page(0);
        const auto lines = textOps(page);
        ASSERT_GT(lines.size(), 1u);
        QStringList pieces;
        for (const DrawOp *line : lines) {
            // Each line, measured in its own font, fits within the room.
            EXPECT_LE(QFontMetricsF(doc.drawingFont(line->font)).horizontalAdvance(line->text),
                      room);
            // Every line starts at the left margin.
            EXPECT_EQ(line->rect.left(), 3000);
            pieces << line->text;
        }
        if (text == latin) // broken at spaces only: no word is cut
            EXPECT_EQ(pieces.join(QLatin1Char(' ')), text);
        else // between any two characters
            EXPECT_EQ(pieces.join(QString()), text);
    }
}

// A heading with a long list of store codes wraps between the codes, never
// inside the label or inside a code.
TEST_F(DocumentTest, ListsWrapAfterTheirCommas)
{
    // A larger font makes the 120 codes wrap over several lines.
    doc.FontPoints = 12;
    // Codes such as S01 and 001; arg pads to two digits, so 100 and above get three ("S100",
    // "0100"). The digit-only pattern checks that a list of numbers also wraps after its commas.
    for (const QString &pattern : {QStringLiteral("S%1"), QStringLiteral("0%1")}) {
        QStringList codes;
        for (int i = 1; i <= 120; ++i)
            codes << pattern.arg(i, 2, 10, QLatin1Char('0'));
        const QString heading = QStringLiteral("分店名稱:") + codes.join(QLatin1Char(','));
        doc.BeginDocument();
        doc.WriteParagraph(heading);
        const QStringList lines = texts(doc.page(0));
        ASSERT_GT(lines.size(), 1) << pattern.toStdString();
        // The label and at least the first code with its comma stay together on the first line.
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("分店名稱:") + codes[0] + u','))
            << lines[0].toStdString();
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            EXPECT_TRUE(lines[i].endsWith(u',')) << lines[i].toStdString();
        // Joined with nothing, the lines give back the heading: no character is lost and no space
        // added at the breaks.
        EXPECT_EQ(lines.join(QString()), heading);
    }
}

TEST_F(DocumentTest, LandscapeAndNewPages)
{
    // 1 turns pages landscape; the BeginDocument below opens the first page that way.
    doc.PageOrientation = 1;
    doc.BeginDocument();
    // A landscape page is as high as the portrait paper is wide, and its size swaps width and
    // height.
    EXPECT_EQ(doc.PageHeightTwips(), PreviewDocument::PaperWidth);
    EXPECT_EQ(doc.page(0).size, QSize(PreviewDocument::PaperHeight, PreviewDocument::PaperWidth));
    doc.CursorY = 5000;
    // A new page puts the cursor back at the top margin, wherever it was.
    doc.StartNewPage();
    EXPECT_EQ(doc.PagesTotal(), 2);
    EXPECT_EQ(doc.CursorY, doc.TopMargin);
    EXPECT_TRUE(doc.page(1).landscape);
}

TEST_F(DocumentTest, OperationsThatCannotBeDoneFailAndChangeNothing)
{
    // Runs operation and expects a Failure with code; returning normally fails the test.
    const auto expectFailure = [](long code, const auto &operation) {
        try {
            operation();
            ADD_FAILURE() << "no failure";
        } catch (const Failure &failure) {
            EXPECT_EQ(failure.code(), code) << qPrintable(failure.description());
        }
    };
    // One good row sets a baseline of draw steps and cursor that the refused calls below must
    // leave as they are.
    doc.AddTableRows(Format, QString(), storeLine(1));
    const size_t ops = doc.page(0).ops.size();
    const int cursor = doc.CursorY;

    expectFailure(FailureCode::InvalidCall,
                  [&] { doc.AddTableRows(QStringLiteral("<abc;"), QString(), storeLine(2)); });
    // An empty format, with no table in progress to take one from, is refused.
    expectFailure(FailureCode::InvalidCall,
                  [&] { doc.AddTableRows(QString(), QString(), storeLine(2)); });
    // The same character as cell and row separator is refused.
    doc.TableSeparators = QStringLiteral("||");
    expectFailure(FailureCode::InvalidCall,
                  [&] { doc.AddTableRows(Format, QString(), storeLine(2)); });
    doc.TableSeparators = QStringLiteral("|;");
    // Border style 5 is refused.
    doc.TableBorderStyle = 5;
    expectFailure(FailureCode::InvalidCall,
                  [&] { doc.AddTableRows(Format, QString(), storeLine(2)); });
    doc.TableBorderStyle = 7;
    // A font size of 0 is refused at the next write.
    doc.FontPoints = 0;
    expectFailure(FailureCode::InvalidCall, [&] { doc.WriteParagraph(QStringLiteral("x")); });
    doc.FontPoints = 10;
    // The document has one page, so page 2 is out of range; pages count from 1.
    expectFailure(FailureCode::SubscriptOutOfRange, [&] { doc.OverlayPage(2); });
    // None of the refused calls added a step or moved the cursor.
    EXPECT_EQ(doc.page(0).ops.size(), ops);
    EXPECT_EQ(doc.CursorY, cursor);

    // Page 1 may be overlaid before FinishDocument, but table rows are refused while the overlay
    // is open.
    doc.OverlayPage(1);
    expectFailure(FailureCode::InvalidCall,
                  [&] { doc.AddTableRows(Format, QString(), storeLine(2)); });
    doc.OverlayDone();
    doc.FinishDocument();
    // After FinishDocument nothing more can be written into the flow.
    expectFailure(FailureCode::InvalidCall, [&] { doc.WriteParagraph(QStringLiteral("x")); });

    // Never opened with BeginDocument: writing is refused and there are no pages.
    PreviewDocument unopened;
    expectFailure(FailureCode::InvalidCall, [&] { unopened.WriteParagraph(QStringLiteral("x")); });
    EXPECT_EQ(unopened.PagesTotal(), 0);
}

TEST_F(DocumentTest, OverlayDrawsOnAFinishedPage)
{
    // Two pages; once finished, page 1 is reopened to draw over it.
    doc.StartNewPage();
    doc.FinishDocument();
    doc.OverlayPage(1);
    // Overlay text goes where CursorY says, 400 twips, not after the page's earlier content.
    doc.CursorY = 400;
    doc.TextAlignment = 1;
    // Alignment 1 centres the text, recorded as Qt::AlignHCenter in the step's flags.
    doc.WriteText(QStringLiteral("客戶"));
    doc.PictureLeft = 800;
    doc.PictureTop = 500;
    doc.PictureRight = 1760;
    doc.PictureBottom = 1100;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The picture rectangle is given by its edges: 1760 - 800 = 960 wide and 1100 - 500 = 600
    // high.
    doc.PlacePicture(picture);
    doc.OverlayDone();

    const DocumentPage first = doc.page(0);
    const auto written = findText(first, QStringLiteral("客戶"));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]->rect.top(), 400);
    EXPECT_TRUE(written[0]->flags & Qt::AlignHCenter);
    const auto pictures = opsOfKind(first, DrawOp::Kind::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->rect, QRect(800, 500, 960, 600));
    // Page 2 stays empty; only page 1 was overlaid.
    EXPECT_TRUE(doc.page(1).ops.empty());
}

// A document switched off from laying out (an export-only batch run) keeps
// nothing, but every operation refuses what the laid-out document refuses,
// with the same failure, so that a run that fails fails the same way.
TEST(UnlaidDocumentTest, RefusesWhatTheLaidOutDocumentRefusesAndKeepsNothing)
{
    using Step = std::function<void(PreviewDocument &)>;
    // 18000 twips wide, more than the 11900 of paper.
    const QString wide = QStringLiteral("<9000|>9000;");
    // The steps run in this order on one document; several set properties that later steps rely
    // on, and the "back" steps restore them, so moving a step changes the outcomes after it.
    const std::vector<std::pair<const char *, Step>> steps = {
        {"heading", [](PreviewDocument &d) { d.WriteParagraph(QStringLiteral("統計日期:一月")); }},
        {"new table", [](PreviewDocument &d) { d.AddTableRows(Format, QString(), Titles); }},
        {"rows",
         [](PreviewDocument &d) {
             for (int i = 0; i < 200; ++i)
                 d.AddTableRows(Format, Titles, storeLine(i), Yellow, std::nullopt, true);
         }},
        {"malformed format",
         [](PreviewDocument &d) {
             d.AddTableRows(QStringLiteral("<12a0;"), QString(), storeLine(1));
         }},
        {"continued without format",
         [](PreviewDocument &d) {
             d.AddTableRows(QString(), Titles, storeLine(1), std::nullopt, std::nullopt, true);
         }},
        {"paragraph ends the table", [](PreviewDocument &d) { d.WriteParagraph(QString()); }},
        {"no table to continue",
         [](PreviewDocument &d) {
             d.AddTableRows(QString(), Titles, storeLine(2), std::nullopt, std::nullopt, true);
         }},
        {"same format, other separators",
         [](PreviewDocument &d) {
             d.AddTableRows(Format, QString(), storeLine(3));
             d.TableSeparators = QStringLiteral("#;");
             d.AddTableRows(Format, QString(), storeLine(4), std::nullopt, std::nullopt, true);
         }},
        {"new table, other separators",
         [&](PreviewDocument &d) { d.AddTableRows(Format, QString(), storeLine(5)); }},
        {"separators back", [](PreviewDocument &d) { d.TableSeparators = QStringLiteral("|;"); }},
        {"table wider than the page",
         [&](PreviewDocument &d) { d.AddTableRows(wide, QString(), QStringLiteral("a|b;")); }},
        {"border style",
         [](PreviewDocument &d) {
             d.TableBorderStyle = 4;
             d.AddTableRows(Format, QString(), storeLine(6));
         }},
        {"border style back", [](PreviewDocument &d) { d.TableBorderStyle = 7; }},
        {"no font size",
         [](PreviewDocument &d) {
             d.FontPoints = -1;
             d.WriteText(QStringLiteral("x"));
         }},
        {"size back", [](PreviewDocument &d) { d.FontPoints = 10; }},
        {"margins",
         [](PreviewDocument &d) {
             // Margins of 6000 on each side add up to more than the paper's 11900 twips.
             d.LeftMargin = 6000;
             d.RightMargin = 6000;
             d.AddTableRows(Format, QString(), storeLine(7));
         }},
        {"margins back", [](PreviewDocument &d) { d.LeftMargin = d.RightMargin = 200; }},
        // Margins that fit a portrait page and not a landscape one: the
        // orientation counts from the next page on.
        {"landscape later",
         [](PreviewDocument &d) {
             d.PageOrientation = 1;
             d.TopMargin = 6000;
             d.BottomMargin = 6000;
             d.AddTableRows(Format, QString(), storeLine(8));
         }},
        {"on a landscape page",
         [](PreviewDocument &d) {
             d.StartNewPage();
             d.AddTableRows(Format, QString(), storeLine(9));
         }},
        {"portrait again",
         [](PreviewDocument &d) {
             d.PageOrientation = 0;
             d.TopMargin = 1200;
             d.BottomMargin = 1000;
         }},
        {"new page", [](PreviewDocument &d) { d.StartNewPage(); }},
        {"empty picture rectangle",
         [](PreviewDocument &d) {
             QImage picture(2, 2, QImage::Format_RGB32);
             picture.fill(Qt::red);
             // Left equals right, so the rectangle has no width.
             d.PictureLeft = d.PictureRight = 100;
             d.PlacePicture(picture);
         }},
        {"no picture",
         [](PreviewDocument &d) {
             d.PictureRight = 400;
             d.PictureBottom = 400;
             // A null image, with a rectangle that now has width and height.
             d.PlacePicture(QImage());
         }},
        {"finish", [](PreviewDocument &d) { d.FinishDocument(); }},
        {"stamp page 1",
         [](PreviewDocument &d) {
             d.OverlayPage(1);
             d.WriteText(QStringLiteral("頁次:1/1"));
             d.OverlayDone();
         }},
        {"no page 0", [](PreviewDocument &d) { d.OverlayPage(0); }},
        {"written after the finish",
         [](PreviewDocument &d) { d.AddTableRows(Format, QString(), storeLine(8)); }},
    };

    // Gives either document the same margins and separators, opens it, and records each step as a
    // line: "done", or the Failure's code and description.
    const auto outcomes = [&](PreviewDocument &d) {
        QStringList said;
        d.TopMargin = 1200;
        d.BottomMargin = 1000;
        d.LeftMargin = d.RightMargin = 200;
        d.TableSeparators = QStringLiteral("|;");
        d.BeginDocument();
        for (const auto &[name, step] : steps) {
            try {
                step(d);
                said << QStringLiteral("%1: done").arg(QLatin1String(name));
            } catch (const Failure &failure) {
                said << QStringLiteral("%1: %2 %3")
                            .arg(QLatin1String(name))
                            .arg(failure.code())
                            .arg(failure.description());
            }
        }
        return said;
    };
    PreviewDocument laidOut;
    PreviewDocument unlaid;
    // Layout is turned off before BeginDocument; at the end this document must hold no pages,
    // fonts, pictures or rule sets.
    unlaid.setLaysOutPages(false);
    // Only the page count a refused page number is told with differs.
    static const QRegularExpression pageCount(QStringLiteral("of a document of \\d+ pages"));
    // Joined line by line; the regular expression removes the page count, the one part the two
    // documents tell differently.
    const QString expected = outcomes(laidOut).join(u'\n').replace(pageCount, QString());
    const QString got = outcomes(unlaid).join(u'\n').replace(pageCount, QString());
    EXPECT_EQ(got.toStdString(), expected.toStdString());
    // Most steps are refusals, and the laid-out document made them.
    EXPECT_GE(expected.count(QStringLiteral(": 5 ")), 10);
    EXPECT_GT(laidOut.PagesTotal(), 1);

    EXPECT_EQ(unlaid.PagesTotal(), 0);
    EXPECT_TRUE(unlaid.fonts().empty());
    EXPECT_TRUE(unlaid.pictures().empty());
    EXPECT_TRUE(unlaid.ruleSets().empty());
}

// A long invoice list costs the document a few dozen bytes a line besides
// its characters: no step or string object per cell is kept.
TEST_F(DocumentTest, TableLinesAreKeptCompactly)
{
    // Twelve columns, the sixth only one twip wide.
    const QString format
        = QStringLiteral("^1100|^1700|>950|>780|>950|>1|>900|>950|>1700|>950|^600|^1000;");
    const QString titles = QStringLiteral("發票號碼|日期|銷售額|稅額|總計|房號|統一編號|結帳別|"
                                          "信用卡號|經手人|狀態|分店別;");
    doc.LeftMargin = 0;
    doc.RightMargin = 0;
    doc.FontFace = QStringLiteral("細明體");
    // The title row once as body; every later line continues the table with it as header.
    doc.AddTableRows(format, QString(), titles, std::nullopt, std::nullopt, true);
    constexpr int Lines = 20000;
    // Lines vary: every 20th has a tax number, every 4th a different settlement text and a card
    // number, the others an empty cell, and the last cell changes every 500 lines.
    for (int i = 0; i < Lines; ++i)
        doc.AddTableRows(format, titles,
                         QStringLiteral("BA%1|2024/03/%2 08:%3|%4|%5|%6||%7|%8|%9|A001|N|S%10;")
                             .arg(10000000 + i)
                             .arg(1 + i % 31, 2, 10, QLatin1Char('0'))
                             .arg(i % 60, 2, 10, QLatin1Char('0'))
                             .arg(35 + i % 2400)
                             .arg(2 + i % 120)
                             .arg(37 + i % 2520)
                             .arg(i % 20 == 0 ? QStringLiteral("12345678") : QString())
                             .arg(i % 4 == 0 ? QStringLiteral("信用卡") : QStringLiteral("現金"))
                             .arg(i % 4 == 0 ? QStringLiteral("4123456789012345") : QString())
                             .arg(1 + i / 500),
                         std::nullopt, std::nullopt, true);
    doc.FinishDocument();

    const PreviewDocument::TableMemory memory = doc.tableMemory();
    // Every line once, the title row on each page besides.
    EXPECT_EQ(memory.rows, Lines + doc.PagesTotal());
    // Records the figure in the test output, whatever the check below finds.
    RecordProperty("bytesPerLine", int(memory.bytes / memory.rows));
    // Integer division: the average bytes kept per row must not pass 200.
    EXPECT_LE(memory.bytes / memory.rows, 200) << memory.bytes << " bytes";
    // What is kept still draws every line.
    const DocumentPage last = doc.page(doc.PagesTotal() - 1);
    // The last line, 10000000 + 19999, is still drawn on the last page.
    EXPECT_FALSE(findText(last, QStringLiteral("BA%1").arg(10000000 + Lines - 1)).empty());
}

// The rows keep their texts compactly, one byte a character where they can:
// every text draws exactly as given, a row longer than a block of the
// store among them.
TEST_F(DocumentTest, CellTextsDrawExactlyAsGiven)
{
    // Non-ASCII Latin-1, a surrogate pair beside a Latin-1 letter, 40000 copies of one CJK
    // character, a single letter and 300 digits.
    const QStringList cells
        = {QStringLiteral("café"), QStringLiteral("😀a\u00FF"), QString(40000, QChar(0x5B57)),
           QStringLiteral("x"), QString(300, QLatin1Char('9'))};
    // The second row is "x", an empty cell and the digits.
    doc.AddTableRows(QStringLiteral("<2000|<2000|<2000;"), QString(),
                     cells[0] + u'|' + cells[1] + u'|' + cells[2] + u';' + cells[3]
                         + QStringLiteral("||") + cells[4] + u';');
    const QStringList drawn = texts(doc.page(0));
    // The empty cell draws no text step, so the drawn texts are exactly the five given cells in
    // order.
    EXPECT_EQ(drawn, cells);
}
