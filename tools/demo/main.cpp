// rzt-demo DIR: creates a complete demo suite folder with realistic data
// for every report, and writes the settings store so that the program
// starts on it. Options scale the data for benchmarks.

#include "demo/DemoSuite.h"

#include "shell/Failure.h"
#include "shell/ProcessSecrets.h"
#include "shell/ProgramLocation.h"
#include "shell/SettingsStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <limits>

namespace {

// What the help says beyond the options; the man page rzt-demo(1) is made
// from it.
QString demoHelpSections()
{
    return QStringLiteral(
        "\nFiles:\n"
        "  DIR/BIN/IDMSG.MDB        The message catalogue.\n"
        "  DIR/DAT/IDPARAM.INI      The settings file (ROC dates, CC/MM/DD).\n"
        "  DIR/DAT/QM35MENU.db      The menu database: the user DEMO and the rights.\n"
        "  DIR/DAT/HQ.db            The head-office database (unless --postgres).\n"
        "  DIR/DAT/STORE_*.db       One database per store; one newly opened store has none "
        "yet.\n"
        "  DIR/LOG/                 The logs of rzt0301.\n"
        "  ~/.config/qm-suite/settings.ini  The settings store, with the hand-over of the user "
        "DEMO (see --settings).\n"
        "\nEnvironment:\n"
        "  RZT_DB_PASSWORD   The PostgreSQL password of --postgres.\n"
        "  RZT_SETTINGS_DIR  The folder of the settings store settings.ini.\n"
        "\nExit status:\n"
        "  0  The suite was made.\n"
        "  1  It could not be made (the reason is on standard error).\n"
        "  2  Usage error.\n"
        "\nExamples:\n"
        "  rzt-demo ~/demo\n"
        "  RZT_PROGRAM_DIR=~/demo/BIN rzt0301 report F --stores all --pdf f.pdf\n"
        "\n"
        "  rzt-demo ~/demo --force --seed 7 --stores 40 --days 365\n");
}

// Prints the message and a pointer to --help on standard error, and gives the status 2 that the
// help lists for usage errors; main returns it directly.
int usageError(const QString &message)
{
    QTextStream(stderr) << "rzt-demo: " << message << Qt::endl
                        << "Try 'rzt-demo --help'." << Qt::endl;
    return 2;
}

// True only when the whole text parses as a 64-bit integer within low..high inclusive: "12x" fails
// to parse, and "0" for --stores parses but falls below 1. *value is written even on false, so
// callers use it only after true.
bool readNumber(const QString &text, qint64 low, qint64 high, qint64 *value)
{
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok && *value >= low && *value <= high;
}

} // namespace

