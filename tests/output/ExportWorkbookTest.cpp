/*
 * Tests the workbook export end to end: a Grid is saved through saveXlsClicked, Save2XLS or
 * Save2SampleXLS, and the file is read back with readSheet. The fixture moves the program folder
 * and the error file into a temporary directory, where templatePath puts the Report.xlsx template.
 * It restores both, along with the current folder, when the test ends. Each test must leave the
 * recording UI with no message boxes or dialogs. The cases cover a new workbook, a copy of a
 * template, a template with prefixed names, texts that need escaping, and large exports split into
 * slices.
 */
#include "ExportTestSupport.h"
#include "TestSupport.h"

#include "output/ExportFiles.h"
#include "shell/GlobalSettings.h"
#include "shell/Grid.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rzt::output {
namespace {

using test::readAll;
using test::readSheet;
using test::SheetContent;

QStringList cells(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// The report grid of a small export: title, column titles, data rows with
// the texts that a workbook must keep as they are.
std::unique_ptr<Grid> reportGrid()
{
    // Rows are given as texts separated by '|'. The expectations trim blanks (" 123 " becomes
    // "123" and "  " becomes empty). Texts that look like a formula, a sign or markup must arrive
    // as plain text.
    auto grid = std::make_unique<Grid>(0, 3, 0);
    grid->appendRow(QStringLiteral("區間營收彙總表"));
    grid->appendRow(QStringLiteral("店別|結帳金額|"));
    grid->appendRow(QStringLiteral(" 123 |O'Neil|=SUM(A1:A2)"));
    grid->appendRow(QStringLiteral("  |<b>&amp;|+1"));
    return grid;
}

class ExportWorkbookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedFolder = globals().program.folder;
        savedErrFile = globals().gErrFile;
        // The program folder is created empty, so no template exists unless a test writes one
        // there.
        globals().program.folder = dir.filePath(QStringLiteral("program"));
        globals().gErrFile = dir.filePath(QStringLiteral("rzt0301.ERR"));
        ASSERT_TRUE(QDir().mkpath(globals().program.folder));
        previousCurrent = QDir::currentPath();
    }
    void TearDown() override
    {
        globals().program.folder = savedFolder;
        globals().gErrFile = savedErrFile;
        QDir::setCurrent(previousCurrent);
        // gtest evaluates the streamed message only when the check fails, so front() runs only
        // when boxes is not empty.
        EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text.toStdString();
        EXPECT_TRUE(ui.dialogs.empty());
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    QString templatePath() const
    {
        return globals().program.folder + QStringLiteral("/Report.xlsx");
    }

    QTemporaryDir dir;
    test::ScopedRecordingUi ui;
    QString savedFolder;
    QString savedErrFile;
    QString previousCurrent;
};

TEST_F(ExportWorkbookTest, NewWorkbookHasColumnNamesAboveTrimmedTextCells)
{
    const auto grid = reportGrid();
    // The target starts as a file that is not a workbook and has set permissions. Both exports in
    // the loop must replace it and keep those permissions, and the second export overwrites the
    // first one's output.
    test::writeAll(path(QStringLiteral("list.xlsx")), "previous workbook");
    // A replaced file keeps its permissions.
    const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
        | QFile::WriteUser | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("list.xlsx")), permissions));
    for (ExportWindow window : {ExportWindow::Print, ExportWindow::VSPBlank}) {
        ASSERT_TRUE(saveXlsClicked(window, *grid, path(QStringLiteral("list.xlsx"))));

        const SheetContent sheet = readSheet(path(QStringLiteral("list.xlsx")), kReportSheetName);
        EXPECT_EQ(sheet.sheetNames, QStringList({QStringLiteral("REPORT")}));
        // Five rows: the column-name row F0..F2, then the four grid rows shifted down by one.
        ASSERT_EQ(sheet.rows.size(), 5u);
        EXPECT_EQ(sheet.rows.at(1), cells({"F0", "F1", "F2"}));
        EXPECT_EQ(sheet.rows.at(2), cells({"區間營收彙總表"}));
        EXPECT_EQ(sheet.rows.at(3), cells({"店別", "結帳金額"}));
        EXPECT_EQ(sheet.rows.at(4), cells({"123", "O'Neil", "=SUM(A1:A2)"}));
        EXPECT_EQ(sheet.rows.at(5), cells({"", "<b>&amp;", "+1"}));
        EXPECT_TRUE(sheet.onlyTextCells);
        EXPECT_EQ(QFile::permissions(path(QStringLiteral("list.xlsx"))), permissions);
    }
    // The button sets the current folder back to the program's folder.
    EXPECT_EQ(QDir::current(), QDir(globals().program.folder));
}

