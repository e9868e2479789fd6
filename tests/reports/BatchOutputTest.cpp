// The output files of the batch mode: a file is replaced only by a complete
// one that reached the disk, never a FIFO or a device, and one file never
// takes two outputs.

#include "BatchSuite.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using rzt::test::BatchRun;
using rzt::test::BatchSuite;
using rzt::test::readAll;
using rzt::test::writeAll;

class BatchOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_suite.create());
        // Enough stores for files of several pages and kilobytes.
        QStringList codes;
        QStringList rows;
        for (int i = 1; i <= 1000; ++i) {
            const QString code = QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'));
            codes << code;
            rows << QStringLiteral("('%1', '分店%1', '01', %2, '%1')").arg(code).arg(i);
        }
        m_stores = codes.join(QLatin1Char(','));
        m_suite.execute({
            QStringLiteral("delete from Store"),
            QStringLiteral("insert into Store (StoreID, StoreName, ZoneNo, ListNo, CompNo) values ")
                + rows.join(QLatin1String(", ")),
        });
        m_suite.writeSettingsFile({QStringLiteral("Calendar=YYYY/MM/DD")});
    }

    QStringList report(const QString &option, const QString &file) const
    {
        return {QStringLiteral("F"),
                QStringLiteral("--from"),
                QStringLiteral("2024/03/01"),
                QStringLiteral("--to"),
                QStringLiteral("2024/03/31"),
                QStringLiteral("--stores"),
                m_stores,
                option,
                file};
    }

    // The names in the output folder.
    QStringList outputFolder() const
    {
        return QDir(m_suite.output(QString()))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    BatchSuite m_suite;
    QString m_stores;
};

TEST_F(BatchOutputTest, FileCutShortByAFullDiskKeepsThePreviousOneAndFailsTheRun)
{
    for (const char *kind : {"csv", "pdf", "xlsx"}) {
        SCOPED_TRACE(kind);
        const QString option = QStringLiteral("--") + QLatin1String(kind);
        const QString complete = m_suite.output(QStringLiteral("complete.") + QLatin1String(kind));
        const BatchRun full = m_suite.run(report(option, complete));
        ASSERT_EQ(full.exitCode, 0) << full.err.toStdString();
        const qint64 size = QFileInfo(complete).size();
        QFile::remove(complete);

        // The file system takes half of it; the rest of what the run
        // writes (settings store, error log) stays below that.
        ASSERT_GT(size / 2, 4096);
        const QString target = m_suite.output(QStringLiteral("report.") + QLatin1String(kind));
        const QByteArray previous = "the previous export\r\n";
        writeAll(target, previous);
        const BatchRun cut = m_suite.run(report(option, target), size / 2);

        EXPECT_EQ(cut.exitCode, 4) << cut.err.toStdString();
        EXPECT_FALSE(cut.saidOnStderr(QStringLiteral("wrote"))) << cut.err.toStdString();
        EXPECT_EQ(readAll(target), previous);
        EXPECT_EQ(outputFolder(), QStringList {QFileInfo(target).fileName()});
        EXPECT_TRUE(m_suite.errorLog().contains(target)) << m_suite.errorLog().toStdString();
        QFile::remove(target);
    }
}

TEST_F(BatchOutputTest, OnlyRegularFilesAreReplacedAndEachOnlyOnce)
{
    const QString fifo = m_suite.output(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString fifoLink = m_suite.output(QStringLiteral("pipe-link.csv"));
    ASSERT_TRUE(QFile::link(fifo, fifoLink));
    const QString csv = m_suite.output(QStringLiteral("out.csv"));
    const QString csvLink = m_suite.output(QStringLiteral("out-link.csv"));
    writeAll(csv, "earlier\r\n");
    ASSERT_TRUE(QFile::link(csv, csvLink));
    const QString sameCsv = m_suite.output(QStringLiteral("sub/../out.csv"));
    ASSERT_TRUE(QDir().mkpath(m_suite.output(QStringLiteral("sub"))));

    struct Case
    {
        QStringList outputs;
        const char *message;
    };
    const Case cases[] = {
        {{QStringLiteral("--csv"), fifo}, "is a FIFO, not a regular file"},
        {{QStringLiteral("--pdf"), fifo}, "is a FIFO, not a regular file"},
        {{QStringLiteral("--xlsx"), fifo}, "is a FIFO, not a regular file"},
        {{QStringLiteral("--csv"), fifoLink}, "is a FIFO, not a regular file"},
        {{QStringLiteral("--csv"), csv, QStringLiteral("--xlsx"), csv}, "name the same file"},
        {{QStringLiteral("--csv"), csv, QStringLiteral("--pdf"), sameCsv}, "name the same file"},
        {{QStringLiteral("--csv"), csv, QStringLiteral("--xlsx"), csvLink}, "name the same file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.outputs.join(QLatin1Char(' ')).toStdString());
        QStringList arguments = report(c.outputs.at(0), c.outputs.at(1));
        arguments << c.outputs.mid(2);
        const BatchRun run = m_suite.run(arguments);
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.saidOnStderr(QString::fromUtf8(c.message))) << run.err.toStdString();
    }
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(QFileInfo(fifoLink).isSymLink());
    EXPECT_EQ(readAll(csv), QByteArray("earlier\r\n"));

    // A link to a regular file is followed: the file it leads to is replaced.
    const BatchRun run = m_suite.run(report(QStringLiteral("--csv"), csvLink));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(csvLink).isSymLink());
    EXPECT_TRUE(readAll(csv).contains("S1000")) << readAll(csv).left(80).toStdString();
}

} // namespace