// Every option is read and checked into DemoOptions before the suite is built, so a usage error
// (2) returns before this code creates anything; only a Failure from create gives 1.
int main(int argc, char *argv[])
{
    // Before anything else, as in every program of the suite.
    rzt::makeEnvironmentPathsAbsolute();
    // Made before the parser, since QCoreApplication::arguments needs the application object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rzt-demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates a demo suite folder DIR (BIN, DAT, LOG) with a message catalogue, a menu "
        "database, "
        "a head-office database and one database per store, and writes the settings store as the "
        "suite's menu program does.\nWith --postgres the head-office data goes to PostgreSQL; its "
        "password comes from the string or from the environment variable RZT_DB_PASSWORD."));
    const QCommandLineOption helpOption(QStringList {QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help."));
    parser.addOption(helpOption);
    parser.addPositionalArgument(QStringLiteral("DIR"),
                                 QStringLiteral("The suite folder to create."));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Random seed (default 1)."),
                                        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption storesOption(QStringLiteral("stores"),
                                          QStringLiteral("Number of stores (default 12)."),
                                          QStringLiteral("N"), QStringLiteral("12"));
    const QCommandLineOption daysOption(QStringLiteral("days"),
                                        QStringLiteral("Number of business days (default 730)."),
                                        QStringLiteral("N"), QStringLiteral("730"));
    const QCommandLineOption startOption(
        QStringLiteral("start"),
        QStringLiteral("First business day, YYYY/MM/DD (default 2023/01/01)."),
        QStringLiteral("DATE"), QStringLiteral("2023/01/01"));
    const QCommandLineOption providerOption(
        QStringLiteral("provider"),
        QStringLiteral("Provider of the SQLite files in the connection strings: jet (default; "
                       "Microsoft.Jet.OLEDB.4.0) or sqlite."),
        QStringLiteral("jet|sqlite"), QStringLiteral("jet"));
    const QCommandLineOption postgresOption(
        QStringLiteral("postgres"),
        QStringLiteral("Load the head-office data into PostgreSQL, e.g. "
                       "\"Provider=PostgreSQL;Data Source=localhost;Port=5432;Initial "
                       "Catalog=rzt;User ID=rzt\"."),
        QStringLiteral("CNTSTR"));
    const QCommandLineOption settingsOption(QStringLiteral("settings"),
                                            QStringLiteral("The settings store file (default: "
                                                           "settings.ini in $RZT_SETTINGS_DIR, "
                                                           "else ~/.config/qm-suite)."),
                                            QStringLiteral("file"));
    const QCommandLineOption forceOption(
        QStringLiteral("force"), QStringLiteral("Replace the databases of an earlier run."));
    parser.addOptions({seedOption, storesOption, daysOption, startOption, providerOption,
                       postgresOption, settingsOption, forceOption});
    // parse rather than process, so a bad or unknown option reaches usageError and exits with 2
    // instead of Qt's own error exit.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    // Checked only after a successful parse, so --help given with an unknown option still gives
    // the usage error.
    if (parser.isSet(helpOption)) {
        QTextStream(stdout) << parser.helpText() << demoHelpSections();
        return 0;
    }
    // Exactly one folder: none, or two words such as "a b", is a usage error.
    if (parser.positionalArguments().size() != 1)
        return usageError(QStringLiteral("Give one folder."));

    rzt::tools::DemoOptions options;
    options.folder = parser.positionalArguments().constFirst();
    qint64 number = 0;
    // The seed may be 0 but never negative, so the cast to an unsigned 64-bit value below keeps
    // the number unchanged.
    if (!readNumber(parser.value(seedOption), 0, std::numeric_limits<qint64>::max(), &number))
        return usageError(QStringLiteral("--seed needs a whole number."));
    options.size.seed = std::uint64_t(number);
    if (!readNumber(parser.value(storesOption), 1, 999, &number))
        return usageError(QStringLiteral("--stores needs a number from 1 to 999."));
    options.size.stores = int(number);
    // --stores and --days are bounded before their int casts, so those casts never truncate.
    if (!readNumber(parser.value(daysOption), 1, 36600, &number))
        return usageError(QStringLiteral("--days needs a number from 1 to 36600."));
    options.size.days = int(number);
    QString start = parser.value(startOption);
    // Dashes become slashes, so 2023-01-01 is read like 2023/01/01; an impossible date such as
    // 2023/02/30 gives an invalid QDate and the usage error below.
    start.replace(QLatin1Char('-'), QLatin1Char('/'));
    options.size.start = QDate::fromString(start, QStringLiteral("yyyy/MM/dd"));
    if (!options.size.start.isValid())
        return usageError(QStringLiteral("--start needs a date YYYY/MM/DD."));
    // Lower-cased, so "JET" or "SQLite" are accepted; each word maps to the provider name written
    // into the connection strings, and any other word is a usage error.
    const QString provider = parser.value(providerOption).toLower();
    if (provider == QLatin1String("jet"))
        options.provider = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
    else if (provider == QLatin1String("sqlite"))
        options.provider = QStringLiteral("SQLite");
    else
        return usageError(QStringLiteral("--provider is jet or sqlite."));
    options.postgres = parser.value(postgresOption);
    // Read whether or not --postgres is given; protectHeldSecrets is called only when a PostgreSQL
    // connection string is set.
    options.postgresPassword = qEnvironmentVariable("RZT_DB_PASSWORD");
    if (!options.postgres.isEmpty())
        rzt::protectHeldSecrets();
    // An explicit --settings path is made absolute; otherwise the store's default path is used.
    options.settingsFile = parser.isSet(settingsOption)
        ? rzt::absolutePath(parser.value(settingsOption))
        : rzt::SettingsStore::defaultPath();
    options.replace = parser.isSet(forceOption);

    // Started before the suite is built, so the time printed covers both construction and create.
    QElapsedTimer timer;
    timer.start();
    rzt::tools::DemoSuite suite(options);
    try {
        suite.create();
    } catch (const rzt::Failure &failure) {
        // Only rzt::Failure becomes status 1 with its description; the summary below is printed
        // only after create returns.
        QTextStream(stderr) << "rzt-demo: " << failure.description() << Qt::endl;
        return 1;
    }
    // Elapsed milliseconds over 1000 with one decimal, e.g. 12345 ms prints "12.3 s". The last
    // line shows the command that starts the program from the new suite's BIN folder.
    QTextStream(stdout) << "Demo suite made in "
                        << QString::number(timer.elapsed() / 1000.0, 'f', 1)
                        << " s: " << options.folder << Qt::endl
                        << "Head office: " << suite.headOfficeConnection() << Qt::endl
                        << "Settings store: " << options.settingsFile << " (user "
                        << rzt::tools::DemoSuite::userId << ")" << Qt::endl
                        << "Run: RZT_PROGRAM_DIR=" << options.folder << "/BIN rzt0301" << Qt::endl;
    return 0;
}
