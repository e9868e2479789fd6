/*
 * Checks the CSV export from two sides. csvText turns a Grid into lines that end in CRLF, quoting
 * a cell only where it needs it, and saveCsv writes that text to a file in a chosen encoding. The
 * CsvFile fixture gives each file test a fresh two-column grid and a temporary folder, which the
 * test saves into and reads back with test::readAll. The file tests compare the file's bytes with
 * fixed bytes or with encodeText(csvText(...)), and the last one expects a failing save to throw a
 * Failure and touch no other file.
 */
#include "TestSupport.h"

#include "output/CsvExport.h"
#include "shell/Failure.h"
#include "shell/Grid.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace rzt::output {
namespace {

TEST(CsvText, QuotesOnlyWhatNeedsItAndWritesEveryCell)
{
    // The expected text has three cells per line, so a row with fewer '|' parts, including the
    // empty row, is padded with empty cells.
    Grid grid(0, 3, 0);
    // A comma or a double quote forces quoting, and inner quotes are doubled, so say "hi" becomes
    // "say ""hi""".
    grid.appendRow(QStringLiteral("plain|a,b|say \"hi\""));
    // A CR or an LF inside a cell also forces quoting, while leading and trailing spaces alone
    // leave the cell bare.
    grid.appendRow(QStringLiteral("line\r\nbreak|lf\nonly| spaced "));
    grid.appendRow(QStringLiteral("only one||cr\ronly"));
    // An empty row still gives two commas, one for each gap between the three cells.
    grid.appendRow(QString());
    EXPECT_EQ(csvText(grid),
              QStringLiteral("plain,\"a,b\",\"say \"\"hi\"\"\"\r\n"
                             "\"line\r\nbreak\",\"lf\nonly\", spaced \r\n"
                             "only one,,\"cr\ronly\"\r\n"
                             ",,\r\n"));

    // A grid without rows gives empty text, not a lone line break.
    EXPECT_EQ(csvText(Grid(0, 4, 0)), QString());
}

TEST(CsvText, TitleRowAndHiddenRowsAreSavedToo)
{
    Grid grid;
    // The ^ and > marks before the titles do not reach the CSV; the titles go out bare as the
    // first line.
    grid.setColumnTitles(QStringLiteral("^店別|>金額"));
    grid.appendRow(QStringLiteral("01"));
    grid.setOutlineNode(1);
    grid.appendRow(QStringLiteral("01|1,200"));
    // Folding drops no rows from the CSV: both rows appear, the first row's missing second cell
    // comes out empty, and 1,200 is quoted because of its comma.
    grid.setFolded(1, true);
    EXPECT_EQ(csvText(grid), QStringLiteral("店別,金額\r\n01,\r\n01,\"1,200\"\r\n"));
}

class CsvFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        grid.appendRow(QStringLiteral("店別|金額"));
        grid.appendRow(QStringLiteral("A01|100"));
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    // Filled in SetUp with a title-like row and one data row.
    Grid grid {0, 2, 0};
};

TEST_F(CsvFile, Big5AndUtf8Bytes)
{
    saveCsv(grid, path(QStringLiteral("big5.csv")), TextEncoding::Big5);
    saveCsv(grid, path(QStringLiteral("utf8.csv")), TextEncoding::Utf8);
    EXPECT_EQ(test::readAll(path(QStringLiteral("big5.csv"))),
              QByteArray("\xA9\xB1\xA7\x4F,\xAA\xF7\xC3\x42\r\nA01,100\r\n"));
    EXPECT_EQ(test::readAll(path(QStringLiteral("utf8.csv"))),
              QByteArray("\xE5\xBA\x97\xE5\x88\xA5,\xE9\x87\x91\xE9\xA1\x8D\r\nA01,100\r\n"));
}

// A grid larger than the pieces the file is written in: the file holds what
// encoding the whole text at once gives.
TEST_F(CsvFile, ALargeGridIsWrittenAsTheWholeTextEncodes)
{
    Grid large(0, 3, 0);
    // Every cell mixes Chinese text with quotes, a comma and a CRLF, so wherever the written
    // pieces split, the split can fall inside a quoted cell or a multi-byte character.
    for (int row = 0; row < 6000; ++row)
        large.appendRow(
            QStringLiteral("營業%1|\"%2\", 元|%3\r\n").arg(row).arg(row * 7).arg(row % 13));
    for (const TextEncoding encoding : {TextEncoding::Big5, TextEncoding::Utf8}) {
        // Both encodings use the same file name, so the second save also writes over an existing
        // file.
        const QString target = path(QStringLiteral("large.csv"));
        saveCsv(large, target, encoding);
        EXPECT_EQ(test::readAll(target), encodeText(csvText(large), encoding));
    }
}

TEST_F(CsvFile, SavingReplacesTheWholeFile)
{
    const QString target = path(QStringLiteral("out.csv"));
    // 200 bytes is longer than the new CSV, so leftover x bytes would show if the old content were
    // not cut off.
    test::writeAll(target, QByteArray(200, 'x'));
    saveCsv(grid, target, TextEncoding::Utf8);
    EXPECT_EQ(test::readAll(target), csvText(grid).toUtf8());
}

TEST_F(CsvFile, AFailedSaveThrowsAndLeavesOtherFilesAlone)
{
    const QString good = path(QStringLiteral("good.csv"));
    saveCsv(grid, good, TextEncoding::Big5);
    const QByteArray before = test::readAll(good);

    // After this change the new CSV differs from good.csv, so a write that reached the wrong file
    // would show up in the comparison below.
    grid.setText(1, 1, QStringLiteral("999"));
    const QString missing = path(QStringLiteral("no such folder/out.csv"));
    // Holds a copy of the thrown Failure, so its code and description can be checked after the try
    // block.
    Failure failure(0, QString());
    try {
        saveCsv(grid, missing, TextEncoding::Big5);
        ADD_FAILURE() << "no Failure thrown";
    } catch (const Failure &thrown) {
        failure = thrown;
    }
    EXPECT_EQ(failure.code(), FailureCode::FileAccess);
    EXPECT_TRUE(failure.description().contains(missing)) << failure.what();
    EXPECT_EQ(test::readAll(good), before);
    // Only good.csv is listed, so the failed save left no partial or temporary file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("good.csv")}));
}

} // namespace
} // namespace rzt::output
