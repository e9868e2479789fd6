/*
 * Turns a QSqlQuery into a forward-only cursor with its own failures and text forms. The
 * constructor fixes one FieldType code per column, from SQLite's declared types or else from Qt's
 * meta types, and reads the first row of a SELECT. readRow then fills m_row either from the live
 * query or, after readAhead(), from rows already held in m_ahead. textOf picks a text form from
 * the value's own type, and for text values from the column's type, which is how SQLite dates and
 * decimals come out formatted.
 */
#include "db/Recordset.h"

#include "db/Connection.h"
#include "db/ConnectionState.h"
#include "db/SqliteSupport.h"
#include "shell/Failure.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>

#include <cmath>

namespace rzt::db {

namespace {

constexpr long kNoCurrentRecord = 3021; // ADO: BOF or EOF is true
constexpr long kItemNotFound = 3265; // ADO: item not found in the collection

int typeOfMetaType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::QDate:
        return FieldType::DBDate;
    case QMetaType::QDateTime:
        return FieldType::DBTimeStamp;
    case QMetaType::QTime:
        return FieldType::DBTime;
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::SmallInt;
    case QMetaType::Int:
    case QMetaType::UInt:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::BigInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Double;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QByteArray:
        return FieldType::Binary;
    default:
        return FieldType::VarWChar;
    }
}

// SQLite keeps the declared type of a column apart from the values in it.
int typeOfDeclaredType(const char *declaredType, QMetaType fallback)
{
    // A null pointer, passed when no declared type is known for a column, gives an empty view that
    // matches none of the names below, so the value's meta type decides.
    const QByteArrayView declared = QByteArrayView(declaredType).trimmed();
    auto is = [&](QByteArrayView name) { return declared.compare(name, Qt::CaseInsensitive) == 0; };
    auto startsWith = [&](QByteArrayView prefix) {
        return declared.size() >= prefix.size()
            && declared.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
    };
    if (is("DATE"))
        return FieldType::DBDate;
    if (is("DATETIME") || is("TIMESTAMP"))
        return FieldType::DBTimeStamp;
    // Prefix tests also accept declarations that carry a precision, such as NUMERIC(10,2).
    if (startsWith("NUMERIC") || startsWith("DECIMAL") || startsWith("MONEY"))
        return FieldType::Numeric;
    return typeOfMetaType(fallback);
}

bool isDateType(int type)
{
    return type == FieldType::Date || type == FieldType::DBDate || type == FieldType::DBTimeStamp;
}

bool isNumberType(int type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Double:
    case FieldType::BigInt:
    case FieldType::Numeric:
        return true;
    default:
        return false;
    }
}

QString dateTimeText(const QDate &date, const QTime &time)
{
    QString text = date.toString(QStringLiteral("yyyy/MM/dd"));
    // Midnight counts as no time, so a timestamp at exactly 00:00:00 prints as a date alone.
    if (time.isValid() && time != QTime(0, 0))
        text += time.toString(QStringLiteral(" HH:mm:ss"));
    return text;
}

// A date held as text: "YYYY/MM/DD" or "YYYY-MM-DD", optionally with a time.
QString dateTextOf(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})[/-](\\d{1,2})[/-](\\d{1,2})(?:[ "
                       "T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\.\\d*)?)?$"));
    // Text that does not match, or that names an impossible day or hour, is returned unchanged; a
    // fraction of seconds is accepted and dropped.
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return text;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // An absent seconds part captures empty text, which toInt reads as 0.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return text;
    return dateTimeText(date, time);
}

// An exact decimal written as text ("12.50", "-3.000") without its
// trailing zeros ("12.5", "-3"). Every value of a number column passes
// here, so it scans by hand.
QString decimalTextOf(const QString &text)
{
    const QStringView t = QStringView(text).trimmed();
    qsizetype pos = 0;
    const bool sign = !t.isEmpty() && (t[0] == u'+' || t[0] == u'-');
    if (sign)
        ++pos;
    const qsizetype intStart = pos;
    while (pos < t.size() && t[pos].isDigit() && t[pos].unicode() < 0x80)
        ++pos;
    // Text with no digits before the point (".5"), or with no point at all, is returned as it
    // came, untrimmed.
    if (pos == intStart || pos == t.size() || t[pos] != u'.')
        return text; // no decimal point, or no exact decimal at all
    const qsizetype point = pos++;
    while (pos < t.size() && t[pos].isDigit() && t[pos].unicode() < 0x80)
        ++pos;
    if (pos != t.size())
        return text;
    qsizetype end = t.size();
    // Trailing zeros are dropped but never the point itself: "12.50" stops at "12.5", while
    // "3.000" reaches "3." and then loses the point below.
    while (end > point + 1 && t[end - 1] == u'0')
        --end;
    if (end == point + 1)
        end = point; // nothing left after the point
    QStringView digits = t.mid(intStart, end - intStart);
    const bool negative = sign && t[0] == u'-';
    if (negative) {
        // A negative zero such as "-0.00" reduces to the digits "0" and would print as "-0"; it is
        // answered as "0" instead.
        bool zero = true;
        for (QChar c : digits)
            zero = zero && (c == u'0' || c == u'.');
        if (zero)
            return QStringLiteral("0");
    }
    return negative ? QLatin1Char('-') + digits.toString() : digits.toString();
}

