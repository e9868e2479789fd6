#pragma once

#include <QString>
#include <QStringList>

namespace rzt {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// Where a report run is, as it tells its user interface at each store and
// day, every row it adds and while a connection keeps it waiting. A field
// left at its empty value says nothing new.
struct RunProgress
{
    QString store; // the store being read ("RZT": the head office's own rows)
    QString day; // the day being read, in display form
    bool connecting = false; // the store's database is being opened
    int step = -1; // the store's place in the run, from 1, of steps
    int steps = -1;
    int rows = -1; // rows so far in this run
    int pages = -1; // pages so far
    int waited = -1; // seconds a connection has not answered so far
    // Stores read side by side: how many of steps are done, and those whose
    // databases are still opened or read meanwhile (awaited is only read
    // when storesDone is given; empty then says none).
    int storesDone = -1;
    QStringList awaited;

    // The step text of the batch mode's progress line: "S01 115/11/03",
    // "S01 (connecting)"; "" when the progress names no store.
    QString where() const;
};

// What the program's logic needs of the user interface: beep, message box,
// mouse pointer, and a chance for pending window events to run. The windows
// implement it; batch runs and tests use ConsoleUserInterface or a double.
// Nothing outside the windows talks to the screen any other way.
class UserInterface
{
public:
    virtual ~UserInterface();

    virtual void beep() = 0;
    virtual MessageAnswer messageBox(const QString &text, const QString &title, MessageIcon icon,
                                     MessageButtons buttons)
        = 0;
    // The screen-wide pointer: the hourglass while busy, else the arrow.
    virtual void setBusyPointer(bool busy) = 0;
    // Lets pending window events run during a long task.
    virtual void processEvents() { }

    // The status line of the main window: the text, shown with a short
    // flash of its fill level and the given number of beeps.
    virtual void statusMessage(const QString &text, int beeps) = 0;
    // The program's own modal message dialog. With onlyOk it shows only
    // the first button. Answers true for the first button.
    virtual bool messageDialog(const QString &text, const QString &title, bool onlyOk,
                               const QString &okCaption, const QString &cancelCaption)
        = 0;
    // Takes the main window out of use while a report runs, and back.
    virtual void setMainWindowEnabled(bool) { }
    // The main window's own pointer: the hourglass while a report runs on
    // it, else the arrow. Other windows keep theirs, so a preview shown
    // meanwhile has the arrow.
    virtual void setMainWindowBusy(bool) { }
    // A report added a row: rows so far in this run, pages so far. The
    // batch mode shows it on a terminal; the windows have the hourglass.
    virtual void reportProgress(int /*rows*/, int /*pages*/) { }
    // Where a long report is: "S01 115/11/03" for the store and day it is
    // at, "S01" for the store whose own database it reads ("RZT" for the
    // head office), "S01 (connecting)" while its database is being opened.
    // Shown with the progress line.
    virtual void reportStep(const QString & /*where*/) { }
    // A connection being opened did not answer yet: the seconds waited so
    // far, shown after the step ("S01 (connecting)").
    virtual void reportWaiting(int /*seconds*/) { }
    // Stores read side by side: done of all, and the stores still awaited.
    virtual void reportStores(int /*done*/, int /*of*/, const QStringList & /*awaited*/) { }

    // A report run tells where it is, at each store and day, every row and
    // while a wait goes on; answers whether the run goes on. The windows
    // show it, keep painting and answer false once the user pressed 取消;
    // by default it goes to reportStep, reportWaiting and reportProgress
    // and the run always goes on. Called from the thread that runs the
    // report, and from the database layer's waits on any thread.
    virtual bool progress(const RunProgress &progress);
};

// A report run that its user stopped: thrown where the run asks
// progress() and hears no. It is not a failure: trap() and skip() let it
// pass (trap() after its exit steps), nothing is logged, and the run ends
// as cancelled.
class RunCancelled
{ };

// progress() on ui; a RunCancelled when the user stopped the run.
void keepGoing(UserInterface &ui, const RunProgress &progress);

// Waits milliseconds in slices of at most 50 ms, telling ui the progress
// with the seconds waited so far after each; a RunCancelled when the user
// stopped the run meanwhile.
void waitGoingOn(UserInterface &ui, int milliseconds, RunProgress progress);

// Writes boxes, status messages and the message dialog's texts to standard
// error, one message per line; a beep is the bell character when standard
// error is a terminal. Yes/No boxes answer with the given default; the
// message dialog answers with its first button.
class ConsoleUserInterface : public UserInterface
{
public:
    explicit ConsoleUserInterface(MessageAnswer yesNoAnswer = MessageAnswer::No);

    void beep() override;
    MessageAnswer messageBox(const QString &text, const QString &title, MessageIcon icon,
                             MessageButtons buttons) override;
    void setBusyPointer(bool) override { }
    void statusMessage(const QString &text, int beeps) override;
    bool messageDialog(const QString &text, const QString &title, bool onlyOk,
                       const QString &okCaption, const QString &cancelCaption) override;

private:
    MessageAnswer m_yesNoAnswer;
};

// The interface in use; a ConsoleUserInterface until one is installed.
UserInterface &userInterface();
// Installs ui (not owned; it must outlive its use). nullptr restores the console.
void setUserInterface(UserInterface *ui);

// Makes ui what userInterface() answers on this thread alone while the
// object lives: a worker thread whose waits must not talk to the windows
// tells its own interface instead, which answers whether it goes on.
class ThreadUserInterface
{
public:
    explicit ThreadUserInterface(UserInterface &ui);
    ~ThreadUserInterface();
    ThreadUserInterface(const ThreadUserInterface &) = delete;
    ThreadUserInterface &operator=(const ThreadUserInterface &) = delete;

private:
    UserInterface *m_outer;
};

// A notice on the status line of the main window, with beeps (2 unless
// told otherwise).
void DispElaMsg(const QString &message, int beeps = 2);
// The same on the given interface.
void DispElaMsg(UserInterface &ui, const QString &message, int beeps = 2);

} // namespace rzt
