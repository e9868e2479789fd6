#include "shell/InstanceGuard.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rzt {

namespace {

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

InstanceGuard::InstanceGuard(const QString &name)
    : m_path(lockPath(name))
{ }

InstanceGuard::~InstanceGuard()
{
    if (m_fd < 0)
        return;
    // Removed while still locked: a copy that opened the file meanwhile
    // finds it gone once it gets the lock, and makes a new one.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

bool InstanceGuard::acquire()
{
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(m_path);
    for (;;) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            ::close(fd);
            return false; // another copy holds it
        }
        // The copy that held the lock before may have removed the file
        // between this open and this lock: the lock is then on a file nobody
        // else finds, and the name needs a new one.
        struct stat opened
        {
        };
        struct stat named
        {
        };
        if (::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0
            && sameFile(opened, named)) {
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
}

QString InstanceGuard::lockPath(const QString &name)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/%1-%2.lock").arg(name).arg(getuid());
}

} // namespace rzt
