#pragma once

#include "shell/FileLock.h"

#include <QString>

namespace rzt {

// Keeps a second copy of the program from running for the same user: the
// first copy holds a lock on a file in a folder of the user's own for as
// long as it runs (a FileLock, which ends with its process). The folder is
// $XDG_RUNTIME_DIR when it is a private folder of the user's (mode 0700),
// else ~/.cache/qm-suite/run ($XDG_CACHE_HOME/qm-suite/run), made with mode
// 0700 when missing and refused when it is not the user's own or others may
// enter it. Never a shared folder such as /tmp, where another user could
// hold the lock or put a link at its name.
class InstanceGuard
{
public:
    enum class Outcome {
        Acquired, // this copy is the only one
        AnotherCopyRuns,
        Failed, // the lock could not be taken at all: errorString() says why
    };

    explicit InstanceGuard(const QString &name);

    Outcome acquire();
    const QString &errorString() const { return m_error; }

    static QString lockFolder();
    static QString lockPath(const QString &name);

private:
    FileLock m_lock;
    QString m_error;
};

} // namespace rzt
