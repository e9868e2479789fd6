/*
 * Gives Qt's SQLite connections what the report statements expect, by reaching the raw sqlite3
 * handle behind the driver: month() and year() over text dates, a per-statement time-out through
 * SQLite's progress handler, and a lock wait that sleeps in slices and asks the user interface
 * between them. Time-outs and waits live in two mutex-guarded tables keyed by the sqlite3 handle,
 * which SQLite passes back to each callback as its user pointer. setSqliteCommandTimeout must come
 * before startSqliteCommandClock, which arms only a handle already in the table. A separate
 * scanner rewrites '#'-delimited date literals into quoted text.
 */
#include "db/SqliteSupport.h"

#include "shell/Failure.h"
#include "shell/UserInterface.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace rzt::db {

namespace {

// The driver's handle is a QVariant holding a sqlite3 pointer. The type-name check turns a
// connection of another driver, or one without a handle, into nullptr rather than a misread
// pointer.
sqlite3 *handleOf(const QSqlDatabase &database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

// Year, month and day of a date held as text; false when it is none.
bool readDateParts(const unsigned char *text, int length, int *year, int *month)
{
    // "YYYY/MM/DD" or "YYYY-MM-DD", optionally followed by a time.
    if (!text || length < 10)
        return false;
    auto digit = [&](int i) { return text[i] >= '0' && text[i] <= '9'; };
    // Every position of the first ten is a digit except 4 and 7, which hold the separators.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!digit(i))
            return false;
    }
    // Both separators must be the same character: "2006/03/15" passes, "2006/03-15" fails.
    if ((text[4] != '/' && text[4] != '-') || text[7] != text[4])
        return false;
    if (length > 10 && text[10] != ' ' && text[10] != 'T')
        return false;
    *year = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
    *month = (text[5] - '0') * 10 + (text[6] - '0');
    const int day = (text[8] - '0') * 10 + (text[9] - '0');
    // The day is checked only against 1..31, not against its month, so "2006/02/31" still gives
    // month 2.
    return *month >= 1 && *month <= 12 && day >= 1 && day <= 31;
}

void datePart(sqlite3_context *context, int argc, sqlite3_value **argv, bool wantMonth)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const unsigned char *text = sqlite3_value_text(argv[0]);
    // The byte count is read after sqlite3_value_text, so it is the length of the UTF-8 text just
    // returned.
    const int length = sqlite3_value_bytes(argv[0]);
    int year = 0;
    int month = 0;
    if (!readDateParts(text, length, &year, &month)) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int(context, wantMonth ? month : year);
}

void monthFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    datePart(context, argc, argv, true);
}

void yearFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    datePart(context, argc, argv, false);
}

// The time-outs of the connections that have one, by handle.
struct CommandClock
{
    int seconds = 0;
    QDeadlineTimer deadline;
};
// The progress handler runs on whichever thread steps the statement, while the setters may run on
// another; the mutex guards the table between them.
QMutex clocksMutex;
QHash<sqlite3 *, CommandClock> clocks;

int progressHandler(void *handle)
{
    QMutexLocker lock(&clocksMutex);
    const auto it = clocks.constFind(static_cast<sqlite3 *>(handle));
    // A nonzero return makes SQLite interrupt the statement. Until startSqliteCommandClock arms
    // it, a default QDeadlineTimer never expires.
    return it != clocks.constEnd() && it->seconds > 0 && it->deadline.hasExpired() ? 1 : 0;
}

// The lock waits of the connections, by handle.
struct BusyWait
{
    int milliseconds = 0;
    QElapsedTimer waited;
    bool cancelled = false;
};
QMutex busyMutex;
QHash<sqlite3 *, BusyWait> busyWaits;

constexpr qint64 kBusySlice = 20; // milliseconds

// SQLite's busy handler: count is 0 at the first call of a wait.
int busyHandler(void *handle, int count)
{
    auto *db = static_cast<sqlite3 *>(handle);
    qint64 left = 0;
    RunProgress progress;
    {
        QMutexLocker lock(&busyMutex);
        const auto it = busyWaits.find(db);
        if (it == busyWaits.end())
            return 0;
        // Starting the timer at count 0 makes each new lock wait measure from its own start and
        // forget an earlier cancellation.
        if (count == 0) {
            it->waited.start();
            it->cancelled = false;
        }
        // For example, with 5000 ms allowed and 4990 ms already waited, left is 10 and the sleep
        // is 10 ms; at the next call left is at most 0, and returning 0 ends the wait with
        // "database is locked".
        left = it->milliseconds - it->waited.elapsed();
        progress.waited = int(it->waited.elapsed() / 1000);
    }
    if (left <= 0)
        return 0;
    // The sleep happens outside busyMutex, so other connections' handlers and the setters are not
    // held up meanwhile.
    QThread::msleep(static_cast<unsigned long>(std::min(left, kBusySlice)));
    // Returning 1 tells SQLite to try the lock again.
    if (userInterface().progress(progress))
        return 1;
    QMutexLocker lock(&busyMutex);
    // The flag lets takeSqliteWaitCancelled tell a user's stop apart from a wait that ran out;
    // both end the statement at once.
    busyWaits[db].cancelled = true;
    return 0;
}

} // namespace

