/*
 * Loads SQL scripts compiled into the Qt resources and runs them. schemaScript reads a file or
 * picks a backend's script, splitStatements cuts a script into statements, and runScript executes
 * those statements one by one on a connection. The splitter is a single left-to-right scan that
 * removes comments and copies quoted and dollar-quoted text whole, so a semicolon inside them does
 * not end a statement.
 */
#include "db/Schema.h"

#include "db/Connection.h"
#include "shell/Failure.h"

#include <QDir>
#include <QFile>

namespace rzt::db {

namespace {

const QString kSchemaFolder = QStringLiteral(":/rzt/db/schema/");

} // namespace

QString schemaScript(const QString &fileName)
{
    QFile file(kSchemaFolder + fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(FailureCode::FileNotFound,
                      QStringLiteral("No built-in SQL script %1.").arg(fileName));
    return QString::fromUtf8(file.readAll());
}

QString schemaScript(const QString &name, Backend backend)
{
    // Only SQLite and PostgreSQL have scripts; any other backend fails before a file is looked up.
    if (backend != Backend::Sqlite && backend != Backend::Postgres)
        throw Failure(FailureCode::FileNotFound,
                      QStringLiteral("No built-in SQL script %1 for this database.").arg(name));
    const QString script = schemaScript(name + QStringLiteral(".sql"));
    // The head office's statements call month() and year(), which
    // PostgreSQL lacks: its schema brings them along.
    if (backend == Backend::Postgres && name == QLatin1String("headoffice"))
        return schemaScript(QStringLiteral("postgres-functions.sql")) + QLatin1Char('\n') + script;
    return script;
}

QStringList schemaScriptNames()
{
    return QDir(kSchemaFolder).entryList(QDir::Files, QDir::Name);
}

QStringList splitStatements(const QString &script)
{
    QStringList statements;
    QString current;
    const qsizetype n = script.size();
    qsizetype pos = 0;
    auto flush = [&] {
        const QString statement = current.trimmed();
        if (!statement.isEmpty())
            statements << statement;
        current.clear();
    };
    while (pos < n) {
        const QChar c = script.at(pos);
        const QChar next = pos + 1 < n ? script.at(pos + 1) : QChar();
        // A line comment is replaced by one newline, so the words on either side stay apart. For
        // example, "a; -- x;" followed by a new line and "b" gives the statements "a" and "b".
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype end = script.indexOf(QLatin1Char('\n'), pos);
            pos = end < 0 ? n : end + 1;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QLatin1String("*/"), pos + 2);
            pos = end < 0 ? n : end + 2;
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside a string, as in 'it''s', is read as two quoted pieces side by
            // side, so the text is copied unchanged. An unclosed quote takes the rest of the
            // script.
            qsizetype end = script.indexOf(c, pos + 1);
            end = end < 0 ? n : end + 1;
            current += QStringView(script).mid(pos, end - pos);
            pos = end;
            continue;
        }
        if (c == QLatin1Char('$')) {
            // $$...$$ or $tag$...$tag$
            qsizetype tagEnd = pos + 1;
            while (
                tagEnd < n
                && (script.at(tagEnd).isLetterOrNumber() || script.at(tagEnd) == QLatin1Char('_')))
                ++tagEnd;
            // Without a closing dollar after the tag, as in a $1 placeholder, the dollar sign is
            // copied as an ordinary character.
            if (tagEnd < n && script.at(tagEnd) == QLatin1Char('$')) {
                // The tag keeps both of its dollar signs, so the body ends only at the same $tag$.
                const QString tag = script.mid(pos, tagEnd - pos + 1);
                qsizetype end = script.indexOf(tag, tagEnd + 1);
                end = end < 0 ? n : end + tag.size();
                current += QStringView(script).mid(pos, end - pos);
                pos = end;
                continue;
            }
        }
        if (c == QLatin1Char(';')) {
            // flush drops empty statements, such as the one between two semicolons in a row.
            flush();
            ++pos;
            continue;
        }
        current += c;
        ++pos;
    }
    flush();
    return statements;
}

void runScript(Connection &connection, const QString &script)
{
    // A failing statement throws, and the statements after it are not run.
    for (const QString &statement : splitStatements(script))
        connection.execute(statement);
}

} // namespace rzt::db
