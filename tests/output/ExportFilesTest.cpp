/*
 * Tests the export buttons: proposed save names and filters, CSV in two encodings, single and
 * split workbooks, and how each failure is told and leaves earlier files alone. Each fixture test
 * points the settings file, error log and program folder into its own temporary folder and records
 * the user interface through ScopedRecordingUi. TearDown restores the globals and the current
 * folder. Grids come from makeGrid, one row per string, and results are read back as bytes, folder
 * listings, recorded boxes and dialogs, and workbook sheets.
 */
#include "ExportTestSupport.h"
#include "TestSupport.h"

#include "output/CsvExport.h"
#include "output/ExportFiles.h"
#include "output/PageRenderer.h"
#include "output/PreviewDocument.h"
#include "shell/Failure.h"
#include "shell/GlobalSettings.h"
#include "shell/Grid.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include <sys/stat.h>

namespace rzt::output {
namespace {

using test::readAll;
using test::writeAll;

// Starts with no rows and appends one per string; the CSV test shows '|' between cells and a short
// row padded with empty cells.
std::unique_ptr<Grid> makeGrid(int columns, std::initializer_list<const char *> lines)
{
    auto grid = std::make_unique<Grid>(0, columns, 0);
    for (const char *line : lines)
        grid->appendRow(QString::fromUtf8(line));
    return grid;
}

// A program folder, settings file and error log of their own, and a
// recording user interface, for every test.
class ExportFilesTest : public ::testing::Test
{
protected:
    // Points the settings file, error log and program folder into the temporary folder, keeping
    // the previous values and current folder for TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = {globals().gIniFile, globals().gErrFile, globals().program.folder};
        globals().gIniFile = path("IDPARAM.INI");
        globals().gErrFile = path("rzt0301.ERR");
        globals().program.folder = path("program");
        ASSERT_TRUE(QDir().mkpath(globals().program.folder));
        previousCurrent = QDir::currentPath();
    }
    void TearDown() override
    {
        globals().gIniFile = saved[0];
        globals().gErrFile = saved[1];
        globals().program.folder = saved[2];
        QDir::setCurrent(previousCurrent);
    }

    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Files only, hidden ones included, so a leftover temporary or log file shows up in the
    // comparisons.
    QStringList folderEntries() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    test::ScopedRecordingUi ui;
    QStringList saved;
    QString previousCurrent;
};

TEST(ExportDialogTest, ProposesTheTitleOrTheProgramName)
{
    // A title is proposed as it is; without one, the program name followed by a fixed suffix.
    EXPECT_EQ(defaultExportName(QStringLiteral("區間營收彙總表"), QStringLiteral("rzt0301")),
              QStringLiteral("區間營收彙總表"));
    EXPECT_EQ(defaultExportName(QString(), QStringLiteral("rzt0301")),
              QStringLiteral("rzt0301報表輸出"));

    const SaveDialogRequest csv = csvSaveDialog(QString(), QStringLiteral("rzt0301"));
    EXPECT_EQ(csv.proposedName, QStringLiteral("rzt0301報表輸出.csv"));
    // filter keeps the pipe-separated form, and nameFilters() turns it into the ';;'-separated one
    // the save dialog takes.
    EXPECT_EQ(csv.filter, QStringLiteral("csv檔案(*.csv)|*.csv|所有檔案|*.*|"));
    EXPECT_EQ(csv.nameFilters(), QStringLiteral("csv檔案(*.csv);;所有檔案 (*.*)"));
    EXPECT_EQ(csv.defaultSuffix, QStringLiteral("csv"));

    const SaveDialogRequest xlsx = workbookSaveDialog(QStringLiteral("折扣統計表"), QString());
    EXPECT_EQ(xlsx.proposedName, QStringLiteral("折扣統計表.xlsx"));
    EXPECT_EQ(xlsx.nameFilters(), QStringLiteral("xlsx檔案(*.xlsx);;所有檔案 (*.*)"));
    EXPECT_EQ(xlsx.defaultSuffix, QStringLiteral("xlsx"));
}

// The period follows the title, in the form the dates are shown, with what
// a file name cannot hold replaced.
TEST(ExportDialogTest, ProposesTheTitleWithThePeriodAsASafeFileName)
{
    const struct
    {
        const char *title, *period, *proposed;
    } cases[] = {
        {"營收彙總表", "115/11", "營收彙總表_115-11.xlsx"},
        {"分店年營收彙總表", "115", "分店年營收彙總表_115.xlsx"},
        {"區間營業額統計表", "2026/11/03~2026/11/09",
         "區間營業額統計表_2026-11-03~2026-11-09.xlsx"},
        {"a:b*c?\"d<e>|f\\g", "95.03.01", "a-b-c--d-e--f-g_95.03.01.xlsx"},
        {" ..報表\t", "", "報表.xlsx"},
        {"報表", "", "報表.xlsx"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.proposed);
        EXPECT_EQ(workbookSaveDialog(QString::fromUtf8(c.title), QStringLiteral("rzt0301"),
                                     QString::fromUtf8(c.period))
                      .proposedName,
                  QString::fromUtf8(c.proposed));
    }
}

TEST(ExportDialogTest, NamesTheSlicesOfASplitWorkbook)
{
    const struct
    {
        const char *chosen;
        int slice;
        const char *expected;
    } cases[] = {
        {"/out/list.xlsx", 0, "/out/list_0.xlsx"},
        {"/out/list.xlsx", 2, "/out/list_2.xlsx"},
        {"/out/list.v2.xlsx", 1, "/out/list.v2_1.xlsx"},
        // A dot in a folder name is no extension.
        {"/out.d/list", 0, "/out.d/list_0.xlsx"},
    };
    // The slice number goes before the extension, or after the name with .xlsx added when it has
    // none.
    for (const auto &c : cases)
        EXPECT_EQ(workbookSliceName(QString::fromUtf8(c.chosen), c.slice),
                  QString::fromUtf8(c.expected))
            << c.chosen;
}

TEST_F(ExportFilesTest, CsvQuotesWhatNeedsItInBothEncodings)
{
    // Three columns, so "x" alone gets two empty cells. A comma, a quote or a line break puts the
    // field in quotes, quotes are doubled, and rows end in CR LF.
    const auto grid = makeGrid(3, {"中文|a,b|say \"hi\"", "two\nlines||", "x"});
    const QString expected
        = QStringLiteral("中文,\"a,b\",\"say \"\"hi\"\"\"\r\n\"two\nlines\",,\r\nx,,\r\n");

    ASSERT_TRUE(saveCsvClicked(ExportWindow::Print, *grid, path("utf8.csv"), TextEncoding::Utf8));
    EXPECT_EQ(readAll(path("utf8.csv")), expected.toUtf8());

    ASSERT_TRUE(saveCsvClicked(ExportWindow::Print, *grid, path("big5.csv"), TextEncoding::Big5));
    const QByteArray big5 = readAll(path("big5.csv"));
    // Big5 gives the first two characters four bytes.
    EXPECT_TRUE(big5.startsWith(QByteArray("\xA4\xA4\xA4\xE5,\"a,b\"")));
    // Past those the text is ASCII, so bytes from 4 on equal characters from 2 on.
    EXPECT_EQ(big5.mid(4), expected.mid(2).toLatin1());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ExportFilesTest, CsvEncodingComesFromTheSettingsFile)
{
    const auto grid = makeGrid(1, {"中文"});
    const struct
    {
        const char *ini;
        QByteArray expected;
    } cases[] = {
        {"[PARAM]\r\nOther=1\r\n", QByteArray("\xA4\xA4\xA4\xE5\r\n")},
        {"[param]\r\nexportencoding=utf-8\r\n", QStringLiteral("中文\r\n").toUtf8()},
        {"[PARAM]\r\nExportEncoding=BIG5\r\n", QByteArray("\xA4\xA4\xA4\xE5\r\n")},
    };
    for (const auto &c : cases) {
        // Without an ExportEncoding key the file is Big5; section and key names match in any case.
        writeAll(globals().gIniFile, QByteArray(c.ini));
        ASSERT_TRUE(saveCsvClicked(ExportWindow::Print, *grid, path("out.csv"))) << c.ini;
        EXPECT_EQ(readAll(path("out.csv")), c.expected) << c.ini;
    }
}

TEST_F(ExportFilesTest, UnknownCsvEncodingIsReportedAndKeepsThePreviousFile)
{
    // An encoding name the export does not know.
    writeAll(globals().gIniFile, "[PARAM]\r\nExportEncoding=LATIN1\r\n");
    writeAll(path("out.csv"), "previous");
    const auto grid = makeGrid(1, {"a"});

    // The second preview window's button; the message must name that window's handler.
    EXPECT_FALSE(saveCsvClicked(ExportWindow::VSPBlank, *grid, path("out.csv")));

    EXPECT_EQ(readAll(path("out.csv")), QByteArray("previous"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("(frmVSPBlank_cmdSaveDoc_Click)")));
    EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("LATIN1")));
    // The failure is also written to the error log.
    EXPECT_TRUE(QString::fromUtf8(readAll(globals().gErrFile)).isEmpty() == false);
}

