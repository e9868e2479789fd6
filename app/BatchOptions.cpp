/*
 * Turns the arguments that follow "report" into BatchOptions. withPrintQueue first rewrites a bare
 * --print. A QCommandLineParser built by BatchParser then reads the arguments, and
 * parseBatchOptions checks the options one after another, answering the first problem's message or
 * an empty string when all of them pass; with --help it answers empty and only fills helpText.
 * periodDays and batchToday turn a --period into a pair of days counted from today, and $RZT_TODAY
 * can fix today. Output paths are made absolute and checked before any report runs, and two
 * outputs that resolve to one file are refused.
 */
#include "BatchOptions.h"

#include "shell/SafeFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

namespace rzt::batch {

namespace {

// A message of the batch mode's own, in its language (BatchTranslation.h).
QString tr(const char *english)
{
    return QCoreApplication::translate("rzt0301", english);
}

// What tells two output names apart: the file they end up writing, with
// links, "." and ".." resolved as far as the path exists.
QString sameFileKey(const QString &path)
{
    // canonicalFilePath is empty while the file does not exist yet, so the key then falls back to
    // the canonical folder plus the file name; if the folder does not resolve either, the
    // unresolved absolute path is used. For example, out.pdf under a link to /data gives
    // "/data/out.pdf" whether or not it exists yet.
    const QFileInfo info(path);
    const QString existing = info.canonicalFilePath();
    if (!existing.isEmpty())
        return existing;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

// The batch mode's options, with the descriptions that --help shows.
struct BatchParser
{
    QCommandLineParser parser;
    const QCommandLineOption from {
        QStringLiteral("from"),
        QStringLiteral("First day, as the suite shows dates (e.g. 115/11/01 under a ROC "
                       "calendar) or as YYYY-MM-DD."),
        QStringLiteral("DATE")};
    const QCommandLineOption to {QStringLiteral("to"),
                                 QStringLiteral("Last day, in the same forms as --from."),
                                 QStringLiteral("DATE")};
    const QCommandLineOption year {
        QStringLiteral("year"),
        QStringLiteral("Year of reports B and C, as the suite shows years (115 under a ROC "
                       "calendar), or \"this\" or \"last\"."),
        QStringLiteral("YEAR")};
    const QCommandLineOption period {
        QStringLiteral("period"),
        QStringLiteral("Dates relative to today, in place of --from and --to: today, "
                       "yesterday, this-week, last-week (weeks run Monday to Sunday), "
                       "this-month, last-month, this-year, last-year (these two also set "
                       "--year). Today is $RZT_TODAY (YYYY-MM-DD) when set."),
        QStringLiteral("PERIOD")};
    const QCommandLineOption stores {
        QStringLiteral("stores"),
        QStringLiteral("Store codes separated by commas, exactly as the head office's store "
                       "table holds them, or \"all\" for every store of every listed zone."),
        QStringLiteral("LIST|all")};
    const QCommandLineOption preset {
        QStringLiteral("preset"),
        QStringLiteral("Starts from the criteria set saved under NAME in the desktop program "
                       "(dates, year, stores, the two check boxes); the options given beside "
                       "it override its values. Without it nothing the window kept is used."),
        QStringLiteral("NAME")};
    const QCommandLineOption addFree {
        QStringLiteral("add-free"),
        QStringLiteral("Ticks \"總額含招待\" (totals include complimentary sales).")};
    const QCommandLineOption withHeadOffice {
        QStringLiteral("with-head-office"),
        QStringLiteral("Ticks \"含總部\" (invoice details include the head office).")};
    const QCommandLineOption charts {
        QStringLiteral("charts"),
        QStringLiteral("Ticks \"附圖表\" (the document gets a page per chart after the "
                       "table: reports B, C, E and F).")};
    const QCommandLineOption pdf {QStringLiteral("pdf"),
                                  QStringLiteral("Writes the document as a PDF file."),
                                  QStringLiteral("FILE")};
    const QCommandLineOption csv {QStringLiteral("csv"),
                                  QStringLiteral("Writes the export grid as a CSV file."),
                                  QStringLiteral("FILE")};
    const QCommandLineOption xlsx {QStringLiteral("xlsx"),
                                   QStringLiteral("Writes the export grid as an XLSX workbook."),
                                   QStringLiteral("FILE")};
    const QCommandLineOption csvEncoding {
        QStringLiteral("csv-encoding"),
        QStringLiteral("Encoding of the CSV file; the settings file's ExportEncoding when "
                       "not given."),
        QStringLiteral("big5|utf-8")};
    const QCommandLineOption print {
        QStringLiteral("print"),
        QStringLiteral("Prints the document on the CUPS queue QUEUE (the default queue when "
                       "no name follows), with the report's title as the job's name."),
        QStringLiteral("QUEUE")};
    const QCommandLineOption quiet {
        QStringLiteral("quiet"),
        QStringLiteral("Says nothing when the report was produced; failures are always said "
                       "on standard error.")};
    const QCommandLineOption help {QStringList {QStringLiteral("h"), QStringLiteral("help")},
                                   QStringLiteral("Show this help.")};

    BatchParser()
    {
        // Reads "-pdf" as "--pdf" instead of the three short options -p -d -f, which is why
        // withPrintQueue also recognises "-print".
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({from, to, year, period, stores, preset, addFree, withHeadOffice, charts,
                           pdf,
                           csv, xlsx, csvEncoding, print, quiet, help});
    }
};

// "--print" takes the next argument as its queue unless none follows or
// the next is an option: then it stands for the default queue ("").
QStringList withPrintQueue(const QStringList &arguments)
{
    QStringList out;
    // The parser would take whatever follows --print as its value, even "--pdf". So ["--print",
    // "--pdf", "a.pdf"] becomes ["--print=", "--pdf", "a.pdf"]. A queue whose name begins with '-'
    // has to be given as --print=NAME, and "--print=NAME" passes through unchanged.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const bool bare
            = argument == QLatin1String("--print") || argument == QLatin1String("-print");
        if (bare && (i + 1 == arguments.size() || arguments.at(i + 1).startsWith(u'-')))
            out << QStringLiteral("--print=");
        else
            out << argument;
    }
    return out;
}

// parseBatchOptions matches these names without regard to case, and periodNames lists them in this
// order in its error message.
const struct
{
    const char *name;
    Period period;
} kPeriods[] = {
    {"today", Period::Today},          {"yesterday", Period::Yesterday},
    {"this-week", Period::ThisWeek},   {"last-week", Period::LastWeek},
    {"this-month", Period::ThisMonth}, {"last-month", Period::LastMonth},
    {"this-year", Period::ThisYear},   {"last-year", Period::LastYear},
};

QString periodNames()
{
    QStringList names;
    for (const auto &entry : kPeriods)
        names << QLatin1String(entry.name);
    return names.join(u' ');
}

} // namespace

std::pair<QDate, QDate> periodDays(Period period, const QDate &today)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. A Thursday (4) therefore steps back 3 days
    // to its Monday, and a Sunday (7) steps back 6, so a week always runs Monday to Sunday.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate firstOfMonth(today.year(), today.month(), 1);
    switch (period) {
    case Period::Today:
        return {today, today};
    case Period::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case Period::ThisWeek:
        return {monday, monday.addDays(6)};
    case Period::LastWeek:
        return {monday.addDays(-7), monday.addDays(-1)};
    case Period::ThisMonth:
        // One month on, less one day, is the month's last day whatever its length, February of a
        // leap year included. In January, LastMonth's addMonths(-1) lands on December of the
        // previous year.
        return {firstOfMonth, firstOfMonth.addMonths(1).addDays(-1)};
    case Period::LastMonth:
        return {firstOfMonth.addMonths(-1), firstOfMonth.addDays(-1)};
    case Period::ThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case Period::LastYear:
        return {QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    }
    // Reached only by a value outside the enumerators handled above.
    return {today, today};
}

bool isYearPeriod(Period period)
{
    return period == Period::ThisYear || period == Period::LastYear;
}

QDate batchToday()
{
    // When RZT_TODAY is unset or empty, the current date is used. A value that is not YYYY-MM-DD
    // gives an invalid QDate, which runBatch refuses as a usage error.
    const QString fixed = qEnvironmentVariable("RZT_TODAY");
    if (fixed.isEmpty())
        return QDate::currentDate();
    return QDate::fromString(fixed, Qt::ISODate);
}

QString parseBatchOptions(const QStringList &arguments, BatchOptions &options)
{
    BatchParser batch;
    QCommandLineParser &parser = batch.parser;
    const QCommandLineOption &from = batch.from;
    const QCommandLineOption &to = batch.to;
    const QCommandLineOption &year = batch.year;
    const QCommandLineOption &period = batch.period;
    const QCommandLineOption &stores = batch.stores;
    const QCommandLineOption &addFree = batch.addFree;
    const QCommandLineOption &withHeadOffice = batch.withHeadOffice;
    const QCommandLineOption &charts = batch.charts;
    const QCommandLineOption &pdf = batch.pdf;
    const QCommandLineOption &csv = batch.csv;
    const QCommandLineOption &xlsx = batch.xlsx;
    const QCommandLineOption &csvEncoding = batch.csvEncoding;
    const QCommandLineOption &print = batch.print;
    const QCommandLineOption &help = batch.help;
    // QCommandLineParser::parse treats the first element as the program's name, so one is put in
    // front of the arguments.
    if (!parser.parse(QStringList {QStringLiteral("rzt0301")} + withPrintQueue(arguments)))
        return parser.errorText();
    // Checked before any report is required, so "report --help" works without an ID; the caller
    // prints helpText when it is set.
    if (parser.isSet(help)) {
        options.helpText = parser.helpText();
        return {};
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return tr("no report named (A B C D E F G H QCARD MVP)");
    if (positional.size() > 1)
        return tr("unexpected argument \"%1\"").arg(positional.at(1));
    const auto id = reports::reportIdFromText(positional.first());
    if (!id)
        return tr("unknown report \"%1\" (A B C D E F G H QCARD MVP)").arg(positional.first());
    options.report = *id;

    // QCommandLineParser::value keeps only the last of repeated values, so a repeat would
    // otherwise pass unnoticed. The flags are left out of this check because repeating one changes
    // nothing.
    for (const QCommandLineOption *single : {&from, &to, &year, &period, &stores, &batch.preset,
                                             &pdf, &csv, &xlsx, &csvEncoding, &print}) {
        if (parser.values(*single).size() > 1)
            return tr("--%1 given more than once").arg(single->names().first());
    }
    if (parser.isSet(from))
        options.from = parser.value(from);
    if (parser.isSet(to))
        options.to = parser.value(to);
    if (parser.isSet(year))
        options.year = parser.value(year);
    if (parser.isSet(period)) {
        const QString name = parser.value(period).trimmed();
        // The loop does not stop at a match, but the names are distinct, so at most one entry
        // matches.
        for (const auto &entry : kPeriods) {
            if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
                options.period = entry.period;
        }
        if (!options.period)
            return tr("--period: unknown period \"%1\" (%2)").arg(name, periodNames());
        // The period sets the dates; dates given beside it would be
        // silently overridden or override it.
        for (const QCommandLineOption *dates : {&from, &to}) {
            if (parser.isSet(*dates))
                return tr("--period and --%1 both name the dates; give one of them")
                    .arg(dates->names().first());
        }
        // Only this-year and last-year clash with --year; any other period may be given beside it.
        if (isYearPeriod(*options.period) && parser.isSet(year))
            return tr("--period %1 and --year both name the year; give one of them").arg(name);
    }
    if (parser.isSet(stores)) {
        const QString list = parser.value(stores).trimmed();
        // "all" is stored as an empty list, which fillCriteria treats as "select every store".
        // That differs from leaving stores unset, which keeps the preset's or the start stores.
        if (list.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
            options.stores = QStringList(); // every store
        } else {
            QStringList codes;
            for (const QString &code : list.split(u',')) {
                // Codes are trimmed, and an empty one such as the middle of "S1,,S2" or the end of
                // "S1," refuses the whole list.
                if (code.trimmed().isEmpty())
                    return tr("--stores: an empty store code in \"%1\"").arg(list);
                codes << code.trimmed();
            }
            options.stores = codes;
        }
    }
    if (parser.isSet(batch.preset)) {
        const QString name = parser.value(batch.preset).trimmed();
        // A name that is only spaces trims to empty and is refused here, not looked up.
        if (name.isEmpty())
            return tr("--preset needs the name of a saved criteria set");
        options.preset = name;
    }
    options.addFree = parser.isSet(addFree);
    options.withHeadOffice = parser.isSet(withHeadOffice);
    options.charts = parser.isSet(charts);

    // Answers an error message or an empty string. The path is made absolute against the current
    // directory before the checks, in the order folder, not replaceable, parent folder missing;
    // only the first failing check is reported.
    const auto output = [&](const QCommandLineOption &option, QString &path) -> QString {
        if (!parser.isSet(option))
            return {};
        const QString value = parser.value(option);
        if (value.isEmpty())
            return tr("--%1 needs a file name").arg(option.names().first());
        path = QFileInfo(value).absoluteFilePath();
        if (QFileInfo(path).isDir())
            return tr("--%1: %2 is a folder").arg(option.names().first(), value);
        // A FIFO or a device would be replaced by an ordinary file.
        if (const QString reason = notReplaceableReason(path); !reason.isEmpty())
            return tr("--%1: %2; choose another file").arg(option.names().first(), reason);
        // Found before the report runs rather than after it.
        if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
            return tr("--%1: there is no folder %2")
                .arg(option.names().first(), QFileInfo(path).absolutePath());
        return {};
    };
    // Checked in the order pdf, csv, xlsx; the first failing output ends the parse.
    for (const auto &[option, path] :
         {std::pair {&pdf, &options.pdf}, std::pair {&csv, &options.csv},
          std::pair {&xlsx, &options.xlsx}}) {
        if (const QString error = output(*option, *path); !error.isEmpty())
            return error;
    }
    // One file cannot take two outputs: the second would replace the first.
    QHash<QString, QString> outputs;
    // The hash maps each file key to the option that named it first, so the message names both
    // options. For example, --pdf out and --csv ./out resolve to the same key and are refused.
    for (const auto &[option, path] :
         {std::pair {&pdf, &options.pdf}, std::pair {&csv, &options.csv},
          std::pair {&xlsx, &options.xlsx}}) {
        if (path->isEmpty())
            continue;
        const QString name = option->names().first();
        const QString key = sameFileKey(*path);
        if (outputs.contains(key))
            return tr("--%1 and --%2 name the same file %3").arg(outputs.value(key), name, *path);
        outputs.insert(key, name);
    }
    // An empty queue, as withPrintQueue makes for a bare --print, stands for the default queue. A
    // named queue is trimmed of surrounding spaces.
    if (parser.isSet(print))
        options.printQueue = parser.value(print).trimmed();
    options.quiet = parser.isSet(batch.quiet);
    // A nightly job that writes nothing would look done.
    if (!options.hasOutput())
        return tr("no output named: give --pdf, --csv, --xlsx or --print");
    // The encoding is checked whenever it is given, even when no --csv is named.
    if (parser.isSet(csvEncoding)) {
        TextEncoding encoding;
        if (!parseTextEncoding(parser.value(csvEncoding), &encoding))
            return tr("--csv-encoding: \"%1\" is neither big5 nor utf-8")
                .arg(parser.value(csvEncoding));
        options.csvEncoding = encoding;
    }
    return {};
}

} // namespace rzt::batch
