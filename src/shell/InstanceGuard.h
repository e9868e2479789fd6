#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace rzt {

// Keeps a second copy of the program from running for the same user: the
// first copy holds a lock file in the user's runtime folder for as long as
// it runs; a lock left behind by a copy that died is taken over.
class InstanceGuard
{
public:
    explicit InstanceGuard(const QString &name);
    ~InstanceGuard();

    InstanceGuard(const InstanceGuard &) = delete;
    InstanceGuard &operator=(const InstanceGuard &) = delete;

    // True when this copy is the only one; false when another one runs.
    bool acquire();

    static QString lockPath(const QString &name);

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace rzt
