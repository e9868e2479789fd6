#pragma once

#include "db/DriverSettings.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace rzt::tools {

// The statements of one of the suite's built-in schema scripts:
// "headoffice", "store", "menu" or "catalogue", for SQLite or PostgreSQL.
// Throws Failure for an unknown name or another backend.
QStringList schemaStatements(const QString &name, db::Backend backend);

// The table names that "CREATE TABLE" statements create, in script order.
QStringList createdTables(const QStringList &statements);

// Runs the statements one after the other; throws Failure naming the
// statement that the database rejects.
void runStatements(const QSqlDatabase &db, const QStringList &statements);

} // namespace rzt::tools
