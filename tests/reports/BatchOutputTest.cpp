// The output files of the batch mode: a file is replaced only by a complete
// one that reached the disk, never a FIFO, a device or another user's link,
// one file never takes two outputs, and the outputs of a run replace the
// previous ones all together or not at all, also when a signal ends it.

#include "BatchSuite.h"
#include "ExportTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

    // Report F into report.pdf, report.csv and report.xlsx, each holding
    // "previous <name>" before the run.
    QStringList threeOutputs() const
    {
        QStringList arguments
            = report(QStringLiteral("--pdf"), m_suite.output(QStringLiteral("report.pdf")));
        arguments << QStringLiteral("--csv") << m_suite.output(QStringLiteral("report.csv"))
                  << QStringLiteral("--xlsx") << m_suite.output(QStringLiteral("report.xlsx"));
        for (const QString &name : kNames)
            writeAll(m_suite.output(name), "previous " + name.toUtf8());
        return arguments;
    }
    void expectThePreviousSet() const
    {
        EXPECT_EQ(outputFolder(), kNames);
        for (const QString &name : kNames)
            EXPECT_EQ(readAll(m_suite.output(name)), "previous " + name.toUtf8());
    }

    // As the folder lists them.
    const QStringList kNames = {QStringLiteral("report.csv"), QStringLiteral("report.pdf"),
                                QStringLiteral("report.xlsx")};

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
        EXPECT_FALSE(cut.saidOnStdout(QStringLiteral("wrote"))) << cut.out.toStdString();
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
    // Another user's link in a folder that everyone may write is refused by
    // name (as root the tests can make one).
    const QString shared = m_suite.output(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString theirs = shared + QStringLiteral("/report.csv");
    if (::geteuid() == 0) {
        // The other user must reach the folder.
        for (const QString &folder : {m_suite.path(QString()), m_suite.output(QString())})
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        ASSERT_TRUE(rzt::test::symlinkAs(rzt::test::kOtherUid, csv, theirs));
        for (const char *option : {"--csv", "--pdf", "--xlsx"}) {
            const BatchRun run = m_suite.run(report(QString::fromUtf8(option), theirs));
            EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
            EXPECT_TRUE(run.saidOnStderr(theirs + QStringLiteral(" is a symbolic link of ")))
                << run.err.toStdString();
        }
        EXPECT_TRUE(QFileInfo(theirs).isSymLink());
    }
    QDir(shared).removeRecursively();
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

// A run whose workbook fails after the PDF and the CSV were written replaces
// none of the three: the failure is logged, nothing is said to be written,
// nothing is left beside the outputs. A damaged template is named as one,
// with the part that cannot be read.
TEST_F(BatchOutputTest, ThreeOutputsReplaceThePreviousSetTogetherOrNotAtAll)
{
    const QString templatePath = m_suite.path(QStringLiteral("suite/BIN/Report.xlsx"));
    struct Case
    {
        const char *what;
        std::function<void()> setUp;
        QStringList logged;
    };
    const Case cases[] = {
        {"a template that is no workbook",
         [&] { writeAll(templatePath, "PK\x03\x04 not a workbook"); },
         {QStringLiteral("template ") + templatePath + QStringLiteral(" is damaged")}},
        {"a template whose sheet is not XML",
         [&] {
             rzt::test::writeReportTemplate(templatePath);
             rzt::test::replaceZipEntry(templatePath, QStringLiteral("xl/worksheets/sheet2.xml"),
                                        "<worksheet");
         },
         {QStringLiteral("template ") + templatePath + QStringLiteral(" is damaged"),
          QStringLiteral("xl/worksheets/sheet2.xml")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        const QString logBefore = m_suite.errorLog();
        const BatchRun run = m_suite.run(threeOutputs());

        EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
        EXPECT_FALSE(run.saidOnStdout(QStringLiteral("wrote"))) << run.out.toStdString();
        expectThePreviousSet();
        const QString logged = m_suite.errorLog().mid(logBefore.size());
        for (const QString &text : c.logged)
            EXPECT_TRUE(logged.contains(text)) << logged.toStdString();
        EXPECT_FALSE(logged.contains(QStringLiteral("無法開啟輸出檔"))) << logged.toStdString();
    }

    QFile::remove(templatePath);
    const BatchRun run = m_suite.run(threeOutputs());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(outputFolder(), kNames);
    for (const QString &name : kNames)
        EXPECT_TRUE(run.saidOnStdout(QStringLiteral("wrote ") + m_suite.output(name)))
            << run.out.toStdString();
    EXPECT_TRUE(readAll(m_suite.output(QStringLiteral("report.csv"))).contains("S1000"));
    EXPECT_TRUE(rzt::test::pdfText(m_suite.output(QStringLiteral("report.pdf")))
                    .contains(QStringLiteral("S1000")));
}

// SIGINT, SIGTERM and SIGHUP while the outputs are written: the PDF and
// the CSV are finished and the workbook is being written when the run is
// stopped and sent the signal. It ends by that signal (a shell sees 128 +
// the signal), with the previous set as it was and no file of its own left.
TEST_F(BatchOutputTest, ASignalWhileTheOutputsAreWrittenLeavesThePreviousSet)
{
    const QString folder = m_suite.output(QString());
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(testing::Message() << "signal " << signal);
        bool caught = false;
        for (int trial = 0; trial < 5 && !caught; ++trial) {
            const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
            ASSERT_GE(watch, 0);
            ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE),
                      0);
            const pid_t pid = m_suite.spawn(threeOutputs());
            ASSERT_GT(pid, 0);
            // Waits for the workbook's temporary file, then stops the run.
            int status = 0;
            bool ended = false;
            bool seen = false;
            while (!seen && !ended) {
                pollfd ready {watch, POLLIN, 0};
                ::poll(&ready, 1, 100);
                alignas(inotify_event) char buffer[4096];
                for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
                    for (char *at = buffer; at < buffer + n;) {
                        const auto *event = reinterpret_cast<const inotify_event *>(at);
                        if (event->len > 0 && QByteArray(event->name).startsWith(".report.xlsx."))
                            seen = true;
                        at += sizeof(inotify_event) + event->len;
                    }
                }
                if (seen)
                    ::kill(pid, SIGSTOP);
                else
                    ended = ::waitpid(pid, &status, WNOHANG) == pid;
            }
            ::close(watch);
            ASSERT_FALSE(ended) << "the run ended before it wrote the workbook, status " << status;
            // All three temporary files there: nothing has been put in place yet.
            const QStringList during = outputFolder();
            caught = during.filter(QRegularExpression(QStringLiteral("^\\.report\\."))).size() == 3;
            ::kill(pid, signal);
            ::kill(pid, SIGCONT);
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            if (!caught)
                continue;
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
                << "status " << status
                << ", seen while stopped: " << during.join(QLatin1Char(' ')).toStdString();
            expectThePreviousSet();
        }
        EXPECT_TRUE(caught) << "the run was never stopped with its three files unfinished";
    }
}

