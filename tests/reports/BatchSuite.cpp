/*
 * Starts the batch program and its helper tools for the tests, each in a folder of its own. create
 * runs rzt-demo to build the suite, then records the head-office connection and a snapshot of the
 * settings store in m_settings. handOff, useUpHandOver, setReportOption and rememberCriteria write
 * that snapshot back, change the store, then take a new snapshot. run and spawn write the snapshot
 * back before every start, so each start sees the same store. create comes first, because the
 * other calls use the connection and the snapshot it records. runProcess starts every child
 * process except the one spawn starts.
 */
#include "BatchSuite.h"

#include "reports/CriteriaMemory.h"

#include "db/Connection.h"
#include "db/Query.h"
#include "shell/SettingsStore.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>

namespace rzt::test {

namespace {

// Under the sanitizers a start of the program takes a few seconds; a run
// that takes minutes hangs.
constexpr int kRunTimeoutMs = 180000;

// What the helpers read from a finished child process.
struct ProcessResult
{
    // Stays -1 unless the child started and then ended normally within the timeout.
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits up to kRunTimeoutMs to start and again to finish. A child that crashes or is ended by a
// signal keeps exitCode -1 but keeps its output. A child that never starts gets only the start
// error in err.
ProcessResult runProcess(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &environment, qint64 fileSizeLimit = 0)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // A limit of zero or less means no limit.
    if (fileSizeLimit > 0) {
        // As on a nearly full disk: writes past the limit fail with EFBIG
        // instead of ending the program.
        process.setChildProcessModifier([fileSizeLimit] {
            ::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limits are both set, so the child cannot raise its own. Because
            // SIGXFSZ is ignored, a write that would cross, say, 6000 bytes fails with EFBIG and
            // the program carries on to handle it.
            const rlimit limit {static_cast<rlim_t>(fileSizeLimit),
                                static_cast<rlim_t>(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    process.start(program, arguments);
    process.closeWriteChannel();
    ProcessResult result;
    if (!process.waitForStarted(kRunTimeoutMs)) {
        result.err = QStringLiteral("cannot start %1: %2").arg(program, process.errorString());
        return result;
    }
    // The killed child is reaped before its pipes are read. The timeout marker goes first, and 496
    // appends what the child wrote on stderr after it.
    if (!process.waitForFinished(kRunTimeoutMs)) {
        process.kill();
        process.waitForFinished(10000);
        result.err = QStringLiteral("<killed after %1 s>\n").arg(kRunTimeoutMs / 1000);
    } else if (process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err += QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace

// Matches within a single line of stderr, so text that holds a newline never matches.
bool BatchRun::saidOnStderr(const QString &text) const
{
    const QStringList lines = err.split(QLatin1Char('\n'));
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&](const QString &line) { return line.contains(text); });
}

bool BatchRun::saidOnStdout(const QString &text) const
{
    const QStringList lines = out.split(QLatin1Char('\n'));
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&](const QString &line) { return line.contains(text); });
}

// Makes settings, run and out under the folder m_dir gives, then sets run and settings to 0700.
BatchSuite::BatchSuite()
{
    QDir root(m_dir.path());
    for (const char *sub : {"settings", "run", "out"})
        root.mkpath(QLatin1String(sub));
    // A runtime folder must be private, or Qt complains about it; the
    // settings store is refused in a folder others may write.
    for (const char *sub : {"run", "settings"})
        QFile::setPermissions(path(QLatin1String(sub)),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
}

QString BatchSuite::settingsFile() const
{
    return path(QStringLiteral("settings/settings.ini"));
}

QString BatchSuite::output(const QString &name) const
{
    return path(QStringLiteral("out/") + name);
}

::testing::AssertionResult BatchSuite::create(const Options &options)
{
    // Seed 3 and one day keep the demo data the same on every run. The store count and the
    // provider come from options. rzt-demo writes its settings store at settingsFile().
    QStringList arguments = {path(QStringLiteral("suite")),
                             QStringLiteral("--seed"),
                             QStringLiteral("3"),
                             QStringLiteral("--stores"),
                             QString::number(options.stores),
                             QStringLiteral("--days"),
                             QStringLiteral("1"),
                             QStringLiteral("--provider"),
                             options.provider,
                             QStringLiteral("--settings"),
                             settingsFile()};
    if (!options.postgres.isEmpty())
        arguments << QStringLiteral("--postgres") << options.postgres;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("RZT_DB_PASSWORD"));
    const ProcessResult demo = runProcess(QStringLiteral(RZT_DEMO_EXE), arguments, env);
    if (demo.exitCode != 0)
        return ::testing::AssertionFailure()
            << "rzt-demo ended with " << demo.exitCode << ": " << demo.err.toStdString();
    // An SQLite connection string to the demo's HQ.db, or else the given PostgreSQL connection
    // string as it stands.
    m_headOffice = options.postgres.isEmpty()
        ? QStringLiteral("Provider=SQLite;Data Source=") + path(QStringLiteral("suite/DAT/HQ.db"))
        : options.postgres;
    // The store as rzt-demo left it. Every later start writes this snapshot back.
    m_settings = readAll(settingsFile());
    return ::testing::AssertionSuccess();
}

void BatchSuite::writeSettingsFile(const QStringList &paramLines) const
{
    // Replaces the whole file, in the system codepage with CR LF endings. For example,
    // {"Calendar=YYYY/MM/DD"} gives "[PARAM]\r\nCalendar=YYYY/MM/DD\r\n".
    writeAll(path(QStringLiteral("suite/DAT/IDPARAM.INI")),
             toSystemCodepage(QStringLiteral("[PARAM]\r\n")
                              + paramLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

void BatchSuite::execute(const QStringList &statements) const
{
    // Each call opens its own connection and runs the statements in the given order.
    db::Connection cnn(m_headOffice);
    cnn.open();
    for (const QString &statement : statements)
        cnn.execute(statement);
}

void BatchSuite::holdTwoStores(const QString &calendar) const
{
    // Leaves exactly two stores, S01 and S02, and one sales row for S01 on 2024/03/01.
    execute({
        QStringLiteral("delete from Store"),
        QStringLiteral("insert into Store (StoreID, StoreName, ZoneNo, ListNo, CompNo) values "
                       "('S01', '一店', '01', 1, 'S01'), ('S02', '二店', '01', 2, 'S02')"),
        QStringLiteral("delete from DSales"),
        QStringLiteral("insert into DSales (StoreID, OPDate, SalesNet, CheckAmt, CustTotal) "
                       "values ('S01', '2024/03/01 00:00:00', 100, 100, 1)"),
    });
    writeSettingsFile({QStringLiteral("Calendar=") + calendar});
}

void BatchSuite::execute(const QString &statement, const QString &value) const
{
    // db::Query takes the connection as a shared pointer, hence make_shared here.
    auto cnn = std::make_shared<db::Connection>(m_headOffice);
    cnn->open();
    db::Query query(cnn, statement, 0, 0);
    query.setParameter(value);
    query.execute();
}

::testing::AssertionResult BatchSuite::handOff(const QString &headOfficeConnection)
{
    // Restores the snapshot first, so rzt-handoff reads the menu connection from the store as the
    // suite last left it. Its result becomes the new snapshot only when it ends with 0.
    writeAll(settingsFile(), m_settings);
    const QString menu
        = SettingsStore(settingsFile())
              .read(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("IDMENUCNTSTR"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("RZT_DB_PASSWORD"));
    const ProcessResult handoff = runProcess(
        QStringLiteral(RZT_HANDOFF_EXE),
        {QStringLiteral("--settings"), settingsFile(), QStringLiteral("--user"),
         QStringLiteral("DEMO"), QStringLiteral("--group"), QStringLiteral("ADMIN"),
         QStringLiteral("--menu"), menu, QStringLiteral("--connection"), headOfficeConnection},
        env);
    if (handoff.exitCode != 0)
        return ::testing::AssertionFailure()
            << "rzt-handoff ended with " << handoff.exitCode << ": " << handoff.err.toStdString();
    m_settings = readAll(settingsFile());
    return ::testing::AssertionSuccess();
}

void BatchSuite::useUpHandOver()
{
    writeAll(settingsFile(), m_settings);
    // Takes the menu connection, group and user out of SYS/ID. The store then looks as it does
    // after a start has cleared the hand-off, as the comment at 705 describes.
    SettingsStore(settingsFile())
        .take(QStringLiteral("SYS"), QStringLiteral("ID"),
              {QStringLiteral("IDMENUCNTSTR"), QStringLiteral("GrpID"), QStringLiteral("UserID")});
    m_settings = readAll(settingsFile());
}

void BatchSuite::setReportOption(const QString &key, const QString &value)
{
    // Same restore, change and snapshot order as handOff. Without the restore, a store changed by
    // an earlier run would be edited instead.
    writeAll(settingsFile(), m_settings);
    SettingsStore(settingsFile())
        .write(QStringLiteral("QM3"), QStringLiteral("QM0301"), key, value);
    m_settings = readAll(settingsFile());
}

void BatchSuite::rememberCriteria(const std::function<void(reports::CriteriaMemory &)> &change)
{
    writeAll(settingsFile(), m_settings);
    // The change works through a CriteriaMemory over the restored store. Whatever it writes ends
    // up in the new snapshot.
    reports::CriteriaMemory memory {SettingsStore(settingsFile())};
    change(memory);
    m_settings = readAll(settingsFile());
}

QProcessEnvironment BatchSuite::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Absolute paths, so the child does not depend on its working directory.
    env.insert(QStringLiteral("RZT_PROGRAM_DIR"), path(QStringLiteral("suite/BIN")));
    env.insert(QStringLiteral("RZT_SETTINGS_DIR"), path(QStringLiteral("settings")));
    // The one-instance lock lives here: suites of tests running side by
    // side must not take each other for a second copy.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The batch mode's messages follow the locale: English unless a test
    // asks for another language, whatever the machine's.
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // Inserted last, so a value given to setEnvironment replaces the default above. For example,
    // setting LANG wins over C.UTF-8.
    env.insert(m_extraEnvironment);
    return env;
}

void BatchSuite::setEnvironment(const QString &name, const QString &value)
{
    m_extraEnvironment.insert(name, value);
}

// Returns without waiting, with stdin, stdout and stderr on /dev/null. The caller must reap the
// pid with waitpid. The pid is -1 when the start fails.
pid_t BatchSuite::spawn(const QStringList &arguments) const
{
    writeAll(settingsFile(), m_settings);
    // posix_spawn does not search PATH, so argv[0] must be the executable's full path.
    std::vector<QByteArray> argumentBytes {QByteArrayLiteral(RZT_EXECUTABLE), "report"};
    for (const QString &argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<QByteArray> environmentBytes;
    for (const QString &entry : environment().toStringList())
        environmentBytes.push_back(entry.toLocal8Bit());
    // Pointers are taken only after both byte vectors are complete, so no later push_back can move
    // the arrays they point into. Those vectors outlive the posix_spawn call.
    std::vector<char *> argv;
    for (QByteArray &bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (QByteArray &bytes : environmentBytes)
        envp.push_back(bytes.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // Set explicitly, so a failed start always reports -1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

BatchRun BatchSuite::run(const QStringList &arguments, qint64 fileSizeLimit) const
{
    // Every start consumes the hand-off (the rights check clears the menu
    // connection), so each run gets the store as the menu program left it.
    writeAll(settingsFile(), m_settings);
    // "report" is put before the caller's arguments. The limit reaches runProcess unchanged.
    const ProcessResult result = runProcess(QStringLiteral(RZT_EXECUTABLE),
                                            QStringList {QStringLiteral("report")} + arguments,
                                            environment(), fileSizeLimit);
    return BatchRun {result.exitCode, result.out, result.err};
}

QStringList BatchSuite::csvLines(const QString &file, TextEncoding encoding) const
{
    // A missing file counts as a test failure and gives an empty list.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no file " << file.toStdString();
        return {};
    }
    const QByteArray bytes = in.readAll();
    const QString text
        = encoding == TextEncoding::Utf8 ? QString::fromUtf8(bytes) : fromSystemCodepage(bytes);
    // Reports a failure, but still returns the lines, when the text does not end in CR LF or when
    // any '\n' lacks its '\r'.
    if (!text.endsWith(QStringLiteral("\r\n"))
        || text.count(QLatin1Char('\n')) != text.count(QStringLiteral("\r\n")))
        ADD_FAILURE() << "lines of " << file.toStdString() << " do not all end in CR LF";
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // Drops the empty piece after the last CR LF. For example, "a\r\nb\r\n" gives ["a", "b"], and
    // an empty file gives an empty list after its failure is reported.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QString BatchSuite::errorLog() const
{
    const QString file = path(QStringLiteral("suite/LOG/rzt0301.ERR"));
    // An empty string when the program has logged no error yet.
    return QFile::exists(file) ? fromSystemCodepage(readAll(file)) : QString();
}

QStringList BatchSuite::activityLog() const
{
    const QString file = path(QStringLiteral("suite/LOG/rzt0301.LOG"));
    if (!QFile::exists(file))
        return {};
    // Empty lines are dropped, so a line holds one entry.
    return fromSystemCodepage(readAll(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QString pdfText(const QString &file)
{
    // "-" sends the text to stdout, in UTF-8.
    const ProcessResult text
        = runProcess(QStringLiteral("pdftotext"),
                     {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")},
                     QProcessEnvironment::systemEnvironment());
    // A failed or missing pdftotext gives an empty string rather than a test failure.
    return text.exitCode == 0 ? text.out : QString();
}

QString pdfTitle(const QString &file)
{
    const ProcessResult info = runProcess(QStringLiteral("pdfinfo"), {file},
                                          QProcessEnvironment::systemEnvironment());
    // MultilineOption makes ^ and $ match at each line of pdfinfo's output. The first Title line
    // is used, trimmed.
    const QRegularExpression title(QStringLiteral("^Title: *(.*)$"),
                                   QRegularExpression::MultilineOption);
    return info.exitCode == 0 ? title.match(info.out).captured(1).trimmed() : QString();
}

bool pdfIsLandscape(const QString &file)
{
    const ProcessResult info
        = runProcess(QStringLiteral("pdfinfo"), {file}, QProcessEnvironment::systemEnvironment());
    static const QRegularExpression size(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+))"));
    const QRegularExpressionMatch match = size.match(info.out);
    if (info.exitCode != 0 || !match.hasMatch()) {
        ADD_FAILURE() << "pdfinfo cannot read " << file.toStdString() << ": "
                      << info.err.toStdString();
        return false;
    }
    // Landscape when the first page size reported is wider than tall. For example, "Page size: 842
    // x 595 pts" gives true, and 595 x 842 gives false.
    return match.captured(1).toDouble() > match.captured(2).toDouble();
}

} // namespace rzt::test
