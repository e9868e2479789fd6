#pragma once

#include "shell/ProgramLocation.h"

#include <QString>

#include <memory>

namespace rzt {

namespace db {
class Connection;
class Query;
} // namespace db

// The program's title, shown on its boxes and its main window.
inline const QString kProgramTitle = QStringLiteral("營收彙總表");
// The settings file in the suite's DAT folder.
inline const QString kSettingsFileName = QStringLiteral("IDPARAM.INI");

// The process-wide settings record: filled at start-up, read everywhere.
// The names are those every part of the program uses.
struct GlobalSettings
{
    ProgramLocation program; // folder and executable name

    QString gIniFile; // full path of the settings file
    QString gLogFile; // activity log
    QString gErrFile; // error log
    QString gCustName; // customer name of the report page header
    QString gCalendar; // date display format
    QString gDateSep; // separator of displayed dates
    QString gLogoFile; // logo picture of the report pages
    QString gAmtFmt; // number format of amounts
    QString gDateQuote; // date-literal marker of the database dialect
    QString gDBType; // database dialect name
    QString gProdAPP; // "Y" when report A shows the stock-count difference
    QString gAppID; // application id of the connection settings
    QString gGCNT; // head-office connection string as used
    QString gDBPwd; // unscrambled head-office password; never logged
    QString gIDMenuCntStr; // menu database connection string
    QString gGrpID; // user group
    QString gUserID; // user id

    std::shared_ptr<db::Connection> gCnn; // head office
    std::shared_ptr<db::Connection> gStoreCnn; // the store in use, replaced at each use
    std::shared_ptr<db::Connection> gMsgCnn; // message catalogue
    std::shared_ptr<db::Query> gMsgCmd; // its prepared look-up

    QString gSQL; // the statement being assembled
    QString gMsg; // the message about to be shown
};

// The one record of the process.
GlobalSettings &globals();

// Closes and drops the connections of the record (catalogue, store, head
// office). Called before the program ends, while the database drivers are
// still there.
void releaseConnections();

// Deletes the file at path when it is larger than limitKb × 1024 bytes.
// A missing file, or one that cannot be measured or deleted, is left alone.
void TrimLogFile(const QString &path, qint64 limitKb);

// Fills the record from the settings file (section "PARAM") of the suite
// folder around the program folder, and makes that folder the current one.
// Follows the failure rule under "InitGlobal" with ShowErrMsg.
void InitGlobal(const QString &iniName, const ProgramLocation &where = ProgramLocation::current());

} // namespace rzt
