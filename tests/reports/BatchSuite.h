#pragma once

#include "shell/Codepage.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace rzt::reports {
class CriteriaMemory;
} // namespace rzt::reports

namespace rzt::test {

// How one start of the program in batch mode ended.
struct BatchRun
{
    int exitCode = -1; // -1 when it crashed or had to be killed
    QString out;
    QString err;

    // Whether a line of standard error holds text.
    bool saidOnStderr(const QString &text) const;
    // Whether a line of standard output holds text.
    bool saidOnStdout(const QString &text) const;
};

// A demo suite folder of a test's own, made by rzt-demo, in which the test
// replaces the rows the reports read and then runs the program's batch
// mode: "rzt0301 report ID ...". Every suite has its own program folder,
// settings store and runtime folder, so that tests may run side by side.
class BatchSuite
{
public:
    struct Options
    {
        int stores = 3;
        QString provider = QStringLiteral("sqlite"); // "sqlite" or "jet"
        // A "Provider=PostgreSQL;..." string with its password: the head
        // office goes there instead of DAT/HQ.db.
        QString postgres;
    };

    BatchSuite();
    BatchSuite(const BatchSuite &) = delete;
    BatchSuite &operator=(const BatchSuite &) = delete;

    // Runs rzt-demo and keeps the settings store it wrote.
    ::testing::AssertionResult create(const Options &options);
    ::testing::AssertionResult create() { return create(Options()); }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    // A file name in the suite's output folder.
    QString output(const QString &name) const;

    // Writes the settings file DAT/IDPARAM.INI in the suite's code page:
    // section [PARAM] with the given "key=value" lines.
    void writeSettingsFile(const QStringList &paramLines) const;

    // Runs statements on the head-office database (the SQLite file, or the
    // PostgreSQL schema given to create()). Throws Failure.
    void execute(const QStringList &statements) const;
    // Stores S01 and S02 of zone 01 in the store table, and one day of sales
    // of S01 (2024/03/01: 100, one customer), dates shown in calendar
    // ("CC/MM/DD", "YYYY/MM/DD").
    void holdTwoStores(const QString &calendar) const;
    // Runs one statement on the head office with value bound to its one
    // "?" (a value no literal can carry, e.g. one holding U+0000).
    void execute(const QString &statement, const QString &value) const;

    // Hands the program a different head-office connection string, as the
    // menu program would (rzt-handoff; the password is taken out of the
    // string and stored scrambled).
    ::testing::AssertionResult handOff(const QString &headOfficeConnection);

    // Leaves the settings store as a start that used up the hand-over
    // leaves it: no menu connection, user or group.
    void useUpHandOver();

    // Sets one of the report options the menu program keeps for the
    // program in the settings store ("QM3"/"QM0301": chkFreeAmt2,
    // chkPayType3NI, chkTaxIsSales).
    void setReportOption(const QString &key, const QString &value);
    // Changes what the desktop program keeps of its user in the settings
    // store (the last criteria, the named sets), as its window does.
    void rememberCriteria(const std::function<void(reports::CriteriaMemory &)> &change);

    // Starts "rzt0301 report <arguments>" with the settings store as the
    // menu program left it, and waits for its end. With a file-size limit
    // (bytes) every write of the program past it fails, as on a full disk.
    BatchRun run(const QStringList &arguments, qint64 fileSizeLimit = 0) const;
    // Starts "rzt0301 report <arguments>" as run() does, with its standard
    // output and error going nowhere, and answers its process id (-1 when it
    // cannot be started): the test waits for it (waitpid) itself.
    pid_t spawn(const QStringList &arguments) const;

    // A variable of the environment of the runs from now on.
    void setEnvironment(const QString &name, const QString &value);

    // The lines of a comma-separated file written by the program, decoded;
    // fails the test when a line does not end in CR LF.
    QStringList csvLines(const QString &file, TextEncoding encoding = TextEncoding::Big5) const;

    // The error log LOG/rzt0301.ERR, decoded; "" when there is none.
    QString errorLog() const;
    // The lines of the activity log LOG/rzt0301.LOG, decoded.
    QStringList activityLog() const;

    // The environment of the program's runs: the suite's program folder,
    // settings store and runtime folder.
    QProcessEnvironment environment() const;
    // How the tests reach the head office (a connection string).
    const QString &headOffice() const { return m_headOffice; }

private:
    QString settingsFile() const;

    QTemporaryDir m_dir;
    QString m_headOffice; // how the tests reach the head office
    QByteArray m_settings; // the settings store as the menu program left it
    QProcessEnvironment m_extraEnvironment;
};

// What pdftotext reads from a PDF file; "" when it cannot.
QString pdfText(const QString &file);
// The title of a PDF file (pdfinfo); "" when it has none or cannot be read.
QString pdfTitle(const QString &file);
// Whether the first page of a PDF file is wider than high (pdfinfo).
bool pdfIsLandscape(const QString &file);

} // namespace rzt::test