void setSqliteBusyWait(const QSqlDatabase &database, int milliseconds)
{
    sqlite3 *db = handleOf(database);
    if (!db)
        return;
    QMutexLocker lock(&busyMutex);
    // Assigning the entry resets its timer and cancel flag. The handle is then given to SQLite as
    // the user pointer by which busyHandler finds this entry.
    busyWaits[db] = BusyWait {milliseconds, {}, false};
    sqlite3_busy_handler(db, busyHandler, db);
}

bool takeSqliteWaitCancelled(const QSqlDatabase &database)
{
    sqlite3 *db = handleOf(database);
    if (!db)
        return false;
    QMutexLocker lock(&busyMutex);
    const auto it = busyWaits.find(db);
    // std::exchange returns the flag and clears it, so each cancellation is reported once.
    return it != busyWaits.end() && std::exchange(it->cancelled, false);
}

void registerSqliteFunctions(const QSqlDatabase &database)
{
    sqlite3 *db = handleOf(database);
    if (!db)
        throw Failure(FailureCode::ObjectNotSet,
                      QStringLiteral("The SQLite connection is not open."));
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_function(db, "month", 1, flags, nullptr, monthFunction, nullptr, nullptr)
            != SQLITE_OK
        || sqlite3_create_function(db, "year", 1, flags, nullptr, yearFunction, nullptr, nullptr)
            != SQLITE_OK)
        throw Failure(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

void setSqliteCommandTimeout(const QSqlDatabase &database, int seconds)
{
    sqlite3 *db = handleOf(database);
    if (!db)
        return;
    QMutexLocker lock(&clocksMutex);
    // Zero or a negative value removes both the clock and the progress handler.
    if (seconds <= 0) {
        clocks.remove(db);
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        return;
    }
    clocks[db].seconds = seconds;
    // SQLite calls the handler every 10000 virtual-machine steps, so the deadline is checked at
    // that granularity, not to the exact second.
    sqlite3_progress_handler(db, 10000, progressHandler, db);
}

void startSqliteCommandClock(const QSqlDatabase &database)
{
    sqlite3 *db = handleOf(database);
    if (!db)
        return;
    QMutexLocker lock(&clocksMutex);
    const auto it = clocks.find(db);
    if (it != clocks.end())
        it->deadline = QDeadlineTimer(std::chrono::seconds(it->seconds));
}

QList<const char *> sqliteDeclaredTypes(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    const QVariant handle = result ? result->handle() : QVariant();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return {};
    sqlite3_stmt *statement = *static_cast<sqlite3_stmt *const *>(handle.data());
    if (!statement)
        return {};
    const int count = sqlite3_column_count(statement);
    QList<const char *> types;
    types.reserve(count);
    for (int column = 0; column < count; ++column)
        types << sqlite3_column_decltype(statement, column);
    return types;
}

QString rewriteJetDateLiterals(const QString &sql)
{
    // \G anchors the match at pos, so only a date that begins right at the '#' counts:
    // "#2006/3/5#" becomes "'2006/3/5'".
    static const QRegularExpression dateLiteral(
        QStringLiteral("\\G#(\\d{4}[/-]\\d{1,2}[/-]\\d{1,2}(?: +\\d{1,2}:\\d{2}(?::\\d{2})?)?)#"));
    QString out;
    out.reserve(sql.size());
    qsizetype pos = 0;
    const qsizetype n = sql.size();
    while (pos < n) {
        const QChar c = sql.at(pos);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            // A quoted run is copied through its closing character; one that is never closed is
            // copied to the end of the text.
            qsizetype end = sql.indexOf(close, pos + 1);
            end = end < 0 ? n : end + 1;
            out += QStringView(sql).mid(pos, end - pos);
            pos = end;
            continue;
        }
        // A '#' that does not open a date falls through and is copied like any other character.
        if (c == QLatin1Char('#')) {
            const QRegularExpressionMatch m = dateLiteral.match(sql, pos);
            if (m.hasMatch()) {
                out += QLatin1Char('\'') + m.captured(1) + QLatin1Char('\'');
                pos = m.capturedEnd();
                continue;
            }
        }
        out += c;
        ++pos;
    }
    return out;
}

} // namespace rzt::db