TEST_F(ExportWorkbookTest, TemplateCopyGetsTheRowsBelowItsOwnAndKeepsItsFormatting)
{
    // In the program folder the template is picked up by saveXlsClicked. Its bytes are kept to
    // show that the export works on a copy.
    test::writeReportTemplate(templatePath());
    const QByteArray templateBytes = readAll(templatePath());
    const SheetContent before = readSheet(templatePath(), kReportSheetName);
    const auto grid = reportGrid();

    ASSERT_TRUE(saveXlsClicked(ExportWindow::Print, *grid, path(QStringLiteral("list.xlsx"))));

    EXPECT_EQ(readAll(templatePath()), templateBytes);
    const SheetContent sheet = readSheet(path(QStringLiteral("list.xlsx")), kReportSheetName);
    EXPECT_EQ(sheet.sheetNames, QStringList({QStringLiteral("Cover"), QStringLiteral("REPORT")}));
    EXPECT_EQ(readSheet(path(QStringLiteral("list.xlsx")), QStringLiteral("Cover")).rows.at(1),
              cells({"封面"}));
    // The template's two rows, then the grid without an F-row.
    EXPECT_EQ(sheet.rows.at(1).value(0), QStringLiteral("營收報表"));
    EXPECT_EQ(sheet.rows.at(2), cells({"店別", "金額"}));
    EXPECT_EQ(sheet.rows.at(3), cells({"區間營收彙總表"}));
    EXPECT_EQ(sheet.rows.at(4), cells({"店別", "結帳金額"}));
    EXPECT_EQ(sheet.rows.at(5), cells({"123", "O'Neil", "=SUM(A1:A2)"}));
    EXPECT_EQ(sheet.rows.at(6), cells({"", "<b>&amp;", "+1"}));
    // Six rows, two from the template and four from the grid, with the widest grid row reaching
    // column C, give A1:C6.
    EXPECT_EQ(sheet.rows.size(), 6u);
    EXPECT_TRUE(sheet.onlyTextCells);
    EXPECT_EQ(sheet.dimension, QStringLiteral("A1:C6"));

    // Row 5 was empty but high: it keeps its height under the new cells.
    EXPECT_EQ(sheet.rowHeights.at(5), QStringLiteral("30"));
    // The title's merge and styles stay; column B's style reaches new cells.
    EXPECT_TRUE(sheet.xml.contains(QStringLiteral("<mergeCell ref=\"A1:C1\"/>")));
    EXPECT_EQ(sheet.cellStyles.at(QStringLiteral("A1")),
              before.cellStyles.at(QStringLiteral("A1")));
    // This is the style index that the template gives column B through <col>. The new cell B4 must
    // carry it, while A4, under an unstyled column, must carry none.
    const QRegularExpressionMatch columnB
        = QRegularExpression(QStringLiteral("<col min=\"2\" max=\"2\"[^>]* style=\"(\\d+)\""))
              .match(sheet.xml);
    ASSERT_TRUE(columnB.hasMatch());
    EXPECT_EQ(sheet.cellStyles.at(QStringLiteral("B4")), columnB.captured(1));
    EXPECT_EQ(sheet.cellStyles.count(QStringLiteral("A4")), 0u);
}

