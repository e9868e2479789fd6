#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace rzt::tools {

// Inserts rows into one table through prepared statements that carry
// several rows each, so that a large load costs few round trips. Rows are
// sent when a batch is full and by finish(), which must be called before the
// caller commits. Throws Failure when the database rejects a batch.
class TableWriter
{
public:
    TableWriter(const QSqlDatabase &db, const QString &table, const QStringList &columns);

    // One row, its values in the order of the columns.
    void add(const QVariantList &row);
    void finish();

private:
    QString insertStatement(int rows) const;
    void send(QSqlQuery &query);

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    int m_batchRows;
    QSqlQuery m_batch;
    QVariantList m_pending;
};

} // namespace rzt::tools
