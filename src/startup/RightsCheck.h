#pragma once

#include <QString>

namespace rzt {

class ButtonHost;

// Checks in the suite's menu database that the user the menu program handed
// over ("SYS"/"ID": IDMENUCNTSTR, GrpID, UserID, read once and then
// cleared) may run program programName, and hides on window the buttons of
// the rights the user's group lacks. True when the program may run;
// otherwise reason says why (a text of the message catalogue, or "" after a
// run-time failure, which follows the failure rule under "SetRight").
//
// When the menu database cannot be reached, gMsg and reason become the
// catalogue's "Connect_IDMENU_Fail" text and the connection string (its
// passwords masked), shown in an error box.
//
// Only a development build (RZT_DEVELOPMENT_MODE) skips the check.
bool SetRight(const QString &programName, QString &reason, ButtonHost *window);

// SetRight as start-up runs it: when the program may not run, the reason
// and the catalogue's "ProgStopRun" text go into an error box and the
// program ends (throws ProgramEnd(kStartupEndStatus)).
void RequireRight(const QString &programName, ButtonHost *window);

} // namespace rzt
