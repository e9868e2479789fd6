#pragma once

#include "db/DriverSettings.h"

#include <QString>
#include <QStringList>

namespace rzt::db {

class Connection;

// The SQL scripts built into the program: the tables of the head-office,
// store, menu and catalogue databases, one file per database written for
// both SQLite and PostgreSQL, "<name>.sql", and the PostgreSQL functions.
//
//     runScript(cnn, schemaScript(u"headoffice"_s, Backend::Sqlite));
//
// The script's text, or a Failure when there is none for name or the
// backend is neither SQLite nor PostgreSQL. On PostgreSQL the head-office
// script begins with postgres-functions.sql, whose month() and year() its
// statements need.
QString schemaScript(const QString &name, Backend backend);
QString schemaScript(const QString &fileName);
// The names of the built-in scripts ("headoffice.sql", ...).
QStringList schemaScriptNames();

// The statements of a script: split at ";" outside quotes, comments and
// PostgreSQL's dollar-quoted bodies; comments and empty statements dropped.
QStringList splitStatements(const QString &script);

// Runs every statement of script on the connection, in order; the first
// that fails throws its Failure.
void runScript(Connection &connection, const QString &script);

} // namespace rzt::db
