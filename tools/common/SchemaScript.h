#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace rzt::tools {

// The database products the schema scripts are written for.
enum class SchemaDialect { Sqlite, Postgres };

// The statements of one of the suite's built-in schema scripts:
// "headoffice", "store", "menu" or "catalogue". Throws Failure for an
// unknown name.
QStringList schemaStatements(const QString &name, SchemaDialect dialect);

// The table names that "CREATE TABLE" statements create, in script order.
QStringList createdTables(const QStringList &statements);

// Runs the statements one after the other; throws Failure naming the
// statement that the database rejects.
void runStatements(const QSqlDatabase &db, const QStringList &statements);

} // namespace rzt::tools
