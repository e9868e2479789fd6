#pragma once

#include <QString>
#include <QStringList>

namespace rzt {

// The suite's message catalogue: a SQLite file in the program folder, named
// by the settings file key "IDMSG" of [PARAM] ("IDMSG.MDB" when empty),
// table Msg(MsgID, MsgText).

// Opens the catalogue into gMsgCnn and prepares the look-up gMsgCmd. A
// missing catalogue file, or one that is no database, is shown as "Error
// Open MSGDB:" and the path (information box) and answers false; start-up
// goes on. Other failures follow the failure rule under "InitMsgDB".
bool InitMsgDB();

// The text of message id, with "%%1", "%%2", "%%3" replaced by the first,
// second and third of values (a later one only when the earlier ones are
// given). An id that is not in the catalogue gives the id itself. Failures
// (a closed catalogue among them) are logged under "LocalMsg" and give "".
QString LocalMsg(const QString &id, const QStringList &values = {});
// The same look-up, its failures logged under "IDMSG".
QString IDMSG(const QString &id, const QStringList &values = {});

} // namespace rzt
