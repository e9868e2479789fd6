// rzt-handoff: writes the settings store as the suite's menu program does
// before it starts one of the suite's programs, then optionally runs a
// command (the program itself, a test...).
//
//   rzt-handoff --user DEMO --group ADMIN --menu CNTSTR --connection CNTSTR
//               [--app-id QM3] [--password-stdin] [-- command args...]
//
// The head-office password comes from the environment variable
// RZT_DB_PASSWORD, from standard input (--password-stdin) or from the
// connection string given, from which it is taken out; it is stored only
// scrambled and never printed, and the command does not get RZT_DB_PASSWORD.
// The command replaces rzt-handoff (exec): its exit status and signals are
// what the caller sees.

#include "common/Handoff.h"
#include "common/PasswordInput.h"

#include "shell/Failure.h"
#include "shell/ProcessSecrets.h"
#include "shell/ProgramLocation.h"
#include "shell/SettingsStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

// What the help says beyond the options; the man page rzt-handoff(1) is
// made from it.
QString handoffHelpSections()
{
    return QStringLiteral(
        "\nConnection strings (without the password):\n"
        "  SQLite file:\n"
        "    Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/srv/qm-suite/DAT/HQ.db\n"
        "  PostgreSQL through libpq:\n"
        "    Provider=PostgreSQL;Data Source=db.example;Port=5432;Initial Catalog=qm;User "
        "ID=report\n"
        "  PostgreSQL through ODBC:\n"
        "    Provider=MSDASQL;Extended Properties=\"Driver={PostgreSQL "
        "Unicode};Server=db.example;Port=5432;Database=qm;Uid=report\"\n"
        "  SQL Server through FreeTDS:\n"
        "    Provider=SQLOLEDB;Data Source=sql.example;Initial Catalog=QM35;User ID=report\n"
        "\nEnvironment:\n"
        "  RZT_DB_PASSWORD   The head-office password; removed from the command's environment.\n"
        "  RZT_SETTINGS_DIR  The folder of the settings store settings.ini.\n"
        "  XDG_CONFIG_HOME   The settings store is $XDG_CONFIG_HOME/qm-suite/settings.ini "
        "(default ~/.config).\n"
        "\nFiles:\n"
        "  ~/.config/qm-suite/settings.ini  The settings store (mode 0600, in a folder of mode "
        "0700).\n"
        "\nExit status:\n"
        "  0      The store was written (without a command).\n"
        "  1      The store could not be written.\n"
        "  2      Usage error.\n"
        "  126    The command could not be run.\n"
        "  127    The command was not found.\n"
        "  other  The command's own exit status, or 128 + N when signal N ended it.\n"
        "\nExamples:\n"
        "  rzt-handoff --user REPORT --group ADMIN --menu \"$MENU\" --connection \"$CONNECTION\" "
        "--password-stdin -- rzt0301 report F --stores all --pdf f.pdf < password\n"
        "\n"
        "  rzt-handoff --remember --user CLERK --group ADMIN --menu \"$MENU\" --connection "
        "\"$CONNECTION\" --password-stdin\n");
}

