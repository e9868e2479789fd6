/*
 * Runs benchmark sides as separate processes and turns their times into one result row. runProcess
 * forks a child that execs rzt_bench_spawn with a fixed descriptor for the peak memory and the
 * program to run; a self-timed program may also write its seconds to descriptor 3. run does a
 * warm-up pair, cuts the rounds to fit a time budget, alternates which side goes first, and takes
 * medians and a verdict. It prints the row on standard output while progress and failures go to
 * standard error. fail ends the whole process at once.
 */
#include "Harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace rzt::bench {

namespace {

// reportSeconds writes to descriptor 3 only when RZT_BENCH_SECONDS_FD says "3", the value
// runProcess sets in each self-timed child.
constexpr int kSecondsFd = 3;
constexpr const char *kSecondsVariable = "RZT_BENCH_SECONDS_FD";

// For example, "rzt_db_bench" becomes "db".
QString benchName()
{
    const QStringList args = QCoreApplication::arguments();
    QString name = args.isEmpty() ? QStringLiteral("bench") : QFileInfo(args.first()).fileName();
    if (name.startsWith(QLatin1String("rzt_")))
        name = name.mid(4);
    if (name.endsWith(QLatin1String("_bench")))
        name.chop(6);
    return name;
}

// Where the children's standard error goes, to show when one fails.
QString errorLog()
{
    // One temporary file for the whole bench, opened once. Each child truncates it on open, so it
    // holds only the standard error of the latest child.
    static QTemporaryFile file(QDir::tempPath() + QStringLiteral("/rzt-bench-stderr-XXXXXX"));
    if (!file.isOpen() && !file.open())
        fail(QStringLiteral("cannot make a file in %1").arg(QDir::tempPath()));
    return file.fileName();
}

// Passed to rzt_bench_spawn as its first argument, naming where it should write the peak.
constexpr int kPeakFd = 4;

// Runs one process and answers its time and peak memory. The process is the
// child of rzt_bench_spawn, which reports the child's peak through a pipe.
Sample runProcess(const Process &process)
{
    // storage keeps the bytes alive so the argv pointers stay valid until execv. The resulting
    // argv is: spawn, "4", program, then the arguments.
    std::vector<QByteArray> storage;
    storage.push_back(QByteArrayLiteral(RZT_BENCH_SPAWN));
    storage.push_back(QByteArray::number(kPeakFd));
    storage.push_back(QFile::encodeName(process.program));
    for (const QString &argument : process.arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &bytes : storage)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);
    // Everything the child needs is converted before fork, so the child itself only calls setenv,
    // open, dup2 and exec.
    std::vector<std::pair<QByteArray, QByteArray>> environment;
    for (const auto &[name, value] : process.environment)
        environment.emplace_back(name.toUtf8(), value.toUtf8());
    const QByteArray input
        = QFile::encodeName(process.input.isEmpty() ? QStringLiteral("/dev/null") : process.input);
    const QByteArray log = QFile::encodeName(errorLog());

    int seconds[2] = {-1, -1};
    // O_CLOEXEC stops every pipe end from passing into the exec'd program, except the ones the
    // child dup2s onto fixed numbers.
    if (process.selfTimed && pipe2(seconds, O_CLOEXEC) != 0)
        fail(QStringLiteral("pipe failed"));
    int peak[2] = {-1, -1};
    if (pipe2(peak, O_CLOEXEC) != 0)
        fail(QStringLiteral("pipe failed"));

