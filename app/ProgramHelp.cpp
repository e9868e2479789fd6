/*
 * Builds the program's whole --help text. A QCommandLineParser holding the three top-level options
 * gives their lines. The batch mode's option lines come from running parseBatchOptions() on
 * "--help" and cutting its own help line out. Fixed sections follow for reports, dates,
 * environment, files, exit statuses and examples. Prose is laid out by wrapped(), which fills
 * lines up to 79 columns. table() lines up name and description columns on top of it.
 */
#include "ProgramHelp.h"

#include "BatchOptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace rzt::batch {

namespace {

// The option lines of a parser's help text, without its usage line.
QString optionLines(const QString &helpText)
{
    // "Options:\n" is nine characters long, so mid(start + 9) begins at the first option line.
    // trimmed() strips that line's indentation, which callers put back with "  ". With no heading
    // the result is empty.
    const qsizetype start = helpText.indexOf(QLatin1String("Options:\n"));
    return start < 0 ? QString() : helpText.mid(start + 9).trimmed();
}

// text in lines of at most 79 columns, each begun with indent, the first
// with first instead (of the same width) when given.
QString wrapped(const QString &text, const QString &indent, const QString &first = {})
{
    QString out;
    QString line = first.isEmpty() ? indent : first;
    bool empty = true;
    // Splitting on single spaces with SkipEmptyParts collapses runs of spaces into one.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The width counts the indent too. With a four-space indent, a line "    abc" (7) and a
        // 72-character word give 7 + 1 + 72 = 80, so the word starts a new line. The empty check
        // keeps a word wider than the limit on a line of its own instead of leaving an empty line
        // before it.
        if (!empty && line.size() + 1 + word.size() > 79) {
            out += line + QLatin1Char('\n');
            line = indent;
            empty = true;
        }
        line += (empty ? QString() : QStringLiteral(" ")) + word;
        empty = false;
    }
    // Empty text still yields the first prefix and a newline.
    return out + line + QLatin1Char('\n');
}

// A titled list of names and their descriptions, the descriptions lined up.
QString table(const char *title, const std::initializer_list<std::pair<const char *, const char *>> &rows)
{
    // Descriptions start at column width + 4: two spaces, then the name padded to width + 2,
    // matching the indent of the continuation lines. For the exit statuses the longest name,
    // "128+N", gives width 5: "0" becomes "  0      " and its description starts at column 9.
    qsizetype width = 0;
    for (const auto &[name, text] : rows)
        width = std::max(width, QString::fromUtf8(name).size());
    QString out = QString::fromUtf8(title) + QStringLiteral(":\n");
    const QString indent(width + 4, QLatin1Char(' '));
    for (const auto &[name, text] : rows)
        out += wrapped(QString::fromUtf8(text), indent,
                       QStringLiteral("  ") + QString::fromUtf8(name).leftJustified(width + 2));
    // The trailing empty line separates this section from the next.
    return out + QLatin1Char('\n');
}

} // namespace

