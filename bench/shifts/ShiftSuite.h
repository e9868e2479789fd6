#pragma once

#include "Harness.h"
#include "ShiftFigures.h"

#include <QDate>
#include <QTemporaryDir>

// The data set of the report E benchmarks: a demo suite of N stores whose
// head office is a schema of its own on the PostgreSQL test server
// (RZT_TEST_PG_*), with three shifts and the sales of ShiftFigures over D
// days from 2024/01/01. The schema is dropped when the suite goes.
namespace rzt::bench::shifts {

struct Server
{
    QString host, port, user, password, database;

    // The server of the environment; ends the bench when there is none.
    static Server fromEnvironment();
    // Connection strings of the head office in schema (through libpq, or
    // ODBC), to the server or to a proxy's port in front of it.
    QString libpq(const QString &schema, const QString &atPort = {}) const;
    QString odbc(const QString &schema) const;
};

class ShiftSuite
{
public:
    ShiftSuite(const Server &server, int stores, int days);
    ~ShiftSuite();
    Q_DISABLE_COPY_MOVE(ShiftSuite)

    const Server &server() const { return m_server; }
    const QString &schema() const { return m_schema; }
    int days() const { return m_days; }
    // The stores of the head office (the demo adds a newly opened one).
    int storeCount() const { return int(m_stores.size()); }
    QDate lastDay() const { return firstDay().addDays(m_days - 1); }
    int statementCount() const { return m_statements; }

    // The settings store as the menu program leaves it for a head office
    // reached through connection.
    QByteArray handOver(const QString &connection) const;

    // rzt0301 report E over every store and day into a PDF; prepare puts
    // the hand-over back before each run.
    Side report(const QString &name, const QByteArray &handedOver,
                const std::map<QString, QString> &environment = {}) const;
    // psql running the statements report E sends (the statement-per-day
    // plan), in one session.
    Side psql() const;
    // The same document laid out and written with no database: the figures
    // held in memory (rzt_shifts_floor).
    Side floor() const;

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    Server m_server;
    int m_days;
    int m_statements = 0;
    QTemporaryDir m_dir;
    QString m_schema;
    QString m_suite;
    QString m_menu; // the menu database's connection string
    QStringList m_stores;
};

} // namespace rzt::bench::shifts
