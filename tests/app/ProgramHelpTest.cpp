// "rzt0301 --help", from which the man page is made: every option with a
// description, and the sections an administrator looks for.

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// EXPECT failures do not stop the test, so the output is returned even after a timeout or a
// non-zero exit.
QString helpOf(const QStringList &arguments)
{
    QProcess program;
    program.start(QStringLiteral(RZT_EXECUTABLE), arguments);
    // Waits up to 30 seconds for the program to end.
    EXPECT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    return QString::fromUtf8(program.readAllStandardOutput());
}

TEST(ProgramHelp, EveryOptionHasItsDescription)
{
    const QString help = helpOf({QStringLiteral("--help")});
    // Up to four leading spaces, an optional short form such as "-h, ", then the long option name
    // captured: "  -h, --help   Shows..." captures "--help".
    const QRegularExpression optionLine(QStringLiteral("^ {1,4}(?:-\\w, )?(--[\\w-]+)"),
                                        QRegularExpression::MultilineOption);
    // After the option and an optional "<value>" come at least two spaces and text: "  --from
    // <date>  First day" matches, "  --from <date>" alone does not.
    const QRegularExpression described(
        QStringLiteral("^ {1,4}(-\\w, )?--[\\w-]+( <[^>]+>)? {2,}\\S"));
    QStringList options;
    for (auto it = optionLine.globalMatch(help); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The whole line from the match start up to the next newline.
        const QString line = help.mid(match.capturedStart())
                                 .section(QLatin1Char('\n'), 0, 0);
        options << match.captured(1);
        EXPECT_TRUE(described.match(line).hasMatch()) << line.toStdString();
    }
    for (const char *option : {"--launch", "--version", "--help", "--from", "--to", "--year",
                               "--stores", "--add-free", "--with-head-office", "--charts", "--pdf", "--csv",
                               "--xlsx", "--csv-encoding", "--preset"})
        EXPECT_TRUE(options.contains(QLatin1String(option))) << option;
    // --help must be listed exactly once.
    EXPECT_EQ(options.count(QStringLiteral("--help")), 1);

    // A newline is put in front so a section at the very start of the text still matches.
    for (const char *section : {"\nUsage: ", "\nOptions:\n", "\nBatch options:\n", "\nReports:\n",
                                "\nDates:\n", "\nEnvironment:\n", "\nFiles:\n",
                                "\nExit status:\n", "\nExamples:\n"})
        EXPECT_TRUE((QLatin1Char('\n') + help).contains(QLatin1String(section))) << section;

    // The batch mode's own --help is the same text.
    EXPECT_EQ(helpOf({QStringLiteral("report"), QStringLiteral("--help")}), help);
}

} // namespace
