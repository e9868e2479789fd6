#include "shell/InstanceGuard.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace rzt {

InstanceGuard::InstanceGuard(const QString &name)
    : m_lock(std::make_unique<QLockFile>(lockPath(name)))
{
    m_lock->setStaleLockTime(0); // only a dead owner makes it stale
}

InstanceGuard::~InstanceGuard() = default;

bool InstanceGuard::acquire()
{
    return m_lock->isLocked() || m_lock->tryLock(0);
}

QString InstanceGuard::lockPath(const QString &name)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/%1-%2.lock").arg(name).arg(getuid());
}

} // namespace rzt
