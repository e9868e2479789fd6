#pragma once

#include "shell/FileLock.h"

#include <QString>

namespace rzt {

// Keeps a second copy of the program from running for the same user: the
// first copy holds a lock on a file in the user's runtime folder for as long
// as it runs (a FileLock, which ends with its process).
class InstanceGuard
{
public:
    explicit InstanceGuard(const QString &name);

    // True when this copy is the only one; false when another one runs (or
    // the lock file cannot be made).
    bool acquire() { return m_lock.tryLock(); }

    static QString lockPath(const QString &name);

private:
    FileLock m_lock;
};

} // namespace rzt