TEST_F(ExportFilesTest, CancelledOrBareNameWritesNothing)
{
    const auto grid = makeGrid(2, {"a|b"});
    // The current folder is the temporary one, so a bare or relative name that were written would
    // show in the listing.
    QDir::setCurrent(dir.path());
    const QStringList before = folderEntries();
    // An empty name stands for a cancelled dialog; the others have no folder or only a relative
    // one.
    for (const QString &name : {QString(), QStringLiteral("list"), QStringLiteral("list.csv"),
                                QStringLiteral("sub/list.xlsx")}) {
        for (ExportWindow window : {ExportWindow::Print, ExportWindow::VSPBlank}) {
            EXPECT_FALSE(saveCsvClicked(window, *grid, name, TextEncoding::Utf8))
                << name.toStdString();
            EXPECT_FALSE(saveXlsClicked(window, *grid, name)) << name.toStdString();
        }
    }
    EXPECT_EQ(folderEntries(), before);
    // Not even a message is shown.
    EXPECT_TRUE(ui.events.isEmpty()) << ui.events.join(QLatin1Char(' ')).toStdString();
}

TEST_F(ExportFilesTest, FailedWorkbookKeepsThePreviousFileAndNamesTheRow)
{
    writeAll(path("list.xlsx"), "previous workbook");
    // A cell holds at most 32767 characters.
    auto grid = makeGrid(2, {"a|b", "c|d", "e|f"});
    // Cell (1, 1) is in the second of the three rows.
    grid->setText(1, 1, QString(40000, QLatin1Char('x')));

    EXPECT_FALSE(saveXlsClicked(ExportWindow::VSPBlank, *grid, path("list.xlsx")));

    EXPECT_EQ(readAll(path("list.xlsx")), QByteArray("previous workbook"));
    EXPECT_EQ(folderEntries(),
              QStringList({QStringLiteral("list.xlsx"), QStringLiteral("rzt0301.ERR")}));
    ASSERT_EQ(ui.boxes.size(), 1u);
    // 1 for the sheet, then one per row: the second row failed.
    EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("(frmVSPBlank_Save2XLS:3)")))
        << ui.boxes[0].text.toStdString();
}