TEST_F(ExportWorkbookTest, TemplateSheetWithPrefixedNamesAndImplicitNumbers)
{
    // Rows and cells may leave out their numbers, and the names may carry a
    // prefix; a formatted empty cell makes its row a used one.
    test::writeReportTemplate(templatePath());
    // The second sheet the template writes is the sheet2.xml part. Its replacement leaves r off
    // rows 1 and 2 and off their cells. Row 2 holds only empty cells, one of them styled, which
    // still makes it a used row, so the grid starts at row 3.
    test::replaceZipEntry(
        templatePath(), QStringLiteral("xl/worksheets/sheet2.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<x:dimension ref=\"A1:B2\"/><x:sheetData>"
        "<x:row><x:c t=\"inlineStr\"><x:is><x:t>甲</x:t></x:is></x:c></x:row>"
        "<x:row><x:c/><x:c s=\"1\"/></x:row>"
        "<x:row r=\"4\" ht=\"30\" customHeight=\"1\"/>"
        "<x:row r=\"9\" ht=\"12\" customHeight=\"1\"/>"
        "</x:sheetData></x:worksheet>");
    const auto grid = reportGrid();

    ASSERT_TRUE(Save2SampleXLS(ExportWindow::VSPBlank, *grid, path(QStringLiteral("list.xlsx")),
                               templatePath()));

    const SheetContent sheet = readSheet(path(QStringLiteral("list.xlsx")), kReportSheetName);
    EXPECT_EQ(sheet.rows.at(1), cells({"甲"}));
    EXPECT_EQ(sheet.rows.at(3), cells({"區間營收彙總表"}));
    EXPECT_EQ(sheet.rows.at(6), cells({"", "<b>&amp;", "+1"}));
    // Row 4 was empty, so the column titles fill it and it keeps its height of 30. Row 9 lies past
    // the data and keeps 12 without widening the dimension.
    EXPECT_EQ(sheet.rowHeights.at(4), QStringLiteral("30"));
    EXPECT_EQ(sheet.rows.at(4), cells({"店別", "結帳金額"}));
    EXPECT_EQ(sheet.rowHeights.at(9), QStringLiteral("12"));
    EXPECT_EQ(sheet.dimension, QStringLiteral("A1:C6"));
    EXPECT_TRUE(sheet.xml.contains(QStringLiteral("<x:c r=\"A3\" t=\"inlineStr\">")));
}

TEST_F(ExportWorkbookTest, TextsSurviveBothWritersUnchanged)
{
    // Characters XML cannot carry, text that looks like an escape, blanks
    // that are not spaces, a line break.
    const QStringList texts
        = {QStringLiteral("a\x01z"), QStringLiteral("_x0041_"), QStringLiteral("\tindented"),
           QStringLiteral("two\nlines"), QStringLiteral("cr\rlf")};
    // readSheet undoes _xHHHH_ escapes, so "_x0041_" comes back unchanged only if the writers
    // escape it. \x01 has to travel as an escape because XML 1.0 cannot hold it raw.
    Grid grid(1, static_cast<int>(texts.size()), 0);
    for (int column = 0; column < texts.size(); ++column)
        grid.setText(0, column, texts[column]);

    ASSERT_TRUE(Save2XLS(ExportWindow::Print, grid, path(QStringLiteral("new.xlsx"))));
    test::writeReportTemplate(templatePath());
    ASSERT_TRUE(Save2SampleXLS(ExportWindow::Print, grid, path(QStringLiteral("copy.xlsx")),
                               templatePath()));

    // In the new workbook the texts sit in row 2, under the column names. In the copy they sit in
    // row 3, under the template's two rows.
    EXPECT_EQ(readSheet(path(QStringLiteral("new.xlsx")), kReportSheetName).rows.at(2), texts);
    EXPECT_EQ(readSheet(path(QStringLiteral("copy.xlsx")), kReportSheetName).rows.at(3), texts);
}

TEST_F(ExportWorkbookTest, SecondPreviewSplitsLargeExportsIntoSlices)
{
    // Slices hold 50000 data rows each: 120000 rows give 50000, 50000 and 20000.
    const struct
    {
        int rows;
        std::vector<int> sliceRows; // empty: one workbook under the chosen name
    } cases[] = {
        {50000, {}},
        // A whole multiple: the last slice holds only the column names.
        {100000, {50000, 50000, 0}},
        {120000, {50000, 50000, 20000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        QTemporaryDir out;
        Grid grid(c.rows, 2, 0);
        for (int row = 0; row < c.rows; ++row) {
            grid.setText(row, 0, QString::number(row));
            grid.setText(row, 1, QStringLiteral("店"));
        }
        test::writeReportTemplate(templatePath());

        ASSERT_TRUE(saveXlsClicked(ExportWindow::VSPBlank, grid,
                                   out.filePath(QStringLiteral("list.xlsx"))));

        QStringList expectedFiles;
        if (c.sliceRows.empty()) {
            // Up to the limit the template is used as usual.
            expectedFiles << QStringLiteral("list.xlsx");
            const SheetContent sheet = readSheet(out.filePath(expectedFiles[0]), kReportSheetName);
            EXPECT_EQ(sheet.rows.at(3), cells({"0", "店"}));
            // With the template's two rows above it, grid row c.rows - 1 lands on sheet row c.rows
            // + 2, so 49999 is on row 50002.
            EXPECT_EQ(sheet.rows.at(c.rows + 2).value(0), QString::number(c.rows - 1));
        }
        int first = 0;
        for (size_t k = 0; k < c.sliceRows.size(); ++k) {
            expectedFiles << QStringLiteral("list_%1.xlsx").arg(k);
            const SheetContent sheet
                = readSheet(out.filePath(expectedFiles.back()), kReportSheetName);
            EXPECT_EQ(sheet.sheetNames, QStringList({QStringLiteral("REPORT")}));
            // A slice holds its data rows plus the row of column names, and only one sheet, so the
            // template's Cover sheet is not used.
            ASSERT_EQ(sheet.rows.size(), static_cast<size_t>(c.sliceRows[k]) + 1);
            EXPECT_EQ(sheet.rows.at(1), cells({"F0", "F1"}));
            if (c.sliceRows[k] == 0)
                continue;
            // first counts the grid rows of earlier slices: in the 120000 case, slice 2 starts at
            // 100000 and its row 20001 holds 119999.
            EXPECT_EQ(sheet.rows.at(2).value(0), QString::number(first));
            EXPECT_EQ(sheet.rows.at(c.sliceRows[k] + 1).value(0),
                      QString::number(first + c.sliceRows[k] - 1));
            first += c.sliceRows[k];
        }
        // The folder must hold exactly the expected files, hidden ones included, so no list.xlsx
        // appears next to the slices.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), expectedFiles);
    }
}

} // namespace
} // namespace rzt::output
