/*
 * Buffers rows as one flat list of values and writes them with multi-row INSERT statements. A
 * full-batch statement is prepared once and sent each time the buffer fills, and finish prepares a
 * statement sized to the remainder. Both paths go through send, which empties the buffer only
 * after the statement succeeds.
 */
#include "demo/TableWriter.h"

#include "shell/Failure.h"

#include <QSqlError>

#include <algorithm>

namespace rzt::tools {

// Rows per batch are 900 values split over the columns, capped at 100 and at least 1. With 4
// columns, 900/4 = 225 gives 100 rows (400 parameters); 12 columns give 75; more than 900 columns
// give 1.
TableWriter::TableWriter(const QSqlDatabase &db, const QString &table, const QStringList &columns)
    : m_db(db)
    , m_table(table)
    , m_columns(columns)
    ,
    // Well below the bound-parameter limits of SQLite and PostgreSQL.
    m_batchRows(std::max<int>(1, std::min<int>(100, 900 / std::max<qsizetype>(1, columns.size()))))
    , m_batch(db)
{
    m_batch.setForwardOnly(true);
    if (!m_batch.prepare(insertStatement(m_batchRows)))
        throw Failure(FailureCode::Internal,
                      QStringLiteral("%1: %2").arg(table, m_batch.lastError().text()));
}

QString TableWriter::insertStatement(int rows) const
{
    QString one = QStringLiteral("(?");
    for (qsizetype i = 1; i < m_columns.size(); ++i)
        one += QStringLiteral(",?");
    one += QLatin1Char(')');
    QStringList all;
    all.reserve(rows);
    for (int i = 0; i < rows; ++i)
        all << one;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(m_table, m_columns.join(QLatin1Char(',')), all.join(QLatin1Char(',')));
}

void TableWriter::add(const QVariantList &row)
{
    if (row.size() != m_columns.size())
        throw Failure(FailureCode::InvalidCall,
                      QStringLiteral("%1: %2 values for %3 columns")
                          .arg(m_table)
                          .arg(row.size())
                          .arg(m_columns.size()));
    m_pending += row;
    // Every row adds exactly the column count, so the buffer reaches a full batch exactly and
    // never passes it.
    if (m_pending.size() == m_batchRows * m_columns.size())
        send(m_batch);
}

void TableWriter::finish()
{
    if (m_pending.isEmpty())
        return;
    // Always a whole number of rows, since add rejects partial ones; e.g. 250 rows at 100 per
    // batch leave 50 for this statement.
    const int rows = int(m_pending.size() / m_columns.size());
    QSqlQuery rest(m_db);
    if (!rest.prepare(insertStatement(rows)))
        throw Failure(FailureCode::Internal,
                      QStringLiteral("%1: %2").arg(m_table, rest.lastError().text()));
    send(rest);
}

void TableWriter::send(QSqlQuery &query)
{
    for (qsizetype i = 0; i < m_pending.size(); ++i)
        query.bindValue(int(i), m_pending.at(i));
    if (!query.exec())
        throw Failure(FailureCode::Internal,
                      QStringLiteral("%1: %2").arg(m_table, query.lastError().text()));
    m_pending.clear();
}

} // namespace rzt::tools
