#include "shell/SafeFile.h"

#include "shell/Failure.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rzt {

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

mode_t modeOf(QFileDevice::Permissions permissions)
{
    const auto bits = static_cast<unsigned>(permissions.toInt());
    return static_cast<mode_t>(((bits >> 12) & 07) << 6 | ((bits >> 4) & 07) << 3 | (bits & 07));
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void syncFolder(const QString &folder)
{
    // Makes the rename itself durable. Some file systems cannot sync a
    // folder; the file's own content is already on the disk then.
    const int fd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

QString notReplaceableReason(const QString &path)
{
    struct stat info;
    // stat() follows a symbolic link: a link to a regular file may be
    // replaced (its target is), a dangling one too (the link is).
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return {};
    const QString kind = kindOf(info.st_mode);
    return kind.startsWith(QLatin1String("not "))
        ? QStringLiteral("%1 is %2").arg(path, kind)
        : QStringLiteral("%1 is %2, not a regular file").arg(path, kind);
}

ReplacementFile::ReplacementFile(const QString &path)
    : m_path(path)
    , m_target(path)
{
    if (const QString reason = notReplaceableReason(path); !reason.isEmpty())
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("%1; it is left as it is").arg(reason));
    const QFileInfo chosen(path);
    if (chosen.isSymLink() && chosen.exists())
        m_target = chosen.canonicalFilePath();
}

ReplacementFile::~ReplacementFile()
{
    closeDescriptor();
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
}

void ReplacementFile::fail(const QString &what, int error) const
{
    throw Failure(FailureCode::FileAccess,
                  QStringLiteral("%1 %2: %3").arg(what, m_path, errorText(error)));
}

void ReplacementFile::closeDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void ReplacementFile::create(std::optional<QFileDevice::Permissions> permissions)
{
    if (!m_temporary.isEmpty())
        throw Failure(FailureCode::InvalidCall,
                      QStringLiteral("The file for %1 is already created").arg(m_path));
    const QFileInfo target(m_target);
    QByteArray pattern = QFile::encodeName(target.absolutePath() + QLatin1String("/.")
                                           + target.fileName() + QLatin1String(".XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("Cannot create a file beside"), errno);
    m_fd = fd;
    m_temporary = QFile::decodeName(pattern);

    mode_t mode = newFileMode();
    struct stat previous;
    if (permissions)
        mode = modeOf(*permissions);
    else if (::stat(QFile::encodeName(m_target).constData(), &previous) == 0)
        mode = previous.st_mode & 07777;
    if (::fchmod(m_fd, mode) != 0)
        fail(QStringLiteral("Cannot set the permissions of"), errno);
}

QString ReplacementFile::temporaryPath() const
{
    return m_temporary;
}

void ReplacementFile::write(const char *data, qint64 size)
{
    if (m_fd < 0)
        throw Failure(FailureCode::ObjectNotSet,
                      QStringLiteral("The file for %1 is not open").arg(m_path));
    m_writtenHere = true;
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(QStringLiteral("Cannot write"), errno);
        if (n == 0)
            fail(QStringLiteral("Cannot write"), ENOSPC);
        data += n;
        size -= n;
        m_written += n;
    }
}

void ReplacementFile::handOver()
{
    closeDescriptor();
    m_writtenHere = false;
}

void ReplacementFile::commit()
{
    if (m_temporary.isEmpty())
        throw Failure(FailureCode::ObjectNotSet,
                      QStringLiteral("Nothing was written for %1").arg(m_path));
    // A library that wrote the file by its name may also have replaced it:
    // what is synced and checked is the file that now has the name.
    closeDescriptor();
    const QByteArray temporary = QFile::encodeName(m_temporary);
    const int fd = ::open(temporary.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("Cannot reopen the new file of"), errno);
    struct stat info;
    int error = 0;
    if (::fsync(fd) != 0 || ::fstat(fd, &info) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        fail(QStringLiteral("Cannot write"), error);
    if (m_writtenHere && info.st_size != m_written)
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot write %1: the new file holds %2 of %3 bytes")
                          .arg(m_path)
                          .arg(static_cast<qint64>(info.st_size))
                          .arg(m_written));
    if (!m_writtenHere && info.st_size == 0)
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot write %1: the new file is empty").arg(m_path));

    // Checked again: something may have taken the name meanwhile.
    if (const QString reason = notReplaceableReason(m_path); !reason.isEmpty())
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("%1; it is left as it is").arg(reason));
    if (std::rename(temporary.constData(), QFile::encodeName(m_target).constData()) != 0)
        fail(QStringLiteral("Cannot replace"), errno);
    m_temporary.clear();
    syncFolder(QFileInfo(m_target).absolutePath());
}

void writeFileAtomically(const QString &path, const QByteArray &bytes,
                         std::optional<QFileDevice::Permissions> permissions)
{
    ReplacementFile file(path);
    file.create(permissions);
    file.write(bytes);
    file.commit();
}

} // namespace rzt