QString doubleText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0");
    // 15 significant digits, in plain notation.
    const int exponent = int(std::floor(std::log10(std::fabs(value))));
    // For 0.1 + 0.2 the exponent is -1 and the decimals are 15, giving "0.300000000000000", which
    // decimalTextOf trims to "0.3". For 12.0 the exponent is 1, giving 13 decimals, trimmed to
    // "12". Values from 1e15 upward get no decimals.
    const int decimals = std::clamp(14 - exponent, 0, 340);
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.')))
        text = decimalTextOf(text);
    return text;
}

Failure noCurrentRow()
{
    return Failure(kNoCurrentRecord,
                   QStringLiteral("Either BOF or EOF is True, or the current record "
                                  "has been deleted."));
}

} // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset &&) noexcept = default;
Recordset &Recordset::operator=(Recordset &&) noexcept = default;

Recordset::Recordset(std::shared_ptr<ConnectionState> state, QSqlQuery &&query)
    : m_state(std::move(state))
    , m_query(std::move(query))
{
    m_record = m_query.record();
    const int count = m_record.count();
    m_types.reserve(count);
    // SQLite types its values by what is stored rather than by column, so a declared type wins
    // where it names a date or an exact decimal. A declared list shorter than the columns leaves
    // the rest to the meta type.
    if (m_state->isSqlite()) {
        const QList<const char *> declared = sqliteDeclaredTypes(m_query);
        for (int i = 0; i < count; ++i)
            m_types << typeOfDeclaredType(i < declared.size() ? declared.at(i) : nullptr,
                                          m_record.field(i).metaType());
    } else {
        for (int i = 0; i < count; ++i)
            m_types << typeOfMetaType(m_record.field(i).metaType());
    }
    // A statement that returns no rows is at its end from the start and is never stepped.
    if (m_query.isSelect())
        readRow();
}

void Recordset::readRow()
{
    m_row.clear();
    // After readAhead() the query is gone, so rows come only from m_ahead, moved out one at a
    // time.
    if (m_readAhead) {
        m_onRow = m_nextAhead < m_ahead.size();
        if (m_onRow)
            m_row = std::move(m_ahead[m_nextAhead++]);
        return;
    }
    m_onRow = m_query.next();
    if (m_onRow) {
        const qsizetype count = m_types.size();
        m_row.reserve(count);
        for (int i = 0; i < count; ++i)
            m_row << m_query.value(i);
        return;
    }
    // When next() answers false, the result is either at its end or the fetch failed. finish()
    // releases the statement in both cases before any error is thrown.
    const QSqlError error = m_query.lastError();
    m_query.finish();
    if (error.isValid()) {
        if (m_state)
            m_state->throwFailure(error);
        throw Connection::failureOf(error);
    }
}

void Recordset::moveNext()
{
    if (!m_onRow)
        throw noCurrentRow();
    readRow();
}

void Recordset::close()
{
    m_onRow = false;
    m_row.clear();
    m_ahead.clear();
    m_nextAhead = 0;
    m_query.finish();
}

void Recordset::readAhead()
{
    if (m_readAhead)
        return;
    QList<QList<QVariant>> rows;
    // The current row is set aside while readRow overwrites m_row for each later row, then put
    // back, so the position does not move. At the end nothing is read and the recordset becomes an
    // empty in-memory one.
    if (m_onRow) {
        QList<QVariant> current = m_row;
        for (readRow(); m_onRow; readRow())
            rows.push_back(std::move(m_row));
        m_row = std::move(current);
        m_onRow = true;
    }
    // Dropping the query and the shared state leaves nothing tied to the original session.
    m_query = QSqlQuery();
    m_state.reset();
    m_ahead = std::move(rows);
    m_nextAhead = 0;
    m_readAhead = true;
}

void Recordset::checkIndex(int index) const
{
    if (index < 0 || index >= m_types.size())
        throw Failure(kItemNotFound,
                      QStringLiteral("Item cannot be found in the collection "
                                     "corresponding to the requested name or ordinal."));
}

QString Recordset::fieldName(int index) const
{
    checkIndex(index);
    return m_record.fieldName(index);
}

int Recordset::fieldType(int index) const
{
    checkIndex(index);
    return m_types.at(index);
}

int Recordset::fieldIndex(const QString &name) const
{
    // The names are read once, at the first look-up by name.
    if (m_names.size() != m_types.size()) {
        m_names.clear();
        m_names.reserve(m_types.size());
        for (int i = 0; i < m_types.size(); ++i)
            m_names << m_record.fieldName(i);
    }
    // A linear, case-insensitive scan, so with duplicate names the first column wins.
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw Failure(kItemNotFound,
                  QStringLiteral("Item cannot be found in the collection "
                                 "corresponding to the requested name or ordinal. (%1)")
                      .arg(name));
}

QVariant Recordset::value(int index) const
{
    checkIndex(index);
    if (!m_onRow)
        throw noCurrentRow();
    return m_row.at(index);
}

QString Recordset::text(int index) const
{
    const QVariant v = value(index); // checks the position and the row
    return textOf(v, m_types.at(index));
}

QString Recordset::textOf(const QVariant &value, int fieldType)
{
    if (value.isNull())
        return {};
    // The value's own type decides first; the column type matters only for text values, as SQLite
    // returns them. For example, "12.50" from a NUMERIC column gives "12.5", while the same text
    // from a text column stays "12.50".
    switch (value.typeId()) {
    case QMetaType::QDate:
        return dateTimeText(value.toDate(), QTime());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dateTimeText(dt.date(), dt.time());
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleText(value.toDouble());
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::QString:
        if (isDateType(fieldType))
            return dateTextOf(value.toString());
        if (isNumberType(fieldType))
            return decimalTextOf(value.toString());
        return value.toString();
    default:
        return value.toString();
    }
}

} // namespace rzt::db