TEST_F(ExportFilesTest, WorkbookThatCannotBeCreatedIsToldInTheMessageDialog)
{
    const auto grid = makeGrid(1, {"a"});
    const QString missing = path("no such folder/list.xlsx");
    for (ExportWindow window : {ExportWindow::Print, ExportWindow::VSPBlank}) {
        ui.dialogs.clear();
        // The folder does not exist, so the workbook cannot be opened.
        EXPECT_FALSE(Save2XLS(window, *grid, missing));
        ASSERT_EQ(ui.dialogs.size(), 1u);
        EXPECT_EQ(ui.dialogs[0].text, QStringLiteral("無法開啟輸出檔:") + missing);
        EXPECT_EQ(ui.dialogs[0].title, QString());
        EXPECT_TRUE(ui.dialogs[0].onlyOk);
        EXPECT_EQ(ui.dialogs[0].okCaption, QStringLiteral("確定"));
    }
    EXPECT_TRUE(ui.boxes.empty());
    // This failure is told in the dialog only: no message box and no error log.
    EXPECT_FALSE(QFile::exists(globals().gErrFile));
}

TEST_F(ExportFilesTest, TemplateThatCannotBeCopiedEndsTheExportUnderTheButton)
{
    const auto grid = makeGrid(1, {"a"});
    writeAll(path("list.xlsx"), "previous workbook");

    // The template path names a file that is not there.
    EXPECT_FALSE(Save2SampleXLS(ExportWindow::Print, *grid, path("list.xlsx"),
                                path("program/missing.xlsx")));

    EXPECT_EQ(readAll(path("list.xlsx")), QByteArray("previous workbook"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("(frmPrint_cmdSaveXLS_Click)")));
}

