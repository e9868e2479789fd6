#include "shell/FileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rzt {

FileLock::FileLock(QString path)
    : m_path(std::move(path))
{ }

FileLock::~FileLock()
{
    unlock();
}

bool FileLock::tryLock(int timeoutMs)
{
    m_error.clear();
    if (m_fd >= 0)
        return true;
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    for (;;) {
        const int taken = attempt();
        if (taken != 0)
            return taken > 0;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(std::min<qint64>(20, std::max<qint64>(1, deadline.remainingTime())));
    }
}

void FileLock::unlock()
{
    if (m_fd < 0)
        return;
    // Removed while still held: a process that opened the file meanwhile
    // finds it gone once it gets the lock, and makes a new one.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

int FileLock::attempt()
{
    const QByteArray path = QFile::encodeName(m_path);
    for (;;) {
        const int fd = ::open(path.constData(),
                              O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            m_error = error == ELOOP ? QStringLiteral("%1 is a symbolic link").arg(m_path)
                                     : QStringLiteral("%1: %2").arg(
                                         m_path, QString::fromLocal8Bit(std::strerror(error)));
            return -1;
        }
        // Only a file of the user's own can stand for the user's lock: one
        // that another user made and holds must not pass for a copy at work.
        struct stat opened
        {
        };
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) {
            ::close(fd);
            m_error = QStringLiteral("%1 is not a regular file of the user's own").arg(m_path);
            return -1;
        }
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return 0;
            m_error = QStringLiteral("%1: %2").arg(m_path,
                                                   QString::fromLocal8Bit(std::strerror(error)));
            return -1;
        }
        // The holder before may have removed the file between this open and
        // this lock: the lock is then on a file nobody else finds, and the
        // name needs a new one.
        struct stat named
        {
        };
        if (::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
            && opened.st_ino == named.st_ino) {
            m_fd = fd;
            return 1;
        }
        ::close(fd);
    }
}

} // namespace rzt
