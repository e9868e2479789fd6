#include "shell/ErrorLog.h"
#include "shell/GlobalSettings.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace rzt;

namespace {

// Big5 bytes taken from iconv's CP950 table, independent of the code under test.
const QByteArray kJiLuShiJian = QByteArray::fromHex("b04fbffdaec9b6a1"); // 記錄時間
const QByteArray kChuLiChengXu = QByteArray::fromHex("b342b27ab57ba7c7"); // 處理程序
const QByteArray kZhiXingCuoWu
    = QByteArray::fromHex("b0f5a6e6bff9bb7e2c20a54ebd58"); // 執行錯誤, 代碼
const QByteArray kXunXi = QByteArray::fromHex("b054aea7"); // 訊息
const QByteArray kWuJian = QByteArray::fromHex("aaaba5f3"); // 物件

QByteArray entryBytes(const QByteArray &label, const QByteArray &codeText,
                      const QByteArray &description)
{
    return "**" + kJiLuShiJian + " - 06/03/15, 14:05:09 \r\n" + kChuLiChengXu + ": (" + label
        + ")\r\n" + kZhiXingCuoWu + ": " + codeText + "\r\n" + kXunXi + ": \r\n" + "     "
        + description + "\r\n" + "\r\n";
}

class ErrorLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("LOG"));
        saved = globals();
        globals().gErrFile = dir.filePath(QStringLiteral("LOG/rzt0301.ERR"));
        globals().gLogFile = dir.filePath(QStringLiteral("LOG/rzt0301.LOG"));
        setLogClock([] { return QDateTime(QDate(2006, 3, 15), QTime(14, 5, 9)); });
    }
    void TearDown() override
    {
        setLogClock(nullptr);
        globals() = saved;
    }

    QByteArray errorLog() const { return test::readAll(globals().gErrFile); }

    QTemporaryDir dir;
    GlobalSettings saved;
    test::ScopedRecordingUi ui;
};

TEST_F(ErrorLogTest, EntryIsWrittenInBig5WithTheCodeSpacing)
{
    LogErrMsg(QStringLiteral("InitForm"), Failure(91, QStringLiteral("物件")));
    LogErrMsg(QStringLiteral("basADODB_InitGCNT"),
              Failure(-2147217900, QStringLiteral("Syntax error")));

    // A code that is not negative follows two spaces, a negative one a single space.
    EXPECT_EQ(errorLog(),
              entryBytes("InitForm", " 91", kWuJian)
                  + entryBytes("basADODB_InitGCNT", "-2147217900", "Syntax error"));
    // LogErrMsg neither beeps nor shows a box nor touches the pointer.
    EXPECT_TRUE(ui.events.isEmpty());
}

TEST_F(ErrorLogTest, ShowErrMsgWritesTheEntryBeforeItShowsTheBox)
{
    struct CheckingUi : test::ScopedRecordingUi
    {
        QString errFile;
        bool entryOnDiskAtBox = false;
        MessageAnswer messageBox(const QString &text, const QString &title, MessageIcon icon,
                                 MessageButtons buttons) override
        {
            entryOnDiskAtBox = QFile(errFile).size() > 0;
            return RecordingUserInterface::messageBox(text, title, icon, buttons);
        }
    } checking;
    checking.errFile = globals().gErrFile;

    ShowErrMsg(QStringLiteral("fmRZT0301_cmdPrintRptF_Click"),
               Failure(13, QStringLiteral("Type mismatch")));

    EXPECT_TRUE(checking.entryOnDiskAtBox);
    EXPECT_EQ(
        checking.events,
        QStringList({QStringLiteral("beep"), QStringLiteral("box"), QStringLiteral("pointer")}));
    ASSERT_EQ(checking.boxes.size(), 1u);
    const auto &box = checking.boxes.front();
    EXPECT_EQ(box.title, QStringLiteral("營收彙總表"));
    EXPECT_EQ(box.icon, MessageIcon::Warning);
    EXPECT_EQ(box.buttons, MessageButtons::Ok);
    // A sentence for the clerk first, the log's label and code after.
    EXPECT_EQ(
        box.text,
        QStringLiteral("這項作業因錯誤而中止, 請將以下訊息告知系統管理人員:\nType mismatch\n\n"
                       "處理程序: (fmRZT0301_cmdPrintRptF_Click)\n執行錯誤, 代碼:  13"));
    EXPECT_FALSE(checking.pointerBusy);
}

TEST_F(ErrorLogTest, AskErrMsgAnswersOk)
{
    EXPECT_EQ(AskErrMsg(QStringLiteral("frmPrint_cmdPrint_Click"), Failure(5, QStringLiteral("x"))),
              MessageAnswer::Ok);
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(errorLog().contains("(frmPrint_cmdPrint_Click)"));
}

TEST_F(ErrorLogTest, MissingLogFolderLosesTheEntryButStillShowsTheBox)
{
    QDir(dir.filePath(QStringLiteral("LOG"))).removeRecursively();

    ShowErrMsg(QStringLiteral("fmRZT0301_cmdPrintRptF_Click"),
               Failure(3704, QStringLiteral("closed")));
    LogErrMsg(QStringLiteral("getParamValue"), Failure(3704, QStringLiteral("closed")));
    WriteLog(QStringLiteral("Retry count = 1"));

    EXPECT_FALSE(QFile::exists(globals().gErrFile));
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.beeps, 1);
}

