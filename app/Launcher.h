#pragma once

#include <QString>

#include <optional>

namespace rzt::launcher {

// "rzt0301 --launch", the desktop entry's start: the hand-over that the
// suite's menu program would do, from the values that "rzt-handoff
// --remember" kept in the settings store. The head-office password is the
// one stored, scrambled; when none is stored and the head office is a
// database server, a small dialog asks for it (never a command line, never
// a log) and the hand-over stores it, scrambled, as the menu program does.
class Launch
{
public:
    // Writes the hand-over. Answers nothing when the main window may start,
    // else the exit status: no values kept, the password dialog cancelled,
    // a store that cannot be written (each said in a message box and on
    // standard error).
    std::optional<int> handOver();

    // After a start that ended at its connection: a password that the
    // dialog asked for is taken out of the store again, so that the next
    // start asks anew instead of trying the same one.
    void startEnded(int exitStatus);

private:
    bool m_asked = false;
    QString m_appId;
};

} // namespace rzt::launcher
