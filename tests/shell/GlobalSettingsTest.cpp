/*
 * Tests InitGlobal, which reads the settings file into the process-wide globals() and builds the
 * file paths around the program folder. Each test makes a suite folder with BIN, DAT and LOG side
 * by side and points ProgramLocation at BIN. Each test also starts from a default GlobalSettings,
 * because InitGlobal writes into globals() and also changes the current directory; TearDown
 * restores both. Message boxes go to a ScopedRecordingUi, so a reported problem shows up as an
 * entry in ui.boxes.
 */
#include "shell/GlobalSettings.h"
#include "shell/Codepage.h"
#include "shell/ErrorLog.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rzt;

namespace {

// A suite folder: BIN (the program folder), DAT and LOG side by side.
class GlobalSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(suite.isValid());
        QDir root(suite.path());
        root.mkpath(QStringLiteral("BIN"));
        root.mkpath(QStringLiteral("DAT"));
        root.mkpath(QStringLiteral("LOG"));
        where = {suite.filePath(QStringLiteral("BIN")), QStringLiteral("rzt0301")};
        saved = globals();
        savedCurrent = QDir::currentPath();
        // Starting from a default-constructed GlobalSettings keeps values left by an earlier test
        // from passing for ones InitGlobal read.
        globals() = GlobalSettings();
    }
    void TearDown() override
    {
        QDir::setCurrent(savedCurrent);
        globals() = saved;
    }

    void writeSettings(const QString &text)
    {
        // Encoded with toSystemCodepage so the file holds the bytes InitGlobal reads back,
        // including non-ASCII values such as the customer name.
        test::writeAll(suite.filePath(QStringLiteral("DAT/IDPARAM.INI")), toSystemCodepage(text));
    }

    QTemporaryDir suite;
    ProgramLocation where;
    GlobalSettings saved;
    QString savedCurrent;
    test::ScopedRecordingUi ui;
};

TEST_F(GlobalSettingsTest, WithoutSettingsFileTheDefaultsHold)
{
    // DAT holds no IDPARAM.INI, so these are defaults InitGlobal sets itself, and a missing file
    // raises no box.
    InitGlobal(kSettingsFileName, where);

    const GlobalSettings &g = globals();
    EXPECT_EQ(g.gCustName, QString());
    EXPECT_EQ(g.gCalendar, QStringLiteral("YYYY/MM/DD"));
    EXPECT_EQ(g.gDateSep, QStringLiteral("/"));
    EXPECT_EQ(g.gLogoFile, QString());
    EXPECT_EQ(g.gAmtFmt, QStringLiteral("#,##0"));
    EXPECT_EQ(g.gDateQuote, QStringLiteral("'"));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(GlobalSettingsTest, PathsAndValuesFromTheSettingsFile)
{
    writeSettings(
        QStringLiteral("[PARAM]\r\nCustName=好味道烘焙坊\r\nCalendar=CC/MM/DD\r\nDateSep=.\r\n"
                       "LogoFile=C:\\logo.bmp\r\nAmtFmt=#,##0.0\r\n"));

    InitGlobal(kSettingsFileName, where);

    const GlobalSettings &g = globals();
    // The paths are built from the program folder with "/../" and are not cleaned, so they compare
    // as plain strings.
    EXPECT_EQ(g.gIniFile, where.folder + QStringLiteral("/../DAT/IDPARAM.INI"));
    EXPECT_EQ(g.gLogFile, where.folder + QStringLiteral("/../LOG/rzt0301.LOG"));
    EXPECT_EQ(g.gErrFile, where.folder + QStringLiteral("/../LOG/rzt0301.ERR"));
    EXPECT_EQ(QDir::currentPath(), QDir(where.folder).canonicalPath());
    EXPECT_EQ(g.gCustName, QStringLiteral("好味道烘焙坊"));
    EXPECT_EQ(g.gCalendar, QStringLiteral("CC/MM/DD"));
    EXPECT_EQ(g.gDateSep, QStringLiteral("."));
    EXPECT_EQ(g.gLogoFile, QStringLiteral("C:\\logo.bmp"));
    EXPECT_EQ(g.gAmtFmt, QStringLiteral("#,##0.0"));
}

TEST_F(GlobalSettingsTest, OversizedLogsAreBegunAnewAtStartUp)
{
    const QString errFile = suite.filePath(QStringLiteral("LOG/rzt0301.ERR"));
    const QString logFile = suite.filePath(QStringLiteral("LOG/rzt0301.LOG"));
    // The ERR file is one byte larger than the LOG file, which sits exactly at the limit. The ERR
    // file is deleted, while the LOG file is kept and later appended to.
    test::writeAll(errFile, QByteArray(1024001, 'e'));
    test::writeAll(logFile, QByteArray(1024000, 'l'));

    InitGlobal(kSettingsFileName, where);
    EXPECT_FALSE(QFile::exists(errFile));
    EXPECT_EQ(QFile(logFile).size(), 1024000);

    WriteLog(QStringLiteral("Retry count = 1"));
    EXPECT_GT(QFile(logFile).size(), 1024000); // appended to, not replaced
}

TEST_F(GlobalSettingsTest, UnreachableProgramFolderIsReportedAndTheRestSkipped)
{
    where.folder = suite.filePath(QStringLiteral("NOPE"));
    // The program folder does not exist, so InitGlobal shows one box naming itself and stops
    // before setting the defaults, leaving gCalendar empty.
    InitGlobal(kSettingsFileName, where);

    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes.front().text.contains(QStringLiteral("(InitGlobal)")));
    EXPECT_EQ(globals().gCalendar, QString());
}

