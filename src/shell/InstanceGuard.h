#pragma once

#include "shell/FileLock.h"

#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace rzt {

// Keeps a second copy of the program from running for the same user: the
// first copy holds a lock on a file in a folder of the user's own for as
// long as it runs (a FileLock, which ends with its process). The folder is
// $XDG_RUNTIME_DIR when it is a private folder of the user's (mode 0700),
// else ~/.cache/qm-suite/run ($XDG_CACHE_HOME/qm-suite/run), made with mode
// 0700 when missing and refused when it is not the user's own or others may
// enter it. Never a shared folder such as /tmp, where another user could
// hold the lock or put a link at its name.
//
// The copy that holds the lock also listens on a local socket beside the
// lock file (listen()); a second copy calls it (callRunningCopy()) so that
// the running copy brings its window forward instead of the second start
// seeming to do nothing. Only the user's own processes can reach the
// socket, in the user's private folder; the call carries one fixed word and
// nothing else is read.
class InstanceGuard
{
public:
    enum class Outcome {
        Acquired, // this copy is the only one
        AnotherCopyRuns,
        Failed, // the lock could not be taken at all: errorString() says why
    };

    explicit InstanceGuard(const QString &name);
    ~InstanceGuard();

    Outcome acquire();
    const QString &errorString() const { return m_error; }

    // After acquire() answered Acquired: calls called, in the event loop,
    // each time another copy calls this one. Answers false (errorString()
    // says why) when the socket cannot be set up; the program runs on, and
    // a second copy then only ends.
    bool listen(std::function<void()> called);
    // After acquire() answered AnotherCopyRuns: asks the running copy to
    // come forward. Answers whether it took the call within timeoutMs.
    bool callRunningCopy(int timeoutMs = 3000);

    static QString lockFolder();
    static QString lockPath(const QString &name);
    static QString socketPath(const QString &name);

private:
    QString m_name;
    FileLock m_lock;
    QString m_error;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace rzt
