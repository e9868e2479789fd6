#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace rzt::test {

struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a tool to its end; input goes to its standard input.
ToolRun runTool(const QString &program, const QStringList &arguments,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                const QByteArray &input = {});

// The PostgreSQL server that scripts/test starts (RZT_TEST_PG_HOST, _PORT,
// _USER, _PASSWORD, _DB), as a "Provider=PostgreSQL" string with its
// password, or nothing when there is none.
std::optional<QString> testPostgres();

} // namespace rzt::test
