#include "shell/InstanceGuard.h"

#include <QDir>

#include <unistd.h>

namespace rzt {

InstanceGuard::InstanceGuard(const QString &name)
    : m_lock(lockPath(name))
{ }

QString InstanceGuard::lockPath(const QString &name)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/%1-%2.lock").arg(name).arg(getuid());
}

} // namespace rzt
