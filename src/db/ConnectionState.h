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
    // A SQLite file read with Access::ReadOnly: whether its "-wal" and
    // "-shm" files were there before it was opened. Those that this
    // connection made are removed once it is released, when nobody uses
    // them (see Connection.cpp).
    bool sqliteReadOnly = false;
    bool counted = false; // a SQLite file, counted as open by this process
    bool walBefore = true;
    bool shmBefore = true;
    // Whether the session still answers a trivial statement.
    bool answers();
    // The failure of a statement or fetch on this connection: a
    // RunEndingFailure when the session no longer answers, else the
    // database's Failure.
    [[noreturn]] void throwFailure(const QSqlError &error);
};

} // namespace rzt::db
