/*
 * Helpers shared by the tool tests. runTool starts a program with a given environment, feeds it
 * standard input, and collects its exit code and both output streams. testPostgres builds a
 * PostgreSQL connection string from the RZT_TEST_PG_* variables when a host is set.
 */
#include "ToolsTestSupport.h"

#include <QProcess>

namespace rzt::test {

ToolRun runTool(const QString &program, const QStringList &arguments,
                const QProcessEnvironment &environment, const QByteArray &input)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // The write channel is closed after the input, so a tool reading stdin sees end of input, even
    // when the input is empty.
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(300000);
    ToolRun run;
    // A process that did not exit normally, such as one killed by a signal, reports -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

std::optional<QString> testPostgres()
{
    // An unset or empty host means no server. The other variables go into the string as they are,
    // even when empty.
    if (qEnvironmentVariableIsEmpty("RZT_TEST_PG_HOST"))
        return std::nullopt;
    return QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;User ID=%3;Password=%4;Database=%5")
        .arg(qEnvironmentVariable("RZT_TEST_PG_HOST"), qEnvironmentVariable("RZT_TEST_PG_PORT"),
             qEnvironmentVariable("RZT_TEST_PG_USER"), qEnvironmentVariable("RZT_TEST_PG_PASSWORD"),
             qEnvironmentVariable("RZT_TEST_PG_DB"));
}

} // namespace rzt::test