TEST_F(ExportFilesTest, TemplateWithoutTheReportSheetIsLoggedAndWritesNothing)
{
    // A template whose sheet is named Sheet1, not the REPORT sheet the export looks for.
    test::writeReportTemplate(globals().program.folder + QStringLiteral("/Report.xlsx"), "Sheet1");
    writeAll(path("list.xlsx"), "previous workbook");
    const auto grid = makeGrid(1, {"a"});

    EXPECT_FALSE(saveXlsClicked(ExportWindow::Print, *grid, path("list.xlsx")));

    EXPECT_EQ(readAll(path("list.xlsx")), QByteArray("previous workbook"));
    EXPECT_EQ(folderEntries(),
              QStringList({QStringLiteral("list.xlsx"), QStringLiteral("rzt0301.ERR")}));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("(frmPrint_Save2SampleXLS)")));
    EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("REPORT")));
}

// A template whose sheet unpacks to far more than a template holds (a zip
// bomb, 100 MB of blanks in a few hundred kilobytes) is refused before it is
// unpacked: the failure names the part, the template stays as it was.
TEST_F(ExportFilesTest, ATemplateThatUnpacksToTooMuchIsRefusedUnread)
{
    const QString templatePath = globals().program.folder + QStringLiteral("/Report.xlsx");
    test::writeReportTemplate(templatePath);
    // Replaces the sheet part with 100 MB of spaces, which compress to well under a megabyte.
    test::replaceZipEntry(templatePath, QStringLiteral("xl/worksheets/sheet2.xml"),
                          QByteArray(100 * 1024 * 1024, ' '));
    const QByteArray templateBytes = readAll(templatePath);
    // The file on disk is small; only its unpacked size is large.
    ASSERT_LT(templateBytes.size(), 1024 * 1024);
    writeAll(path("list.xlsx"), "previous workbook");
    const auto grid = makeGrid(1, {"a"});

    EXPECT_FALSE(saveXlsClicked(ExportWindow::Print, *grid, path("list.xlsx")));

    // The template is not rewritten.
    EXPECT_EQ(readAll(templatePath), templateBytes);
    EXPECT_EQ(readAll(path("list.xlsx")), QByteArray("previous workbook"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("xl/worksheets/sheet2.xml")))
        << ui.boxes[0].text.toStdString();
    EXPECT_TRUE(ui.boxes[0].text.contains(QStringLiteral("unpacks to 100 MB")))
        << ui.boxes[0].text.toStdString();
}

TEST_F(ExportFilesTest, EveryExportRefusesAFifoAndLeavesIt)
{
    const QString fifo = path("pipe");
    // A named pipe where the export would write; opening one for writing can block until a reader
    // appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto grid = makeGrid(2, {"a|b"});
    // One row more than a slice holds, so the second preview writes it as two workbooks.
    const auto bigGrid = std::make_unique<Grid>(kWorkbookSliceRows + 1, 1, 0);
    const QString templatePath = globals().program.folder + QStringLiteral("/Report.xlsx");

    struct Case
    {
        const char *name;
        std::function<bool()> save;
    };
    const Case cases[] = {
        {"csv", [&] { return saveCsvClicked(ExportWindow::Print, *grid, fifo); }},
        {"csv, second preview",
         [&] { return saveCsvClicked(ExportWindow::VSPBlank, *grid, fifo); }},
        {"new workbook", [&] { return saveXlsClicked(ExportWindow::Print, *grid, fifo); }},
        {"workbook from the template",
         [&] {
             test::writeReportTemplate(templatePath, "REPORT");
             const bool written = saveXlsClicked(ExportWindow::Print, *grid, fifo);
             QFile::remove(templatePath);
             return written;
         }},
        {"pdf",
         [&] {
             // An empty document written to the pipe; savePdf reports by throwing a Failure.
             PageRenderer::savePdf(PreviewDocument(), fifo);
             return true;
         }},
    };
    // Each case starts with no recorded boxes, so the one box expected must come from it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.boxes.clear();
        bool written = true;
        try {
            written = c.save();
        } catch (const Failure &failure) {
            // The PDF button's own trap shows this.
            written = false;
            ui.boxes.push_back({failure.description(), {}, {}, {}});
        }
        EXPECT_FALSE(written);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_TRUE(ui.boxes[0].text.contains(fifo + QStringLiteral(" is a FIFO")))
            << ui.boxes[0].text.toStdString();
        struct stat info;
        ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        // QDir::System lists the pipe; only it and the error log may be there, no temporary file.
        EXPECT_EQ(QDir(dir.path())
                      .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList({QStringLiteral("pipe"), QStringLiteral("rzt0301.ERR")}));
    }
    // The slices of a large export from the second preview are one set: a
    // FIFO in the place of one of them stops them all.
    const QString slice = path("list_1.xlsx");
    // list_1.xlsx is where the second slice would be written.
    ASSERT_EQ(::mkfifo(QFile::encodeName(slice).constData(), 0600), 0);
    ui.boxes.clear();
    EXPECT_FALSE(saveXlsClicked(ExportWindow::VSPBlank, *bigGrid, path("list.xlsx")));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains(slice + QStringLiteral(" is a FIFO")));
    // The first slice was not written either.
    EXPECT_FALSE(QFileInfo::exists(path("list_0.xlsx")));
}

