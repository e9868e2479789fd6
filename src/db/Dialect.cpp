/*
 * Turns a connection's provider and string into a dialect, keeps it in the global settings, and
 * writes dates and texts as SQL literals. SetDBType stores the dialect's dbType and dateQuote in
 * the globals. The one-argument QuotDate reads gDateQuote back, so its literals follow the last
 * SetDBType call. The two-argument QuotDate asks dialectOf directly and leaves the globals
 * untouched. SetDBType and the date literals run their work under trap with ShowErrMsg.
 */
#include "db/Dialect.h"

#include "dates/DateForms.h"
#include "db/Connection.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/Text.h"

#include <QDateTime>
#include <QRegularExpression>

namespace rzt {

namespace db {

Dialect dialectOf(const QString &provider, const QString &connectionString)
{
    QString key;
    // The test is "> 0", not ">= 0", so a string that begins with "PostgreSQL" does not match here
    // and falls through to the provider prefix.
    if (connectionString.indexOf(QLatin1String("PostgreSQL"), 0, Qt::CaseInsensitive) > 0)
        key = QStringLiteral("POSTGRE");
    else
        key = provider.left(7).toUpper();

    const QString quote = QStringLiteral("'");
    if (key == QLatin1String("SQLOLED"))
        return {QStringLiteral("MS_SQL"), quote};
    if (key == QLatin1String("MSDAORA"))
        return {QStringLiteral("ORACLE"), QStringLiteral("TO_DATE")};
    if (key == QLatin1String("MSDASQL") || key == QLatin1String("POSTGRE"))
        return {QStringLiteral("PG_SQL"), quote};
    if (key == QLatin1String("MICROSO"))
        return {QStringLiteral("ACCESS"), QStringLiteral("#")};
    return {QStringLiteral("SQL_DB"), quote};
}

} // namespace db

void SetDBType(const db::Connection *connection)
{
    GlobalSettings &g = globals();
    // The defaults are set before the trapped block, so they are what remains when no connection
    // is found or dialectOf fails.
    g.gDBType.clear();
    g.gDateQuote = QStringLiteral("'");
    trap(QStringLiteral("basADODB_SetDBType"), ShowErrMsg, [&] {
        const db::Connection *cnn = connection ? connection : g.gCnn.get();
        if (!cnn)
            throw Failure(FailureCode::ObjectNotSet, QStringLiteral("Object variable not set"));
        const db::Dialect dialect = db::dialectOf(cnn->provider(), cnn->connectionString());
        g.gDBType = dialect.dbType;
        g.gDateQuote = dialect.dateQuote;
    });
}

namespace {

// A date value, or a text that reads as one; an invalid QDateTime when it
// is neither.
QDateTime dateTimeOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        // An invalid QDate gives an invalid QDateTime and so the keyword NULL. A valid one becomes
        // its midnight in UTC.
        return value.toDate().isValid() ? value.toDate().startOfDay(Qt::UTC) : QDateTime();
    case QMetaType::QDateTime:
        // A QDateTime is kept with whatever time spec it carries, and toString later renders it in
        // that spec.
        return value.toDateTime();
    case QMetaType::QString:
        break;
    default:
        return {};
    }
    // Ten non-blank characters, then an optional time. "2006/03/15 9:05" captures "2006/03/15",
    // "9", "05" and an empty seconds group.
    static const QRegularExpression form(
        QStringLiteral("^(\\S{10})(?: +(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = form.match(value.toString().trimmed());
    if (!m.hasMatch())
        return {};
    // readDate alone decides whether the ten characters are a date.
    const std::optional<QDate> date = readDate(m.captured(1));
    if (!date)
        return {};
    // Empty captures convert to 0, so a date without a time gives 00:00:00. An hour like "25"
    // makes the time invalid, and the answer is NULL.
    const QTime time(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (!time.isValid())
        return {};
    return QDateTime(*date, time, Qt::UTC);
}

QString dateLiteral(const QVariant &value, const QString &quote)
{
    QString answer;
    trap(QStringLiteral("QuotDate"), ShowErrMsg, [&] {
        const QDateTime when = dateTimeOf(value);
        if (!when.isValid()) {
            answer = QStringLiteral("NULL");
            return;
        }
        // HH is the 24-hour clock, which matches HH24 in the TO_DATE format.
        const QString rendering = when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        if (quote == QLatin1String("TO_DATE"))
            answer = QStringLiteral("TO_DATE('") + rendering
                + QStringLiteral("','YYYY/MM/DD HH24:MI:SS')");
        else
            answer = quote + rendering + quote;
    });
    return answer;
}

} // namespace

QString QuotDate(const QVariant &value)
{
    return dateLiteral(value, globals().gDateQuote);
}

QString QuotDate(const QVariant &value, const db::Connection &connection)
{
    return dateLiteral(
        value, db::dialectOf(connection.provider(), connection.connectionString()).dateQuote);
}

QString QuotStr(const QString &text)
{
    QString value = text;
    // Quotes are doubled before trimming. Each step runs under skip on its own, so a failure in
    // one does not stop the other.
    skip([&] { value.replace(QLatin1Char('\''), QStringLiteral("''")); });
    skip([&] { value = trimSpaces(value).toString(); });
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

} // namespace rzt