TEST_F(ErrorLogTest, ActivityLineAndCharactersOutsideBig5)
{
    WriteLog(QStringLiteral("Retry count = 1"));
    WriteLog(QStringLiteral("店 Ā😀"));

    EXPECT_EQ(test::readAll(globals().gLogFile),
              QByteArray("2006-03-15 14:05:09 => Retry count = 1\r\n"
                         "2006-03-15 14:05:09 => \xA9\xB1 ??\r\n"));
}

// Texts from a database (a store code, a statement holding one, a driver's
// message) stay on their line: CR, LF and the other control characters are
// written as escapes, the Big5 text and the CR LF line ends as they are.
TEST_F(ErrorLogTest, ControlCharactersAreEscapedSoNoLineIsForged)
{
    WriteLog(QStringLiteral("店\r\n2006-03-15 14:05:09 => forged\n\r\t\x01\x1b\x7f") + QChar(0)
             + QChar(0x85) + QChar(0x2028) + QStringLiteral("\\n end"));
    EXPECT_EQ(test::readAll(globals().gLogFile),
              QByteArray("2006-03-15 14:05:09 => \xA9\xB1\\r\\n2006-03-15 14:05:09 => "
                         "forged\\n\\r\\t\\x01\\x1b\\x7f\\x00\\x85\\u2028\\n end\r\n"));

    // The label keeps the line break the program put into it; the
    // description has none left.
    LogErrMsg(QStringLiteral("LoadFG\r\npvSQL:select 1"),
              Failure(-1, QStringLiteral("ERROR: x\nLINE 1: \x0c\r\n**記錄時間 - forged")));
    const QByteArray log = errorLog();
    EXPECT_EQ(log.count("\r\n"), 7) << log.toStdString();
    int entries = 0;
    for (const QByteArray &line : log.split('\n'))
        entries += line.startsWith("**") ? 1 : 0;
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(log.contains(kChuLiChengXu + ": (LoadFG\r\npvSQL:select 1)\r\n"));
    EXPECT_TRUE(
        log.contains("     ERROR: x\\nLINE 1: \\x0c\\r\\n**" + kJiLuShiJian + " - forged\r\n"));
    EXPECT_EQ(logLineText(QStringLiteral("S01 店 C:\\x")), QStringLiteral("S01 店 C:\\x"));
}

TEST_F(ErrorLogTest, FailingActivityLogGoesToTheErrorLog)
{
    globals().gLogFile = dir.filePath(QStringLiteral("missing/rzt0301.LOG"));

    WriteLog(QStringLiteral("Retry count = 2"));

    EXPECT_TRUE(errorLog().contains("(WriteLog)"));
    EXPECT_TRUE(ui.events.isEmpty());
}

TEST_F(ErrorLogTest, AppendsToAnExistingLog)
{
    test::writeAll(globals().gErrFile, "earlier\r\n");
    LogErrMsg(QStringLiteral("InitRZT"), Failure(1, QStringLiteral("x")));
    EXPECT_TRUE(errorLog().startsWith("earlier\r\n**"));
}

// A LOG folder shared by several users (sticky, everybody may write): a
// symbolic link at the error log's name and a FIFO at the activity log's
// are refused and said on standard error; the file the link leads to stays
// as it was, the FIFO does not hold the program up, and the box is shown.
TEST_F(ErrorLogTest, ALinkOrAFifoAtALogsNameIsRefusedAndSaid)
{
    const QString folder = dir.filePath(QStringLiteral("LOG"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
    const QString victim = dir.filePath(QStringLiteral("notes.txt"));
    test::writeAll(victim, "notes\n");
    ASSERT_TRUE(QFile::link(victim, globals().gErrFile));
    ASSERT_EQ(::mkfifo(QFile::encodeName(globals().gLogFile).constData(), 0666), 0);

    ::testing::internal::CaptureStderr();
    ShowErrMsg(QStringLiteral("fmRZT0301_cmdPrintRptF_Click"), Failure(5, QStringLiteral("x")));
    WriteLog(QStringLiteral("Retry count = 1"));
    const QString said = QString::fromStdString(::testing::internal::GetCapturedStderr());

    EXPECT_EQ(test::readAll(victim), QByteArray("notes\n"));
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(said.contains(globals().gErrFile + QStringLiteral(" is a symbolic link")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(globals().gLogFile + QStringLiteral(" is not a regular file")))
        << said.toStdString();
}

// A new log is readable by the user's group at most, whatever the umask
// allows; a narrower umask narrows it further.
TEST_F(ErrorLogTest, ANewLogIsNeverWiderThanReadableByTheGroup)
{
    const struct
    {
        mode_t umask;
        unsigned mode;
    } cases[] = {{0, 0640}, {022, 0640}, {027, 0640}, {077, 0600}};
    for (const auto &c : cases) {
        QFile::remove(globals().gErrFile);
        const mode_t previousMask = ::umask(c.umask);
        LogErrMsg(QStringLiteral("InitRZT"), Failure(1, QStringLiteral("x")));
        ::umask(previousMask);
        struct stat info
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(globals().gErrFile).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode) << "umask " << c.umask;
    }
}

} // namespace