// Without the AR PL fonts a PDF would show every Chinese character as an
// empty box: the run fails before the document is laid out, naming the
// family and the package that installs it, and writes nothing.
TEST_F(BatchOutputTest, WithoutItsFontsTheRunFailsNamingThePackage)
{
    const QString fonts = m_suite.path(QStringLiteral("fonts"));
    ASSERT_TRUE(QDir().mkpath(fonts + QStringLiteral("/cache")));
    const QString configuration = fonts + QStringLiteral("/fonts.conf");
    writeAll(configuration,
             QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><dir>%1/none</dir>"
                            "<cachedir>%1/cache</cachedir></fontconfig>\n")
                 .arg(fonts)
                 .toUtf8());
    m_suite.setEnvironment(QStringLiteral("FONTCONFIG_FILE"), configuration);
    const QString pdf = m_suite.output(QStringLiteral("report.pdf"));

    const BatchRun run = m_suite.run(report(QStringLiteral("--pdf"), pdf));

    EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
    EXPECT_TRUE(run.saidOnStderr(QStringLiteral("\"AR PL UKai TW\" is not installed")))
        << run.err.toStdString();
    EXPECT_TRUE(run.saidOnStderr(QStringLiteral("fonts-arphic-ukai"))) << run.err.toStdString();
    EXPECT_TRUE(m_suite.errorLog().contains(QStringLiteral("fonts-arphic-ukai")));
    EXPECT_TRUE(outputFolder().isEmpty()) << outputFolder().join(QLatin1Char(' ')).toStdString();
}

} // namespace
