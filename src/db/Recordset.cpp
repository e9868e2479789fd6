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
int typeOfDeclaredType(const QString &declared, QMetaType fallback)
{
    if (declared == QLatin1String("DATE"))
        return FieldType::DBDate;
    if (declared == QLatin1String("DATETIME") || declared == QLatin1String("TIMESTAMP"))
        return FieldType::DBTimeStamp;
    if (declared.startsWith(QLatin1String("NUMERIC"))
        || declared.startsWith(QLatin1String("DECIMAL"))
        || declared.startsWith(QLatin1String("MONEY")))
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
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return text;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return text;
    return dateTimeText(date, time);
}

// An exact decimal written as text ("12.50", "-3.000") without its
// trailing zeros ("12.5", "-3").
QString decimalTextOf(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?\\d+\\.\\d*$"));
    QString t = text.trimmed();
    if (!decimal.match(t).hasMatch())
        return text;
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t;
}

QString doubleText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0");
    // 15 significant digits, in plain notation.
    const int exponent = int(std::floor(std::log10(std::fabs(value))));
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

Recordset::Recordset(std::shared_ptr<ConnectionState> state, QSqlQuery &&query, bool sqlite)
    : m_state(std::move(state))
    , m_query(std::move(query))
{
    m_record = m_query.record();
    for (int i = 0; i < m_record.count(); ++i) {
        const QMetaType metaType = m_record.field(i).metaType();
        m_types << (sqlite ? typeOfDeclaredType(sqliteDeclaredType(m_query, i), metaType)
                           : typeOfMetaType(metaType));
    }
    if (m_query.isSelect())
        readRow();
}

void Recordset::readRow()
{
    m_row.clear();
    m_onRow = m_query.next();
    if (m_onRow) {
        for (int i = 0; i < m_record.count(); ++i)
            m_row << m_query.value(i);
        return;
    }
    const QSqlError error = m_query.lastError();
    m_query.finish();
    if (error.isValid())
        throw Connection::failureOf(error);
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
    m_query.finish();
}

QString Recordset::fieldName(int index) const
{
    if (index < 0 || index >= m_record.count())
        throw Failure(kItemNotFound,
                      QStringLiteral("Item cannot be found in the collection "
                                     "corresponding to the requested name or ordinal."));
    return m_record.fieldName(index);
}

int Recordset::fieldType(int index) const
{
    fieldName(index); // checks the position
    return m_types.at(index);
}

int Recordset::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_record.count(); ++i) {
        if (m_record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw Failure(kItemNotFound,
                  QStringLiteral("Item cannot be found in the collection "
                                 "corresponding to the requested name or ordinal. (%1)")
                      .arg(name));
}

QVariant Recordset::value(int index) const
{
    fieldName(index);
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
