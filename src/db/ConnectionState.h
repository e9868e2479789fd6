#pragma once

#include "db/DriverSettings.h"

#include <QSqlDatabase>
#include <QString>

namespace rzt::db {

// The Qt SQL connection behind a Connection. Its results hold it too, so
// that the connection name is released only after the last of them.
//
// The handle is kept here rather than looked up by name at every statement:
// the lookup goes through Qt's process-wide connection registry and its lock.
struct ConnectionState
{
    explicit ConnectionState(QString connectionName)
        : name(std::move(connectionName))
    { }
    ~ConnectionState();
    ConnectionState(const ConnectionState &) = delete;
    ConnectionState &operator=(const ConnectionState &) = delete;

    const QSqlDatabase &database() const { return db; }
    bool isSqlite() const { return settings.backend == Backend::Sqlite; }

    QString name;
    QSqlDatabase db;
    DriverSettings settings;
    // A statement or a fetch failed on this connection: before the next
    // statement the connection is checked, and opened again when the server
    // has dropped it.
    bool failed = false;
};

} // namespace rzt::db
