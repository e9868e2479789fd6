#include "BatchOptions.h"

#include "shell/SafeFile.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QHash>

namespace rzt::batch {

namespace {

// What tells two output names apart: the file they end up writing, with
// links, "." and ".." resolved as far as the path exists.
QString sameFileKey(const QString &path)
{
    const QFileInfo info(path);
    const QString existing = info.canonicalFilePath();
    if (!existing.isEmpty())
        return existing;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

} // namespace

QString parseBatchOptions(const QStringList &arguments, BatchOptions &options)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption from(
        QStringLiteral("from"),
        QStringLiteral("First day of the range, typed as in the date field (see Dates)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption to(
        QStringLiteral("to"),
        QStringLiteral("Last day of the range, typed as in the date field (see Dates)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption year(
        QStringLiteral("year"),
        QStringLiteral("Year of reports B and C: a ROC year under a ROC calendar, a western one "
                       "otherwise."),
        QStringLiteral("TEXT"));
    const QCommandLineOption stores(
        QStringLiteral("stores"),
        QStringLiteral("Store codes separated by commas, in that order, or \"all\" for every "
                       "store of every zone."),
        QStringLiteral("LIST"));
    const QCommandLineOption addFree(QStringLiteral("add-free"),
                                     QStringLiteral("Tick \"總額含招待\" (totals with the free "
                                                    "items)."));
    const QCommandLineOption withHeadOffice(
        QStringLiteral("with-head-office"),
        QStringLiteral("Tick \"含總部\": report H lists the head office's own invoices first."));
    const QCommandLineOption pdf(QStringLiteral("pdf"),
                                 QStringLiteral("Write the document as PDF to FILE."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("Write the report's table as CSV to FILE."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption xlsx(
        QStringLiteral("xlsx"),
        QStringLiteral("Write the report's table as an .xlsx workbook to FILE (a copy of "
                       "Report.xlsx in the program folder when there is one)."),
        QStringLiteral("FILE"));
    const QCommandLineOption csvEncoding(
        QStringLiteral("csv-encoding"),
        QStringLiteral("Encoding of the CSV file; ExportEncoding of the settings file by "
                       "default, else big5."),
        QStringLiteral("big5|utf-8"));
    parser.addOptions(
        {from, to, year, stores, addFree, withHeadOffice, pdf, csv, xlsx, csvEncoding});
    const QCommandLineOption help(QStringList {QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    if (!parser.parse(QStringList {QStringLiteral("rzt0301")} + arguments))
        return parser.errorText();
    if (parser.isSet(help)) {
        options.helpText = parser.helpText();
        return {};
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return QStringLiteral("no report named (A B C D E F G H QCARD MVP)");
    if (positional.size() > 1)
        return QStringLiteral("unexpected argument \"%1\"").arg(positional.at(1));
    const auto id = reports::reportIdFromText(positional.first());
    if (!id)
        return QStringLiteral("unknown report \"%1\" (A B C D E F G H QCARD MVP)")
            .arg(positional.first());
    options.report = *id;

    for (const QCommandLineOption *single :
         {&from, &to, &year, &stores, &pdf, &csv, &xlsx, &csvEncoding}) {
        if (parser.values(*single).size() > 1)
            return QStringLiteral("--%1 given more than once").arg(single->names().first());
    }
    if (parser.isSet(from))
        options.from = parser.value(from);
    if (parser.isSet(to))
        options.to = parser.value(to);
    if (parser.isSet(year))
        options.year = parser.value(year);
    if (parser.isSet(stores)) {
        const QString list = parser.value(stores).trimmed();
        if (list.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
            options.stores = QStringList(); // every store
        } else {
            QStringList codes;
            for (const QString &code : list.split(u',')) {
                if (code.trimmed().isEmpty())
                    return QStringLiteral("--stores: an empty store code in \"%1\"").arg(list);
                codes << code.trimmed();
            }
            options.stores = codes;
        }
    }
    options.addFree = parser.isSet(addFree);
    options.withHeadOffice = parser.isSet(withHeadOffice);

    const auto output = [&](const QCommandLineOption &option, QString &path) -> QString {
        if (!parser.isSet(option))
            return {};
        const QString value = parser.value(option);
        if (value.isEmpty())
            return QStringLiteral("--%1 needs a file name").arg(option.names().first());
        path = QFileInfo(value).absoluteFilePath();
        if (QFileInfo(path).isDir())
            return QStringLiteral("--%1: %2 is a folder").arg(option.names().first(), value);
        // A FIFO or a device would be replaced by an ordinary file.
        if (const QString reason = notReplaceableReason(path); !reason.isEmpty())
            return QStringLiteral("--%1: %2; choose another file")
                .arg(option.names().first(), reason);
        // Found before the report runs rather than after it.
        if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
            return QStringLiteral("--%1: there is no folder %2")
                .arg(option.names().first(), QFileInfo(path).absolutePath());
        return {};
    };
    for (const auto &[option, path] :
         {std::pair {&pdf, &options.pdf}, std::pair {&csv, &options.csv},
          std::pair {&xlsx, &options.xlsx}}) {
        if (const QString error = output(*option, *path); !error.isEmpty())
            return error;
    }
    // One file cannot take two outputs: the second would replace the first.
    QHash<QString, QString> outputs;
    for (const auto &[option, path] :
         {std::pair {&pdf, &options.pdf}, std::pair {&csv, &options.csv},
          std::pair {&xlsx, &options.xlsx}}) {
        if (path->isEmpty())
            continue;
        const QString name = option->names().first();
        const QString key = sameFileKey(*path);
        if (outputs.contains(key))
            return QStringLiteral("--%1 and --%2 name the same file %3")
                .arg(outputs.value(key), name, *path);
        outputs.insert(key, name);
    }
    if (parser.isSet(csvEncoding)) {
        TextEncoding encoding;
        if (!parseTextEncoding(parser.value(csvEncoding), &encoding))
            return QStringLiteral("--csv-encoding: \"%1\" is neither big5 nor utf-8")
                .arg(parser.value(csvEncoding));
        options.csvEncoding = encoding;
    }
    return {};
}

} // namespace rzt::batch
