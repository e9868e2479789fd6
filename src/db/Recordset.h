#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace rzt::db {

struct ConnectionState;

// Type codes of the fields, as the report code tests them.
namespace FieldType {
inline constexpr int Empty = 0;
inline constexpr int SmallInt = 2;
inline constexpr int Integer = 3;
inline constexpr int Double = 5;
inline constexpr int Date = 7;
inline constexpr int Boolean = 11;
inline constexpr int BigInt = 20;
inline constexpr int Binary = 128;
inline constexpr int Numeric = 131;
inline constexpr int DBDate = 133;
inline constexpr int DBTime = 134;
inline constexpr int DBTimeStamp = 135;
inline constexpr int VarWChar = 202;
} // namespace FieldType

// The result of one statement, read front to back once. It starts on its
// first row; eof() is true when no current row remains (at once for an
// empty result, and for a statement that returns no rows).
//
// Values keep NULL apart from the empty text; text() gives the ordinary
// text form of a value:
//  - NULL: "";
//  - whole numbers without a decimal part ("12", also for 12.00 of an exact
//    decimal column);
//  - other numbers in plain decimal notation with "." and no trailing
//    zeros: exact decimals with all their digits, floating-point values
//    with at most 15 significant digits ("0.3" for 0.1 + 0.2);
//  - dates "YYYY/MM/DD", followed by " HH:MM:SS" when the time of day is
//    not midnight (SQLite date columns, held as text, are read the same way);
//  - booleans "True" or "False"; everything else as text.
//
// Reading a column that is not in the result, or any row value at the end,
// is a Failure.
class Recordset
{
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset &&) noexcept;
    Recordset &operator=(Recordset &&) noexcept;

    bool eof() const { return !m_onRow; }
    // Moves to the next row. A Failure when there is no current row.
    void moveNext();
    // Ends the reading; the result is at its end afterwards.
    void close();
    // Reads every row still to come now and lets go of the statement and
    // of the connection's session: the recordset then answers from memory,
    // from the current row on, and may be handed to another thread. A
    // Failure as moveNext() would give one.
    void readAhead();

    int fieldCount() const { return int(m_types.size()); }
    QString fieldName(int index) const;
    // FieldType code of a column.
    int fieldType(int index) const;
    // The position of a column by name (any case); a Failure when absent.
    int fieldIndex(const QString &name) const;

    QVariant value(int index) const;
    QVariant value(const QString &name) const { return value(fieldIndex(name)); }
    bool isNull(int index) const { return value(index).isNull(); }
    bool isNull(const QString &name) const { return value(name).isNull(); }
    QString text(int index) const;
    QString text(const QString &name) const { return text(fieldIndex(name)); }

    // The ordinary text form of a value of a column of the given type.
    static QString textOf(const QVariant &value, int fieldType);

private:
    friend class Connection;
    friend class Query;
    Recordset(std::shared_ptr<ConnectionState> state, QSqlQuery &&query);
    void readRow();
    void checkIndex(int index) const; // a Failure for a position not in the result

    std::shared_ptr<ConnectionState> m_state; // keeps the connection for the query
    QSqlQuery m_query;
    QSqlRecord m_record;
    QList<int> m_types; // one per column
    mutable QStringList m_names; // filled at the first look-up by name
    QList<QVariant> m_row;
    bool m_onRow = false;
    // After readAhead(): the rows after the current one, and the next of them.
    bool m_readAhead = false;
    QList<QList<QVariant>> m_ahead;
    qsizetype m_nextAhead = 0;
};

} // namespace rzt::db
