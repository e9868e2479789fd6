/*
 * Routes messages and run progress to one UserInterface: a worker thread's own one first, then the
 * installed one, then a static console that writes to standard error. The default progress()
 * splits a RunProgress into the report calls. keepGoing and waitGoingOn turn a false answer into
 * RunCancelled.
 */
#include "shell/UserInterface.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <utility>

#include <cstdio>
#include <unistd.h>

namespace rzt {

namespace {
UserInterface *installed = nullptr;
// A worker thread's own interface, while it has one.
thread_local UserInterface *threadInterface = nullptr;
} // namespace

UserInterface::~UserInterface() = default;

QString RunProgress::where() const
{
    // No store means no step text, even when day or connecting is set. Store "S01", day
    // "115/11/03" and connecting give "S01 115/11/03 (connecting)".
    if (store.isEmpty())
        return QString();
    QString text = store;
    if (!day.isEmpty())
        text += u' ' + day;
    if (connecting)
        text += QStringLiteral(" (connecting)");
    return text;
}

// Only fields moved off their -1 or empty default reach their report call. The answer is always
// true, so only an override can stop a run.
bool UserInterface::progress(const RunProgress &progress)
{
    if (!progress.store.isEmpty())
        reportStep(progress.where());
    if (progress.waited >= 0)
        reportWaiting(progress.waited);
    if (progress.storesDone >= 0)
        reportStores(progress.storesDone, progress.steps, progress.awaited);
    if (progress.rows >= 0)
        reportProgress(progress.rows, progress.pages);
    return true;
}

void keepGoing(UserInterface &ui, const RunProgress &progress)
{
    if (!ui.progress(progress))
        throw RunCancelled();
}

void waitGoingOn(UserInterface &ui, int milliseconds, RunProgress progress)
{
    constexpr int kSlice = 50;
    QElapsedTimer waited;
    waited.start();
    // Seconds waited before this call carry on: waited 3 and 2.5 s elapsed here report 5, in whole
    // seconds rounded down.
    const int waitedBefore = std::max(progress.waited, 0);
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        // Slices of at most 50 ms let a cancel be heard within one slice. The last slice shrinks
        // to what the deadline leaves.
        QThread::msleep(
            static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 0, kSlice)));
        progress.waited = waitedBefore + int(waited.elapsed() / 1000);
        keepGoing(ui, progress);
    }
}

ConsoleUserInterface::ConsoleUserInterface(MessageAnswer yesNoAnswer)
    : m_yesNoAnswer(yesNoAnswer)
{ }

void ConsoleUserInterface::beep()
{
    // The bell goes only to a terminal, so redirected output carries no control character.
    if (isatty(STDERR_FILENO)) {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
}

namespace {
void writeLine(const QString &title, const QString &text)
{
    QString line = text;
    // Windows line breaks become single newlines, so a "\r\n"-joined message prints as plain
    // lines.
    line.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!title.isEmpty())
        line.prepend(title + QLatin1String(": "));
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}
} // namespace

MessageAnswer ConsoleUserInterface::messageBox(const QString &text, const QString &title,
                                               MessageIcon, MessageButtons buttons)
{
    writeLine(title, text);
    return buttons == MessageButtons::YesNo ? m_yesNoAnswer : MessageAnswer::Ok;
}

void ConsoleUserInterface::statusMessage(const QString &text, int)
{
    writeLine(QString(), text);
}

bool ConsoleUserInterface::messageDialog(const QString &text, const QString &title, bool,
                                         const QString &, const QString &)
{
    writeLine(title, text);
    return true;
}

UserInterface &userInterface()
{
    static ConsoleUserInterface console;
    if (threadInterface)
        return *threadInterface;
    return installed ? *installed : console;
}

void setUserInterface(UserInterface *ui)
{
    installed = ui;
}

// The thread's earlier interface is kept and restored by the destructor, so nested objects must
// end in reverse order.
ThreadUserInterface::ThreadUserInterface(UserInterface &ui)
    : m_outer(std::exchange(threadInterface, &ui))
{ }

ThreadUserInterface::~ThreadUserInterface()
{
    threadInterface = m_outer;
}

void DispElaMsg(const QString &message, int beeps)
{
    DispElaMsg(userInterface(), message, beeps);
}

void DispElaMsg(UserInterface &ui, const QString &message, int beeps)
{
    ui.statusMessage(message, beeps);
}

} // namespace rzt
