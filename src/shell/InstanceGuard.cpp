#include "shell/InstanceGuard.h"

#include "shell/Failure.h"
#include "shell/FolderSafety.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace rzt {

InstanceGuard::InstanceGuard(const QString &name)
    : m_lock(lockPath(name))
{ }

QString InstanceGuard::lockFolder()
{
    // A runtime folder that is not the user's private one (one left in the
    // environment by su, say) is not used.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && folderFault(runtime, FolderRule::Private).isEmpty())
        return QDir::cleanPath(runtime);
    return userCacheFolder(QStringLiteral("qm-suite/run"));
}

QString InstanceGuard::lockPath(const QString &name)
{
    return lockFolder() + QStringLiteral("/%1-%2.lock").arg(name).arg(::geteuid());
}

InstanceGuard::Outcome InstanceGuard::acquire()
{
    m_error.clear();
    if (m_lock.isLocked())
        return Outcome::Acquired;
    const QString folder = QFileInfo(m_lock.path()).absolutePath();
    try {
        makePrivateFolder(folder);
    } catch (const Failure &failure) {
        m_error = failure.description();
        return Outcome::Failed;
    }
    if (const QString fault = folderFault(folder, FolderRule::Private); !fault.isEmpty()) {
        m_error = fault;
        return Outcome::Failed;
    }
    if (m_lock.tryLock())
        return Outcome::Acquired;
    if (!m_lock.errorString().isEmpty()) {
        m_error = m_lock.errorString();
        return Outcome::Failed;
    }
    return Outcome::AnotherCopyRuns;
}

} // namespace rzt
