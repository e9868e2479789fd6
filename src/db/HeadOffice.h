#pragma once

#include "db/DriverSettings.h"

#include <QString>

#include <functional>
#include <memory>

namespace rzt {

struct GlobalSettings;

namespace db {
class Connection;
}

// The exit status of a program that start-up ended (connection, rights).
inline constexpr int kStartupEndStatus = 5;

// Opens the head-office connection gCnn from the settings the menu program
// left in the settings store ("SYS"/"ID"/"APID", "RV_QOP"/"ADOCntStr" and
// the scrambled "RV_QOP"/"DBPWD" of that application id) and sets the
// dialect. When there is no connection string, or the database cannot be
// reached, it tells the user and ends the program: throws
// ProgramEnd(kStartupEndStatus). Other failures follow the failure rule
// under "basADODB_InitGCNT" and answer false.
bool InitGCNT();

// The head-office connection gCnn of the record; a Failure ("Object
// variable not set") when it has not been made.
db::Connection &headOfficeConnection(const GlobalSettings &settings);

// Makes connection a new connection for connectionString (connection
// time-out 9 s, the given command time-out, 0 = none) and opens it, trying
// again up to three times one second apart, each retry written to the
// activity log as "Retry count = n". When the last retry fails too, the
// failure goes to the error log under "ConnectADO:" and the string, its
// passwords masked (LogHandledErrMsg: the caller tells the user), and the
// answer is false. Never shows a box. A
// read-only connection never creates a database file.
// A database file that is missing or no database, or a server that did
// not answer within openTimeout seconds (0: no bound) once it took the
// connection, is not tried again.
bool ConnectADO(const QString &connectionString, std::shared_ptr<db::Connection> &connection,
                int commandTimeout = 0, db::Access access = db::Access::ReadWrite,
                int openTimeout = 0);

// True in development mode, which only a build configured with
// RZT_DEVELOPMENT_MODE has: the head-office string then comes from the
// settings file (key "GCNT") and the rights check is skipped.
bool ChkDevMode();

// True when a network interface other than the loopback is up.
bool IsNetworkAlive();
// Replaces IsNetworkAlive's look at the interfaces (tests); nullptr
// restores it.
void setNetworkProbe(std::function<bool()> probe);

// The head-office connection string with the password added as the suite
// does: unchanged when it already holds "Password=" (any case); with
// ";Jet OLEDB:Database Password=<pwd>;" for a desktop database file (".Jet."
// after its first character); else with ";Password=<pwd>;". A password
// holding ";" (or another character that would cut it short) is quoted.
QString withDatabasePassword(const QString &connectionString, const QString &password);

} // namespace rzt