    // The child must not write out what this process still holds.
    std::fflush(stdout);
    std::fflush(stderr);
    // Taken before fork, so the wall time includes starting the spawn helper.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        fail(QStringLiteral("fork failed"));
    if (pid == 0) {
        for (const auto &[name, value] : environment)
            setenv(name.constData(), value.constData(), 1);
        const int in = open(input.constData(), O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        const int err = open(log.constData(), O_WRONLY | O_TRUNC);
        // Exit status 127 makes the parent report this child as failed, with the log.
        if (in < 0 || out < 0 || err < 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Out of the way of the fixed numbers first, so that neither dup2
        // below overwrites the other's source.
        const int peakWrite = fcntl(peak[1], F_DUPFD_CLOEXEC, 10);
        const int secondsWrite = process.selfTimed ? fcntl(seconds[1], F_DUPFD_CLOEXEC, 10) : -1;
        dup2(peakWrite, kPeakFd); // dup2 clears close-on-exec
        if (process.selfTimed) {
            dup2(secondsWrite, kSecondsFd);
            // "3" has to match kSecondsFd, because reportSeconds compares the variable with it.
            setenv(kSecondsVariable, "3", 1);
        } else {
            // Removing a value inherited from this process's own environment stops a wall-timed
            // child from writing to descriptor 3.
            unsetenv(kSecondsVariable);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes its write ends so that the reads below reach end-of-file once the child
    // side has exited.
    if (process.selfTimed)
        close(seconds[1]);
    close(peak[1]);
    int status = 0;
    const pid_t reaped = waitpid(pid, &status, 0);
    Sample sample;
    // Wall time up to the reap. For a self-timed process it is replaced by the reported seconds.
    sample.seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QByteArray peakText;
    {
        char buffer[64];
        ssize_t n = 0;
        while ((n = read(peak[0], buffer, sizeof buffer)) > 0)
            peakText.append(buffer, n);
        close(peak[0]);
    }
    // Text that does not parse as a number gives 0.
    sample.peakKiB = peakText.trimmed().toLong();
    QByteArray reported;
    if (process.selfTimed) {
        char buffer[64];
        ssize_t n = 0;
        while ((n = read(seconds[0], buffer, sizeof buffer)) > 0)
            reported.append(buffer, n);
        close(seconds[0]);
    }
    // Failure covers a wait that returned another pid, a child killed by a signal, or a nonzero
    // exit. The message shows the last 4000 bytes of the log and at most 300 characters of the
    // arguments.
    if (reaped != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        QFile file(errorLog());
        file.open(QIODevice::ReadOnly);
        const QByteArray text = file.readAll().right(4000);
        fail(QStringLiteral("%1 %2 failed (%3 %4):\n%5")
                 .arg(QFileInfo(process.program).fileName(), process.arguments.join(u' ').left(300),
                      WIFSIGNALED(status) ? QStringLiteral("signal") : QStringLiteral("status"))
                 .arg(WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status))
                 .arg(QString::fromUtf8(text)));
    }
    if (process.selfTimed) {
        bool ok = false;
        // A self-timed process that wrote nothing, or no number, ends the bench.
        sample.seconds = reported.trimmed().toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("%1 reported no time").arg(process.program));
    }
    return sample;
}

QString seconds(double value)
{
    // 123.456 prints as "123.5" and 1.23456 as "1.235".
    return value >= 100 ? QString::number(value, 'f', 1) : QString::number(value, 'f', 3);
}

QString mebibytes(long kib)
{
    // 1536 KiB prints as "1.5".
    return QString::number(double(kib) / 1024, 'f', 1);
}

} // namespace

// An unset, zero or negative value falls back to 21.
int defaultRounds()
{
    const int rounds = qEnvironmentVariableIntValue("RZT_BENCH_ROUNDS");
    return rounds > 0 ? rounds : 21;
}

double budgetSeconds()
{
    const int budget = qEnvironmentVariableIntValue("RZT_BENCH_BUDGET");
    return budget > 0 ? budget : 1500;
}

bool quick(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--quick"))
        || qEnvironmentVariableIntValue("RZT_BENCH_QUICK") == 1;
}

// prepare runs before the processes and outside their timing. Seconds add up; the peak is the
// largest single process's.
Sample runSide(const Side &side)
{
    if (side.prepare)
        side.prepare();
    Sample total;
    for (const Process &process : side.processes) {
        const Sample one = runProcess(process);
        total.seconds += one.seconds;
        total.peakKiB = std::max(total.peakKiB, one.peakKiB);
    }
    return total;
}

Result run(const Measure &measure)
{
    progress(measure.name + QStringLiteral(": warm-up"));
    // The warm-up pair is not counted. It sets the expected cost of one round for the budget.
    const Sample warmProgram = runSide(measure.program);
    const Sample warmFloor = runSide(measure.floor);
    const int asked = measure.rounds > 0 ? measure.rounds : defaultRounds();
    const double budget = measure.budgetSeconds > 0 ? measure.budgetSeconds : budgetSeconds();
    const double pair = warmProgram.seconds + warmFloor.seconds;
    int rounds = asked;
    QString note = measure.note;
    // Example: 21 rounds asked, a pair taking 100 s and a 1500 s budget gives 2100 > 1500, so 15
    // rounds with a note. With a 500 s pair, int(3) is raised to minRounds 5, which still exceeds
    // the budget.
    if (pair * asked > budget) {
        rounds = std::min(asked, std::max(measure.minRounds, int(budget / pair)));
        if (rounds < asked) {
            if (!note.isEmpty())
                note += QStringLiteral("; ");
            note += QStringLiteral("%1 rounds instead of %2 to fit the %3 s budget")
                        .arg(rounds)
                        .arg(asked)
                        .arg(budget);
        }
    }

    std::vector<double> ratios, programTimes, floorTimes;
    Result result;
    result.rounds = rounds;
    for (int round = 0; round < rounds; ++round) {
        Sample program, floor;
        // Even rounds run the program first and odd rounds the floor first, so neither side always
        // gets the warmer machine.
        if (round % 2 == 0) {
            program = runSide(measure.program);
            floor = runSide(measure.floor);
        } else {
            floor = runSide(measure.floor);
            program = runSide(measure.program);
        }
        ratios.push_back(program.seconds / floor.seconds);
        programTimes.push_back(program.seconds);
        floorTimes.push_back(floor.seconds);
        result.programPeakKiB = std::max(result.programPeakKiB, program.peakKiB);
        result.floorPeakKiB = std::max(result.floorPeakKiB, floor.peakKiB);
        progress(QStringLiteral("%1: round %2/%3: %4 %5 s, %6 %7 s")
                     .arg(measure.name)
                     .arg(round + 1)
                     .arg(rounds)
                     .arg(measure.program.name, seconds(program.seconds), measure.floor.name,
                          seconds(floor.seconds)));
    }
    // Each median is taken on its own, so the ratio need not equal programSeconds / floorSeconds.
    result.programSeconds = median(programTimes);
    result.floorSeconds = median(floorTimes);
    result.ratio = median(ratios);
    result.ratioMin = *std::min_element(ratios.begin(), ratios.end());
    result.ratioMax = *std::max_element(ratios.begin(), ratios.end());

    QString goal = QStringLiteral("-");
    result.verdict = QStringLiteral("-");
    if (measure.goal == Goal::Time) {
        goal = QStringLiteral("time <= %1x").arg(measure.goalRatio);
        result.verdict
            = result.ratio <= measure.goalRatio ? QStringLiteral("met") : QStringLiteral("MISSED");
    } else if (measure.goal == Goal::Memory) {
        const double peakRatio = double(result.programPeakKiB) / double(result.floorPeakKiB);
        goal = QStringLiteral("peak <= %1x (%2x)")
                   .arg(measure.goalRatio)
                   .arg(QString::number(peakRatio, 'f', 2));
        result.verdict
            = peakRatio <= measure.goalRatio ? QStringLiteral("met") : QStringLiteral("MISSED");
    } else if (measure.goal == Goal::PeakPerUnit && measure.units > 0) {
        const double perUnit
            = double(result.programPeakKiB - result.floorPeakKiB) * 1024.0 / measure.units;
        goal = QStringLiteral("peak growth <= %1 B/%2 (%3 B)")
                   .arg(measure.goalRatio)
                   .arg(measure.unitName, QString::number(perUnit, 'f', 0));
        result.verdict
            = perUnit <= measure.goalRatio ? QStringLiteral("met") : QStringLiteral("MISSED");
    }

    // The row scripts/bench gathers: tab-separated, after the word "row".
    const QStringList cells {
        QStringLiteral("row"),
        measure.name,
        measure.program.name,
        seconds(result.programSeconds),
        measure.floor.name,
        seconds(result.floorSeconds),
        QString::number(result.ratio, 'f', 2),
        QString::number(result.ratioMin, 'f', 2),
        QString::number(result.ratioMax, 'f', 2),
        QString::number(rounds),
        mebibytes(result.programPeakKiB),
        mebibytes(result.floorPeakKiB),
        goal,
        result.verdict,
        note.isEmpty() ? QStringLiteral("-") : note,
    };
    // Written as one buffer and flushed, so scripts/bench sees the whole row before any later
    // output.
    const QByteArray line = cells.join(u'\t').toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
    return result;
}

void reportSeconds(double value)
{
    // Anything other than 3, including unset, means no harness is listening, so nothing is
    // written.
    if (qEnvironmentVariableIntValue(kSecondsVariable) != kSecondsFd)
        return;
    const QByteArray text = QByteArray::number(value, 'f', 9) + '\n';
    if (write(kSecondsFd, text.constData(), size_t(text.size())) != text.size())
        std::fputs("cannot report the time\n", stderr);
}

void fail(const QString &message)
{
    // Flushes the rows already printed before exiting, so they are not lost.
    std::fflush(stdout);
    std::fprintf(stderr, "%s bench: %s\n", qPrintable(benchName()), qPrintable(message));
    std::exit(1);
}

void progress(const QString &text)
{
    std::fprintf(stderr, "[%s] %s\n", qPrintable(benchName()), qPrintable(text));
    std::fflush(stderr);
}

int intOption(const QStringList &arguments, const QString &name, const char *environment,
              int fallback)
{
    // An option present on the command line wins, even if its value does not parse, which gives 0.
    // The environment value counts only when positive.
    const qsizetype at = arguments.indexOf(name);
    if (at >= 0 && at + 1 < arguments.size())
        return arguments[at + 1].toInt();
    const int value = qEnvironmentVariableIntValue(environment);
    return value > 0 ? value : fallback;
}

// Takes its own copy to sort. {3,1,2} gives 2, {4,1,3,2} gives 2.5 and an empty list gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace rzt::bench
