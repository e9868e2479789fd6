#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// The benchmarks' common frame: a measure compares this program with its
// floor, the least work that gives the same result. Both sides are whole
// processes, each started by the small rzt_bench_spawn (fork, exec, wait4,
// so its peak memory is its own and not the harness's), run in
// alternated order (the side that goes first swaps every round) over a
// number of rounds after one warm-up run of each. Each measure ends in one
// machine-readable row on standard output that scripts/bench gathers into
// the table; progress goes to standard error.
namespace rzt::bench {

// One process of a side.
struct Process
{
    QString program; // absolute path
    QStringList arguments;
    std::map<QString, QString> environment; // set on top of the bench's own
    QString input; // file for standard input; /dev/null when empty
    // The process times the part that matters itself and reports it with
    // reportSeconds(); otherwise its wall time from start to end counts.
    bool selfTimed = false;
};

// One side of a measure: its processes run one after the other; their
// times add up, the peak memory is the largest of their peaks.
struct Side
{
    QString name;
    std::vector<Process> processes;
    // Runs before each run of the side, untimed (a hand-over to consume).
    std::function<void()> prepare;
};

enum class Goal {
    None,
    Time, // the median of the per-round time ratios
    Memory, // the ratio of the peaks
    // The peak's growth from the floor to the program per unit of work the
    // program does beyond the floor's (Measure::units), in bytes, at most
    // goalRatio.
    PeakPerUnit,
};

struct Measure
{
    QString name; // the row's first cell
    Side program;
    Side floor;
    int rounds = 0; // 0: defaultRounds()
    Goal goal = Goal::None;
    double goalRatio = 0;
    // With Goal::PeakPerUnit: how many units (table lines, ...) the program
    // does beyond the floor, and what they are called.
    double units = 0;
    QString unitName;
    QString note; // shown after the row
    // Fewer rounds when one warm-up pair takes so long that the rounds asked
    // for would outlast this many seconds (never fewer than minRounds).
    double budgetSeconds = 0; // 0: budgetSeconds()
    int minRounds = 5;
};

struct Sample
{
    double seconds = 0;
    long peakKiB = 0;
};

struct Result
{
    int rounds = 0;
    double programSeconds = 0; // medians
    double floorSeconds = 0;
    double ratio = 0; // median of the per-round ratios program / floor
    double ratioMin = 0;
    double ratioMax = 0;
    long programPeakKiB = 0; // largest over the rounds
    long floorPeakKiB = 0;
    QString verdict; // "met", "MISSED" or "-"
};

// RZT_BENCH_ROUNDS, else 21.
int defaultRounds();
// RZT_BENCH_BUDGET (seconds per measure), else 1,500.
double budgetSeconds();
// --quick on the command line or RZT_BENCH_QUICK=1: smaller data sets.
bool quick(const QStringList &arguments);

// Runs every process of side once; a process that fails (exit status other
// than 0) ends the bench with its standard error.
Sample runSide(const Side &side);

// Runs a measure and prints its row. Answers the figures.
Result run(const Measure &measure);

// For a self-timed process: reports the seconds of its measured part to
// the harness (a no-op when not started by it).
void reportSeconds(double seconds);

// Ends the bench with a message on standard error.
[[noreturn]] void fail(const QString &message);

// A line of progress on standard error, with the bench's name.
void progress(const QString &text);

// The value of an option "--name value" or of the environment variable,
// else fallback.
int intOption(const QStringList &arguments, const QString &name, const char *environment,
              int fallback);

double median(std::vector<double> values);

} // namespace rzt::bench
