#include "db/ConnectionString.h"

#include <algorithm>

namespace rzt::db {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
        || c == QLatin1Char('\n');
}

// Reads a value enclosed by open/close starting at text[pos] == open, the
// closing character doubled inside. Returns the position after the closing
// character, or -1 when the value is never closed.
qsizetype readEnclosed(const QString &text, qsizetype pos, QChar close, QString *value)
{
    ++pos;
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        if (c == close) {
            if (pos + 1 < text.size() && text.at(pos + 1) == close) {
                value->append(close);
                pos += 2;
                continue;
            }
            return pos + 1;
        }
        value->append(c);
        ++pos;
    }
    return -1;
}

} // namespace

ConnectionString ConnectionString::parse(const QString &text)
{
    ConnectionString result;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        // Key, up to a single "=" ("==" is an "=" inside the key).
        QString key;
        while (pos < n) {
            const QChar c = text.at(pos);
            if (c == QLatin1Char('=')) {
                if (pos + 1 < n && text.at(pos + 1) == QLatin1Char('=')) {
                    key.append(c);
                    pos += 2;
                    continue;
                }
                break;
            }
            if (c == QLatin1Char(';'))
                break;
            key.append(c);
            ++pos;
        }
        key = key.trimmed();
        if (pos >= n || text.at(pos) == QLatin1Char(';')) {
            // A piece without "=": nothing to keep.
            ++pos;
            continue;
        }
        ++pos; // the "="
        while (pos < n && isBlank(text.at(pos)))
            ++pos;

        Entry entry;
        entry.key = key;
        entry.valueStart = pos;
        const QChar first = pos < n ? text.at(pos) : QChar();
        const QChar close = first == QLatin1Char('{') ? QLatin1Char('}') : first;
        qsizetype closed = -1;
        if (first == QLatin1Char('"') || first == QLatin1Char('\'') || first == QLatin1Char('{'))
            closed = readEnclosed(text, pos, close, &entry.value);
        if (closed >= 0) {
            pos = closed;
            entry.valueLength = pos - entry.valueStart;
            // Anything between the closing quote and the next ";" is dropped.
            while (pos < n && text.at(pos) != QLatin1Char(';'))
                ++pos;
        } else {
            // Unquoted, or a quote that is never closed: then the quote is
            // part of the value, which ends at the next ";" as ODBC reads it.
            entry.value.clear();
            const qsizetype end = text.indexOf(QLatin1Char(';'), pos);
            const qsizetype stop = end < 0 ? n : end;
            qsizetype last = stop;
            while (last > pos && isBlank(text.at(last - 1)))
                --last;
            entry.value = text.mid(pos, last - pos);
            entry.valueLength = last - pos;
            pos = stop;
        }
        ++pos; // the ";"
        if (!key.isEmpty())
            result.m_entries.append(entry);
    }
    return result;
}

bool ConnectionString::contains(const QString &key) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const Entry &e) {
        return e.key.compare(key, Qt::CaseInsensitive) == 0;
    });
}

QString ConnectionString::value(const QString &key) const
{
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it) {
        if (it->key.compare(key, Qt::CaseInsensitive) == 0)
            return it->value;
    }
    return {};
}

QString ConnectionString::value(std::initializer_list<QString> keys) const
{
    for (const QString &key : keys) {
        if (contains(key))
            return value(key);
    }
    return {};
}

ConnectionString ConnectionString::extendedProperties() const
{
    return parse(value(QStringLiteral("Extended Properties")));
}

bool ConnectionString::isPasswordKey(const QString &key)
{
    const QString k = key.trimmed();
    return k.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0
        || k.contains(QLatin1String("password"), Qt::CaseInsensitive);
}

QString maskPasswords(const QString &connectionString)
{
    const ConnectionString parsed = ConnectionString::parse(connectionString);
    QString masked = connectionString;
    // From the end, so that earlier positions stay valid.
    const QList<ConnectionString::Entry> &entries = parsed.entries();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (ConnectionString::isPasswordKey(it->key)) {
            // Up to the next ";": what follows a closing quote is dropped by
            // our reader but may be part of the password to another one.
            const qsizetype end
                = connectionString.indexOf(QLatin1Char(';'), it->valueStart + it->valueLength);
            masked.replace(it->valueStart,
                           (end < 0 ? connectionString.size() : end) - it->valueStart,
                           QStringLiteral("****"));
        } else if (it->valueLength == it->value.size()) {
            // An unquoted value may be a string of its own too
            // ("Extended Properties=PWD=x"): a provider hands it on whole.
            if (it->value.contains(QLatin1Char('='))) {
                const QString inner = maskPasswords(it->value);
                if (inner != it->value)
                    masked.replace(it->valueStart, it->valueLength, inner);
            }
        } else {
            // A quoted value may be a string of its own ("Extended
            // Properties", or an ODBC string that a reader other than ours
            // takes apart): its passwords are masked too.
            const QString inner = maskPasswords(it->value);
            if (inner != it->value) {
                // Enclosed again as it was written.
                const QChar open = connectionString.at(it->valueStart);
                const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
                QString quoted = inner;
                quoted.replace(close, QString(2, close));
                masked.replace(it->valueStart, it->valueLength, open + quoted + close);
            }
        }
    }
    return masked;
}

QString connectionStringValue(const QString &value)
{
    if (value.isEmpty())
        return value;
    const QChar first = value.front();
    const bool needsQuotes = value.contains(QLatin1Char(';')) || first == QLatin1Char('"')
        || first == QLatin1Char('\'') || first == QLatin1Char('{') || first == QLatin1Char('=')
        || isBlank(first) || isBlank(value.back());
    if (!needsQuotes)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString odbcValue(const QString &value)
{
    static const QString special = QStringLiteral(";{}=");
    // A leading quote too: read back, it would open a quoted value.
    const bool needsBraces
        = (!value.isEmpty()
           && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
        || std::any_of(value.cbegin(), value.cend(),
                       [](QChar c) { return special.contains(c) || isBlank(c); });
    if (!needsBraces)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

} // namespace rzt::db
