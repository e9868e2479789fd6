/*
 * Gives a built-in schema script as a list of single statements, finds the tables that those
 * statements create, and runs statements on a connection in order.
 */
#include "common/SchemaScript.h"

#include "db/Schema.h"
#include "shell/Failure.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace rzt::tools {

QStringList schemaStatements(const QString &name, db::Backend backend)
{
    return db::splitStatements(db::schemaScript(name, backend));
}

QStringList createdTables(const QStringList &statements)
{
    // A statement counts only when it begins with CREATE TABLE, matched case-insensitively after
    // leading blanks. The table name is the first run of word characters after those words.
    static const QRegularExpression create(QStringLiteral(R"(^\s*CREATE\s+TABLE\s+(\w+))"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (const QString &statement : statements) {
        const QRegularExpressionMatch match = create.match(statement);
        if (match.hasMatch())
            tables << match.captured(1);
    }
    return tables;
}

void runStatements(const QSqlDatabase &db, const QStringList &statements)
{
    // One query object is reused for every statement. The first rejected statement stops the loop,
    // and the statements already run are not undone here.
    QSqlQuery query(db);
    for (const QString &statement : statements) {
        if (!query.exec(statement))
            throw Failure(FailureCode::Internal,
                          QStringLiteral("%1\n%2").arg(query.lastError().text(), statement));
    }
}

} // namespace rzt::tools