TEST_F(GlobalSettingsTest, AFileOfRandomBytesIsNamedAndItsLinesAreNotUsed)
{
    // Bytes as a damaged file holds them, among them lines that would read
    // as settings.
    QByteArray bytes;
    // A fixed-seed generator, so the same bytes are written on every run.
    quint32 state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 24);
    }
    // Lines that would read as settings, placed inside the noise. The checks below show they are
    // ignored because the whole file is rejected.
    bytes.insert(100, "\r\n[PARAM]\r\nCalendar=\x01\x02\r\nAmtFmt=\x9f\r\n");
    test::writeAll(suite.filePath(QStringLiteral("DAT/IDPARAM.INI")), bytes);

    InitGlobal(kSettingsFileName, where);

    ASSERT_EQ(ui.boxes.size(), 1u);
    const QString text = ui.boxes.front().text;
    EXPECT_TRUE(text.contains(QDir::cleanPath(suite.filePath(QStringLiteral("DAT/IDPARAM.INI")))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("is not a text file"))) << text.toStdString();
    // The box names the file as not being text and says nothing about dates, so the planted
    // Calendar line was never read as a setting.
    EXPECT_FALSE(text.contains(QStringLiteral("date"), Qt::CaseInsensitive)) << text.toStdString();
    const GlobalSettings &g = globals();
    EXPECT_EQ(g.gCalendar, QStringLiteral("YYYY/MM/DD"));
    EXPECT_EQ(g.gDateSep, QStringLiteral("/"));
    EXPECT_EQ(g.gAmtFmt, QStringLiteral("#,##0"));
    EXPECT_EQ(g.gErrFile, where.folder + QStringLiteral("/../LOG/rzt0301.ERR"));
    EXPECT_TRUE(QFile::exists(g.gErrFile)); // the entry is in the error log too

    // A file of text, an end-of-file mark after it, is read as before.
    writeSettings(QStringLiteral("[PARAM]\r\nCalendar=CC/MM/DD\r\n\x1a"));
    ui.boxes.clear();
    // Text followed by the 0x1a end-of-file mark is accepted, so the same file name now yields
    // CC/MM/DD without a box.
    InitGlobal(kSettingsFileName, where);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(globals().gCalendar, QStringLiteral("CC/MM/DD"));
}

TEST(TrimLogFile, DeletesOnlyFilesAboveTheLimit)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small"));
    const QString large = dir.filePath(QStringLiteral("large"));
    test::writeAll(small, QByteArray(2048, 'x'));
    test::writeAll(large, QByteArray(2049, 'x'));
    // The limit is counted in units of 1024 bytes: with 2, a 2048-byte file is kept, a 2049-byte
    // file is deleted, and a missing file is passed over without failing.
    TrimLogFile(small, 2);
    TrimLogFile(large, 2);
    TrimLogFile(dir.filePath(QStringLiteral("missing")), 2);
    EXPECT_TRUE(QFile::exists(small));
    EXPECT_FALSE(QFile::exists(large));
}

} // namespace
