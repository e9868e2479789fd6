#include "shell/Interruption.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

namespace rzt {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr qsizetype kPathBytes = 4096;

// A registered name. The handler reads a slot only once its state says it
// is complete; the table never moves or grows.
struct Slot
{
    enum : int { Free, Filling, Registered };
    std::atomic<int> state {Free};
    char path[kPathBytes];
};

Slot slots[InterruptionCleanup::kSlots];

// How many deferred sections are open (0 none); -1 once the process is
// ending.
std::atomic<int> sections {0};
// The signal that came during a deferred section.
std::atomic<int> pendingSignal {0};

static_assert(std::atomic<int>::is_always_lock_free);

void removeRegistered()
{
    for (Slot &slot : slots)
        if (slot.state.load(std::memory_order_acquire) == Slot::Registered)
            ::unlink(slot.path);
}

// Only async-signal-safe calls from here on.
[[noreturn]] void endBy(int signal)
{
    removeRegistered();
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal); // not reached: the default action ends the process
}

// Waits for the thread that is ending the process.
[[noreturn]] void waitForTheEnd()
{
    for (;;)
        ::pause();
}

void onSignal(int signal)
{
    const int savedErrno = errno;
    pendingSignal.store(signal);
    int idle = 0;
    if (sections.compare_exchange_strong(idle, -1))
        endBy(signal);
    // A deferred section ends the process when it closes (or another thread
    // already is).
    errno = savedErrno;
}

} // namespace

void installInterruptionHandlers()
{
    for (const int signal : kSignals) {
        struct sigaction previous;
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        for (const int other : kSignals)
            sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

void InterruptionCleanup::add(const QByteArray &path)
{
    release();
    if (path.isEmpty() || path.size() >= kPathBytes)
        return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = Slot::Free;
        if (!slots[i].state.compare_exchange_strong(expected, Slot::Filling))
            continue;
        std::memcpy(slots[i].path, path.constData(), static_cast<size_t>(path.size()));
        slots[i].path[path.size()] = '\0';
        slots[i].state.store(Slot::Registered, std::memory_order_release);
        m_slot = i;
        return;
    }
}

void InterruptionCleanup::release()
{
    if (m_slot >= 0)
        slots[m_slot].state.store(Slot::Free, std::memory_order_release);
    m_slot = -1;
}

DeferredInterruption::DeferredInterruption()
{
    for (;;) {
        int open = sections.load();
        if (open < 0)
            waitForTheEnd();
        if (sections.compare_exchange_weak(open, open + 1))
            return;
    }
}

DeferredInterruption::~DeferredInterruption()
{
    if (sections.fetch_sub(1) != 1)
        return;
    const int signal = pendingSignal.load();
    if (signal == 0)
        return;
    int idle = 0;
    if (sections.compare_exchange_strong(idle, -1))
        endBy(signal);
    if (idle < 0)
        waitForTheEnd();
}

} // namespace rzt
