#pragma once

#include "shell/Failure.h"
#include "shell/UserInterface.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace rzt {

// The error log (gErrFile) and the activity log (gLogFile) of the suite's LOG
// folder. Both are appended to in the system code page with CR LF line ends
// and created when absent; the file is opened and closed for every entry.
// None of these writers ever fails: a step that fails is skipped.

// Appends an error entry, beeps, shows the entry in a warning box titled
// with the program's title, and sets the pointer back to the arrow.
void ShowErrMsg(const QString &label, const Failure &failure);
// The same as ShowErrMsg; answers the button pressed (the box has only OK).
MessageAnswer AskErrMsg(const QString &label, const Failure &failure);
// Appends an error entry only: no beep, no box, no pointer change.
void LogErrMsg(const QString &label, const Failure &failure);
// As LogErrMsg, for a failure whose caller tells the user of it in its own
// way (a connection that did not open: the store is left out, start-up
// ends). The three writers above also note the failure in the open run
// journal (RunJournal.h); this one does not.
void LogHandledErrMsg(const QString &label, const Failure &failure);
// Appends one line to the activity log.
void WriteLog(const QString &text);

// Holds what the log writers above (but ShowErrMsg and AskErrMsg, which
// talk to the user) are given on this thread while it lives, instead of
// writing it; replay() writes it later, in the same order and through the
// same writers, so that work done ahead (a store database opened on a
// worker thread) logs at the point where the one-at-a-time run would.
// Captures nest: the inner one holds.
class LogCapture
{
public:
    struct Entry
    {
        enum Kind { Activity, Error, HandledError };
        Kind kind = Activity;
        QString text; // the activity line, or the error's label
        Failure failure {0, QString()};
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // What was held so far; the capture goes on empty.
    QList<Entry> take();
    // Writes entries through WriteLog, LogErrMsg and LogHandledErrMsg.
    static void replay(const QList<Entry> &entries);

    // The capture of this thread; nullptr when none.
    static LogCapture *current();
    void hold(Entry entry) { m_entries.append(std::move(entry)); }

private:
    QList<Entry> m_entries;
    LogCapture *m_outer;
};

// text as it goes into a log line: CR, LF and tab become \r, \n and \t,
// the other control characters (C0, DEL, C1) \xNN, the Unicode line and
// paragraph separators \u2028 and \u2029. Everything else, backslashes
// included, stays as it is. A text read from a database thus stays on its
// line and cannot forge another entry.
QString logLineText(const QString &text);

// The six lines of an error entry, each ended by CR LF. The description,
// and the label but for the CR LF line breaks the program put into it, are
// written through logLineText().
QString formatErrorEntry(const QDateTime &when, const QString &label, const Failure &failure);
// One activity line, ended by CR LF; the text goes through logLineText().
QString formatLogLine(const QDateTime &when, const QString &text);

// The clock of the time stamps; tests set a fixed one. nullptr restores the
// real clock.
void setLogClock(std::function<QDateTime()> clock);

} // namespace rzt
