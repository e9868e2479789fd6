#pragma once

#include "db/Recordset.h"

#include <QString>

#include <memory>

namespace rzt::db {

class Connection;

// A prepared statement with one "?" and one text parameter of limited
// length, as the message catalogue uses it:
//
//     Query q(cnn, u"Select * From Msg Where MsgID = ?"_s, 5, 30);
//     q.setParameter(u"ErrorDate"_s);
//     Recordset rs = q.execute();
//
// The statement is prepared anew at each execution. The connection must
// outlive the query.
class Query
{
public:
    Query(std::shared_ptr<Connection> connection, QString sql, int commandTimeout, int maxLength);
    ~Query();

    void setParameter(const QString &value) { m_parameter = value; }

    // Runs the statement with the parameter. A Failure when the value is
    // longer than the parameter allows, the connection is closed or the
    // database rejects the statement.
    Recordset execute();

private:
    std::shared_ptr<Connection> m_connection;
    QString m_sql;
    int m_commandTimeout;
    int m_maxLength;
    QString m_parameter;
};

} // namespace rzt::db
