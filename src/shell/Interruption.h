#pragma once

#include <QByteArray>

namespace rzt {

// What SIGINT, SIGTERM and SIGHUP do to a run that writes files: the
// temporary files registered here are removed, then the process ends by the
// signal itself (a shell sees 128 + the signal's number).
//
// The handler runs in the signal's own context: it only removes the
// registered names (a fixed table filled before the signal can come) and
// raises the signal again with its default action. A run writes its pages
// and workbooks without returning to an event loop, so a signal noticed
// there (a self-pipe, a signalfd) would wait for the end of the writing;
// the handler acts at once, whatever the program is doing.
//
// A signal ignored when the handlers are installed (nohup) stays ignored.
void installInterruptionHandlers();

// A temporary file removed when a signal ends the process, from
// registration until release() or destruction. A name that does not fit the
// table (more than kSlots at once, or longer than a path may be) is not
// registered; the next write of the same output removes it then.
class InterruptionCleanup
{
public:
    static constexpr int kSlots = 128;

    InterruptionCleanup() = default;
    explicit InterruptionCleanup(const QByteArray &path) { add(path); }
    ~InterruptionCleanup() { release(); }

    InterruptionCleanup(const InterruptionCleanup &) = delete;
    InterruptionCleanup &operator=(const InterruptionCleanup &) = delete;

    void add(const QByteArray &path);
    void release();

private:
    int m_slot = -1;
};

// While one of these lives, a signal waits: the steps that must not be cut
// in half (creating and registering a temporary file, putting a set of files
// in place) finish first, then the signal ends the process as above.
class DeferredInterruption
{
public:
    DeferredInterruption();
    ~DeferredInterruption();

    DeferredInterruption(const DeferredInterruption &) = delete;
    DeferredInterruption &operator=(const DeferredInterruption &) = delete;
};

} // namespace rzt
