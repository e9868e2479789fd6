#pragma once

#include "db/DriverSettings.h"

#include <QSqlDatabase>
#include <QString>

namespace rzt::db {

// The Qt SQL connection behind a Connection. Its results hold it too, so
// that the connection name is released only after the last of them.
struct ConnectionState
{
    explicit ConnectionState(QString connectionName)
        : name(std::move(connectionName))
    { }
    ~ConnectionState();
    ConnectionState(const ConnectionState &) = delete;
    ConnectionState &operator=(const ConnectionState &) = delete;

    QSqlDatabase database() const { return QSqlDatabase::database(name, false); }

    QString name;
    DriverSettings settings;
};

} // namespace rzt::db