// A split export is one set of workbooks: a smaller one removes the parts of
// the previous set it does not replace, and one whose part fails leaves the
// previous set whole.
TEST_F(ExportFilesTest, ASplitWorkbookReplacesThePreviousSetWhole)
{
    // A grid of count rows and two columns in which only the last row's first cell is set, to
    // count.
    const auto rows = [](int count) {
        auto grid = std::make_unique<Grid>(count, 2, 0);
        grid->setText(count - 1, 0, QString::number(count));
        return grid;
    };
    const QString chosen = path("list.xlsx");
    // 2 * kWorkbookSliceRows + 1 rows make three slices, list_0 to list_2.
    ASSERT_TRUE(saveXlsClicked(ExportWindow::VSPBlank, *rows(2 * kWorkbookSliceRows + 1), chosen));
    // A name beyond a gap is no part of the set.
    writeAll(path("list_4.xlsx"), "not a part");
    const QStringList threeParts = {QStringLiteral("list_0.xlsx"), QStringLiteral("list_1.xlsx"),
                                    QStringLiteral("list_2.xlsx"), QStringLiteral("list_4.xlsx")};
    EXPECT_EQ(folderEntries(), threeParts);
    QList<QByteArray> previous;
    for (const QString &name : threeParts)
        previous << readAll(path(name.toUtf8().constData()));

    // A cell too long for a workbook in the second part.
    auto failing = rows(kWorkbookSliceRows + 10);
    // Row kWorkbookSliceRows + 5 falls in the second slice.
    failing->setText(kWorkbookSliceRows + 5, 1, QString(40000, QLatin1Char('x')));
    EXPECT_FALSE(saveXlsClicked(ExportWindow::VSPBlank, *failing, chosen));
    QStringList withLog = threeParts;
    withLog << QStringLiteral("rzt0301.ERR");
    // The same files as before plus the log, each with its earlier bytes.
    EXPECT_EQ(folderEntries(), withLog);
    for (qsizetype i = 0; i < threeParts.size(); ++i)
        EXPECT_EQ(readAll(path(threeParts[i].toUtf8().constData())), previous[i]) << i;

    // Two slices now: list_2 of the old set is removed, while list_4, outside the set, stays.
    ASSERT_TRUE(saveXlsClicked(ExportWindow::VSPBlank, *rows(kWorkbookSliceRows + 10), chosen));
    EXPECT_EQ(folderEntries(),
              QStringList({QStringLiteral("list_0.xlsx"), QStringLiteral("list_1.xlsx"),
                           QStringLiteral("list_4.xlsx"), QStringLiteral("rzt0301.ERR")}));
    const test::SheetContent last = test::readSheet(path("list_1.xlsx"), kReportSheetName);
    ASSERT_FALSE(last.rows.empty());
    EXPECT_EQ(last.rows.rbegin()->first, 11);
    // The last row carries the grid's last text, its row count kWorkbookSliceRows + 10, so "50010"
    // holds when kWorkbookSliceRows is 50000.
    EXPECT_EQ(last.rows.rbegin()->second.value(0), QStringLiteral("50010"));
}

} // namespace
} // namespace rzt::output
