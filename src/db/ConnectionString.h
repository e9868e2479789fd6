#pragma once

#include <QList>
#include <QString>

namespace rzt::db {

// A provider connection string of "key=value" pairs separated by ";", as
// the suite keeps them: "Provider=SQLOLEDB.1;Data Source=srv;...".
//
// Keys match case-insensitively and lose surrounding blanks ("==" in a key
// stands for "="). A value may be enclosed in double or single quotes, the
// quote doubled inside, or in braces as ODBC writes them ("{PostgreSQL
// Unicode}", "}}" inside); such a value may hold ";". An unquoted value loses
// its surrounding blanks. When a key occurs twice the last one counts.
// Nothing is rejected: a quote or brace that is never closed is an ordinary
// character of the value, which then ends at the next ";" - as an ODBC
// driver reads it, so that a password after it is a key of its own.
class ConnectionString
{
public:
    struct Entry
    {
        QString key;
        QString value; // without its enclosing quotes or braces
        qsizetype valueStart = 0; // where the written value (quotes included) starts
        qsizetype valueLength = 0;
    };

    ConnectionString() = default;
    static ConnectionString parse(const QString &text);

    const QList<Entry> &entries() const { return m_entries; }

    bool contains(const QString &key) const;
    // The value of key, or "" when it is absent.
    QString value(const QString &key) const;
    // The value of the first of keys that is present.
    QString value(std::initializer_list<QString> keys) const;

    // The string nested in "Extended Properties", parsed.
    ConnectionString extendedProperties() const;

    // True for keys that hold a password: "Password", "PWD", "Jet
    // OLEDB:Database Password" and every other key whose name holds
    // "password".
    static bool isPasswordKey(const QString &key);

private:
    QList<Entry> m_entries;
};

// The string with the value of every password key replaced by "****",
// nested strings included: a value, quoted or not, that holds password keys
// of its own ("Extended Properties", or any other) has them masked inside. Everything
// else stays as written.
// This is the only form in which a connection string may be logged or shown.
QString maskPasswords(const QString &connectionString);

// value as it is written after "key=" in a provider connection string: as it
// stands, unless it would end early or read differently (it holds ";",
// starts with a quote, a brace or "=", or has blanks at either end); then in
// double quotes, its double quotes doubled. A password added to a string
// goes through here, so that the whole of it is the key's value - and
// masked as one.
QString connectionStringValue(const QString &value);

// value as an ODBC connection-string value: enclosed in braces (with "}"
// doubled) when it holds a blank or a character that would end or change it,
// or begins with a quote.
QString odbcValue(const QString &value);

} // namespace rzt::db