// Prints on standard error with a pointer to --help and gives status 2. Every call comes before
// writeHandoff, so a usage error never leaves a written store.
int usageError(const QString &message)
{
    QTextStream(stderr) << "rzt-handoff: " << message << Qt::endl
                        << "Try 'rzt-handoff --help'." << Qt::endl;
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before anything else, as in every program of the suite.
    rzt::makeEnvironmentPathsAbsolute();
    // Made before the arguments are read, since QCoreApplication::arguments needs the application
    // object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rzt-handoff"));

    // Everything after "--" is the command to run, not options of ours.
    QStringList arguments = QCoreApplication::arguments();
    QStringList command;
    // The first "--" splits the line: "rzt-handoff --user A -- rzt0301 --user B" runs rzt0301 with
    // "--user B", which the parser never sees. A trailing "--" leaves an empty command, treated as
    // none.
    const qsizetype separator = arguments.indexOf(QStringLiteral("--"));
    if (separator >= 0) {
        command = arguments.mid(separator + 1);
        // mid(0, separator) keeps the program name at index 0, which parse expects as its first
        // argument.
        arguments = arguments.mid(0, separator);
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the settings store as the suite's menu program does before it starts one of "
        "the suite's programs (user, group, menu database, head-office connection), then runs "
        "the command given after \"--\", if any, in its place.\nThe head-office password is "
        "read from the environment variable RZT_DB_PASSWORD, from standard input with "
        "--password-stdin, or taken out of the connection string; it is stored scrambled only, "
        "never printed, and the command does not get RZT_DB_PASSWORD."));
    // Listed for the help text only. The command was cut off above, so any positional that still
    // reaches the parser is refused below.
    parser.addPositionalArgument(QStringLiteral("-- command"),
                                 QStringLiteral("The program to run after the hand-over, with its "
                                                "arguments."),
                                 QStringLiteral("[-- command [args...]]"));
    const QCommandLineOption helpOption(QStringList {QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help."));
    parser.addOption(helpOption);
    const QCommandLineOption settingsOption(QStringLiteral("settings"),
                                            QStringLiteral("The settings store file (default: "
                                                           "settings.ini in $RZT_SETTINGS_DIR, "
                                                           "else ~/.config/qm-suite)."),
                                            QStringLiteral("file"));
    const QCommandLineOption appIdOption(QStringLiteral("app-id"),
                                         QStringLiteral("Application id (default QM3)."),
                                         QStringLiteral("id"), QStringLiteral("QM3"));
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("User id."),
                                        QStringLiteral("id"));
    const QCommandLineOption groupOption(QStringLiteral("group"), QStringLiteral("Group id."),
                                         QStringLiteral("id"));
    const QCommandLineOption menuOption(QStringLiteral("menu"),
                                        QStringLiteral("Connection string of the menu database."),
                                        QStringLiteral("cntstr"));
    const QCommandLineOption connectionOption(
        QStringLiteral("connection"),
        QStringLiteral("Connection string of the head-office database."), QStringLiteral("cntstr"));
    const QCommandLineOption passwordStdinOption(
        QStringLiteral("password-stdin"),
        QStringLiteral("Read the head-office password from the first line of standard input."));
    const QCommandLineOption freeAmt2Option(QStringLiteral("free-amt2"),
                                            QStringLiteral("Report option chkFreeAmt2."),
                                            QStringLiteral("Y|N"));
    const QCommandLineOption payType3Option(QStringLiteral("pay-type3-ni"),
                                            QStringLiteral("Report option chkPayType3NI."),
                                            QStringLiteral("Y|N"));
    const QCommandLineOption taxIsSalesOption(QStringLiteral("tax-is-sales"),
                                              QStringLiteral("Report option chkTaxIsSales."),
                                              QStringLiteral("Y|N"));
    const QCommandLineOption rememberOption(
        QStringLiteral("remember"),
        QStringLiteral("Also keep these values (never the password) for the desktop entry's "
                       "launcher, \"rzt0301 --launch\", which then does the hand-over at every "
                       "start."));
    parser.addOptions({settingsOption, appIdOption, userOption, groupOption, menuOption,
                       connectionOption, passwordStdinOption, freeAmt2Option, payType3Option,
                       taxIsSalesOption, rememberOption});
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption)) {
        QTextStream(stdout) << parser.helpText() << handoffHelpSections();
        return 0;
    }
    // Such a word, e.g. rzt0301 given without "--", is named in the message so the caller sees
    // where it belongs.
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            QStringLiteral("Unexpected argument \"%1\"; put the command after \"--\".")
                .arg(parser.positionalArguments().constFirst()));
    // --app-id has a default and the password has its own sources, so only these four must be
    // given. The message names each option by its first name, e.g. "--menu is required."
    for (const QCommandLineOption &required :
         {userOption, groupOption, menuOption, connectionOption}) {
        if (!parser.isSet(required))
            return usageError(
                QStringLiteral("--%1 is required.").arg(required.names().constFirst()));
    }

    rzt::tools::HandoffValues values;
    // Only the application id is trimmed; user, group and menu are kept as given.
    values.appId = parser.value(appIdOption).trimmed();
    values.userId = parser.value(userOption);
    values.groupId = parser.value(groupOption);
    values.menuConnection = parser.value(menuOption);

    // The password: out of the connection string, the environment or standard input.
    std::optional<QString> inString;
    // The stored connection string never carries the password: takePassword returns the string
    // without it and fills inString only when the string held one.
    values.headOfficeConnection
        = rzt::tools::takePassword(parser.value(connectionOption), &inString);
    int sources = inString ? 1 : 0;
    // Each source adds one. The environment's value and the stdin line both land in
    // values.password, the later overwriting the earlier; that cannot matter, since more than one
    // source is refused below.
    if (qEnvironmentVariableIsSet("RZT_DB_PASSWORD")) {
        values.password = qEnvironmentVariable("RZT_DB_PASSWORD");
        ++sources;
    }
    if (parser.isSet(passwordStdinOption)) {
        // A missing line is a usage error. The line is read even when another source is present,
        // because the count is checked afterwards.
        if (!rzt::tools::readPasswordLine(QStringLiteral("Password: "), &values.password))
            return usageError(QStringLiteral("No password on standard input."));
        ++sources;
    }
    // Refused even when the copies agree: a password in the connection string plus RZT_DB_PASSWORD
    // set gives 2 sources and status 2.
    if (sources > 1)
        return usageError(QStringLiteral("The password is given more than once (connection "
                                         "string, RZT_DB_PASSWORD, --password-stdin)."));
    // Applied only after the check, since the in-string password was kept apart until then.
    if (inString)
        values.password = *inString;
    // Called only when some password is held; with no source, values.password stays as
    // HandoffValues sets it.
    if (sources > 0)
        rzt::protectHeldSecrets();

    // Each report option is copied only when given, so a left-out option keeps the value
    // HandoffValues starts with; Y or N is not checked here.
    if (parser.isSet(freeAmt2Option))
        values.freeAmt2 = parser.value(freeAmt2Option);
    if (parser.isSet(payType3Option))
        values.payType3NI = parser.value(payType3Option);
    if (parser.isSet(taxIsSalesOption))
        values.taxIsSales = parser.value(taxIsSalesOption);

    // An explicit --settings path is made absolute; otherwise the store's default path is used.
    rzt::SettingsStore store(parser.isSet(settingsOption)
                                 ? rzt::absolutePath(parser.value(settingsOption))
                                 : rzt::SettingsStore::defaultPath());
    try {
        // writeHandoff runs first: if it throws, rememberHandoff is not tried, the command is not
        // run, and the status is 1.
        rzt::tools::writeHandoff(store, values);
        if (parser.isSet(rememberOption))
            rzt::tools::rememberHandoff(store, values);
    } catch (const rzt::Failure &failure) {
        QTextStream(stderr) << "rzt-handoff: " << failure.description() << Qt::endl;
        return 1;
    }

    // Without a command, the status is 0 once the store is written.
    if (command.isEmpty())
        return 0;
    // The password is in the store now; the command gets no copy of it.
    qunsetenv("RZT_DB_PASSWORD");
    // The command takes this process's place, so that its exit status and
    // the signals that end it are what the caller sees, and a signal sent
    // to this process reaches the command.
    std::vector<QByteArray> words;
    // words owns the encoded bytes and must outlive commandLine, whose char pointers point into
    // it. Each argument is encoded as a file name in the local encoding.
    for (const QString &word : std::as_const(command))
        words.push_back(QFile::encodeName(word));
    std::vector<char *> commandLine;
    for (QByteArray &word : words)
        commandLine.push_back(word.data());
    // execvp needs an argv ending in a null pointer. front() is the program name, which is
    // searched on PATH when it has no slash.
    commandLine.push_back(nullptr);
    // exec replaces the process image without flushing C stdio buffers, so output still buffered
    // would be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    ::execvp(commandLine.front(), commandLine.data());
    // execvp returns only on failure, so errno is copied at once, before the stream and strerror
    // calls below can change it.
    const int error = errno;
    QTextStream(stderr) << "rzt-handoff: cannot run " << command.constFirst() << ": "
                        << QString::fromLocal8Bit(std::strerror(error)) << Qt::endl;
    // ENOENT means the command was not found (127); any other error, e.g. EACCES, gives 126, as
    // the help lists.
    return error == ENOENT ? 127 : 126;
}