QString programHelp()
{
    // This parser only provides help text; it never processes the real arguments.
    QCommandLineParser program;
    program.addOption(QCommandLineOption(
        QStringLiteral("launch"),
        QStringLiteral("Start the desktop program as the menu program would: hand over the user "
                       "kept by \"rzt-handoff --remember\", asking for the database password in a "
                       "dialog when none is stored, then open the main window.")));
    program.addOption(QCommandLineOption(QStringLiteral("version"),
                                         QStringLiteral("Show the program's version.")));
    program.addOption(QCommandLineOption(QStringList {QStringLiteral("h"), QStringLiteral("help")},
                                         QStringLiteral("Show this help.")));

    BatchOptions batch;
    // Only helpText is wanted here; the error text returned is ignored.
    parseBatchOptions({QStringLiteral("--help")}, batch);
    // The removal below takes out the "-h, --help" line together with the lines that continue it,
    // each indented by ten or more spaces.
    QString batchOptions = optionLines(batch.helpText);
    // The batch mode's own --help is the same text as the program's.
    batchOptions.remove(QRegularExpression(QStringLiteral("\\n *-h, --help[^\\n]*(\\n {10,}[^\\n]*)*")));

    QString help = QStringLiteral("Usage: rzt0301 [--launch]\n"
                                  "  or:  rzt0301 report ID [OPTION]...\n"
                                  "  or:  rzt0301 --version | --help\n\n");
    // An empty indent makes the introduction start at column 0.
    help += wrapped(QStringLiteral(
                        "The head-office revenue reports of the point-of-sale back office. "
                        "Without arguments rzt0301 is the desktop program: it takes over the user "
                        "that the suite's menu program (or rzt-handoff) handed over, checks the "
                        "user's rights and opens the main window. With \"report ID\" it runs one "
                        "report in batch mode through the same start-up and writes it as PDF, CSV "
                        "and/or XLSX."),
                    QString())
        + QLatin1Char('\n');
    // "  " restores the indentation that optionLines() trimmed from the first option line.
    help += QStringLiteral("Options:\n  ") + optionLines(program.helpText()) + QStringLiteral("\n\n");
    help += QStringLiteral("Batch options:\n  ") + batchOptions + QStringLiteral("\n\n");
    help += table("Reports",
                  {{"A", "營收彙總表, revenue summary (dates, stores)"},
                   {"B", "年營收統計表, annual revenue (year, stores)"},
                   {"C", "年營收總額統計表, annual gross revenue (year, stores)"},
                   {"D", "部門彙總表, department summary (dates, stores)"},
                   {"E", "單店營業額統計表, turnover by shift (dates, stores)"},
                   {"F", "區間營業額統計表, period revenue (dates, stores)"},
                   {"G", "折扣統計表, discounts by reason (dates, stores)"},
                   {"H", "收銀機發票明細表, register invoices (dates, stores)"},
                   {"QCARD", "Q卡未消費明細表, dormant Q-card members (dates, stores)"},
                   {"MVP", "MVP未核銷票券報表, unredeemed MVP tickets (every store)"}});
    // Unlike table(), this prose is indented by two spaces throughout.
    help += QStringLiteral("Dates:\n")
        + wrapped(QStringLiteral(
                      "The dates of --from and --to are typed as in the date fields, in the "
                      "calendar of the settings file (key Calendar): 115/12/01, 1151201 or 951201 "
                      "for ROC dates, 2026/12/01 or 20261201 for western ones; 6, 7 or 8 bare "
                      "digits get their separators. YYYY-MM-DD (2026-12-01) is taken whatever the "
                      "calendar; with --period both days are counted from today. Left out, "
                      "they are the first and last day of this month, and the year of --year is "
                      "this year."),
                  QStringLiteral("  "))
        + QLatin1Char('\n');
    help += table(
        "Environment",
        {{"RZT_PROGRAM_DIR", "The program folder (the suite's BIN) instead of the one found from "
                             "the executable or from /etc/qm-suite/suite.conf."},
         {"RZT_SETTINGS_DIR", "The folder of the settings store settings.ini."},
         {"XDG_CONFIG_HOME", "The settings store is $XDG_CONFIG_HOME/qm-suite/settings.ini "
                             "(default ~/.config)."},
         {"XDG_RUNTIME_DIR", "The folder of the one-copy lock of the desktop program."},
         {"RZT_STATEMENT_PLAN", "per-day: reports D and E run one statement per store and day."},
         {"RZT_TODAY", "YYYY-MM-DD: the day --period and --year this|last count from (tests, "
                       "reruns of a missed night); the system's date otherwise."},
         {"RZT_PRINT_TO_FILE", "FILE: --print writes a PDF file instead of a print job (tests)."}});
    help += table(
        "Files",
        {{"/etc/qm-suite/suite.conf", "SuiteDir=FOLDER names the suite folder of the installed "
                                      "program (default /srv/qm-suite)."},
         {"BIN/IDMSG.MDB", "The message catalogue (key IDMSG of the settings file)."},
         {"BIN/Report.xlsx", "The template of the workbooks, when there is one."},
         {"DAT/IDPARAM.INI", "The settings file, section [PARAM]."},
         {"LOG/rzt0301.ERR", "The error log (Big5, CR LF)."},
         {"LOG/rzt0301.LOG", "The activity log (Big5, CR LF)."},
         {"~/.config/qm-suite/", "settings.ini: the settings store that the menu program and "
                                 "rzt-handoff write. The desktop program keeps its user's last "
                                 "criteria and export folder there ([RZT0301\\Last]), and the "
                                 "criteria sets saved with 儲存 ([RZT0301\\Presets]), which "
                                 "--preset NAME reads; the batch mode reads nothing else of "
                                 "them."}});
    help += table(
        "Exit status",
        {{"0", "The report was produced (the desktop program: it ended normally)."},
         {"2", "Usage error: also no output named, a store code the store table does not "
               "hold, an unknown print queue, a --preset that is not saved."},
         {"3", "The run stopped at a check of its criteria (the message is on standard error)."},
         {"4", "The run failed (see the error log), also when the report went on after a "
               "failed statement; no output is written."},
         {"5", "Start-up ended the program: connection, a missing file, rights, no hand-over."},
         {"6", "The outputs were written, but some stores could not be read."},
         {"128+N", "The run was ended by signal N; no output was replaced."}});
    // The examples are fixed text, not wrapped, so each command stays on one line.
    help += QStringLiteral(
        "Examples:\n"
        "  rzt0301 report F --from 115/11/01 --to 115/11/30 --stores all --pdf f.pdf --xlsx f.xlsx\n"
        "\n"
        "  RZT_PROGRAM_DIR=$HOME/demo/BIN rzt0301 report B --year 115 --stores S01,S03 --csv b.csv\n"
        "\n"
        "  rzt0301 report F --period last-month --stores all --pdf /srv/reports/f.pdf --quiet\n"
        "\n"
        "  rzt0301 report A --preset 北區 --period last-month --xlsx a.xlsx\n");
    return help;
}

} // namespace rzt::batch
