#pragma once

#include <QString>

namespace rzt {

// Keeps a second copy of the program from running for the same user: the
// first copy holds a lock on a file in the user's runtime folder for as long
// as it runs. The lock is the kernel's (flock), so it ends with the process
// that held it, however that ended: a file left behind by a copy that died
// holds no lock and is taken over.
class InstanceGuard
{
public:
    explicit InstanceGuard(const QString &name);
    // Removes the lock file and lets go of the lock.
    ~InstanceGuard();

    InstanceGuard(const InstanceGuard &) = delete;
    InstanceGuard &operator=(const InstanceGuard &) = delete;

    // True when this copy is the only one; false when another one runs (or
    // the lock file cannot be made).
    bool acquire();

    static QString lockPath(const QString &name);

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace rzt
