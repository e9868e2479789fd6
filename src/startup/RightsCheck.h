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
// passwords masked), shown in an error box. When there is no hand-over
// (the menu connection string is empty: none was written, or another start
// used it up), nothing is connected to and reason is missingHandOverText().
//
// Only a development build (RZT_DEVELOPMENT_MODE) skips the check.
bool SetRight(const QString &programName, QString &reason, ButtonHost *window);

// SetRight as start-up runs it: when the program may not run, the reason
// and the catalogue's "ProgStopRun" text (the missing hand-over's text
// alone) go into an error box and the program ends (throws
// ProgramEnd(kStartupEndStatus)).
void RequireRight(const QString &programName, ButtonHost *window);

// Whether the settings store holds a hand-over for the next start; it is
// read, not used up.
bool handOverWaiting();

// The one sentence that says there is no hand-over, naming rzt-handoff.
QString missingHandOverText();

} // namespace rzt
