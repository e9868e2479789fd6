#include "shell/SafeFile.h"

#include "shell/Failure.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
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

// The mode of a new file under the process's umask, read without changing
// the umask (which other threads would see for a moment).
mode_t newFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line; !(line = status.readLine()).isEmpty();) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return 0666 & ~static_cast<mode_t>(mask);
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QString userName(uid_t uid)
{
    struct passwd entry;
    struct passwd *found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QStringLiteral("%1 (uid %2)").arg(QString::fromLocal8Bit(found->pw_name)).arg(uid);
    return QStringLiteral("uid %1").arg(uid);
}

// Whether a link whose folder is as given may be followed by the running
// user: the link is the user's or root's, or nobody but the user (or root)
// can write the folder, so nobody else can have put the link there.
bool isTrustedLink(const struct stat &link, const struct stat &folder)
{
    const uid_t self = ::geteuid();
    if (link.st_uid == self || link.st_uid == 0)
        return true;
    return (folder.st_uid == self || folder.st_uid == 0)
        && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

struct Resolution
{
    QByteArray target; // the file that is replaced
    QString refusal; // why a link on the way is not followed
};

// Follows the symbolic links at the end of path as a write will: each one
// must be one the user may trust. A link that leads nowhere is itself the
// target. The folders on the way are left to the kernel, whose own rule for
// links in shared folders applies to them.
Resolution resolveTarget(const QByteArray &path)
{
    QByteArray current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link;
        if (::lstat(current.constData(), &link) != 0)
            return {path, {}}; // a new file, or a link that leads nowhere
        if (!S_ISLNK(link.st_mode))
            return {current, {}};
        const QByteArray folder = folderOf(current);
        struct stat folderInfo;
        if (::stat(folder.constData(), &folderInfo) != 0 || !isTrustedLink(link, folderInfo))
            return {{},
                    QStringLiteral("%1 is a symbolic link of %2 in a folder that others can "
                                   "write; it is not followed")
                        .arg(QFile::decodeName(current), userName(link.st_uid))};
        char buffer[4096];
        const ssize_t size = ::readlink(current.constData(), buffer, sizeof buffer);
        if (size <= 0 || static_cast<size_t>(size) >= sizeof buffer)
            return {{},
                    QStringLiteral("%1 is a symbolic link that cannot be read")
                        .arg(QFile::decodeName(current))};
        QByteArray next(buffer, size);
        if (!next.startsWith('/'))
            next = folder + '/' + next;
        struct stat target;
        if (::lstat(next.constData(), &target) != 0)
            return {path, {}};
        current = next;
    }
    return {{},
            QStringLiteral("%1: too many levels of symbolic links").arg(QFile::decodeName(path))};
}

// The reason a chosen name is not replaced, and else its target.
QString refusalFor(const QString &path, QByteArray *target)
{
    const Resolution resolution = resolveTarget(QFile::encodeName(path));
    if (!resolution.refusal.isEmpty())
        return resolution.refusal;
    if (target)
        *target = resolution.target;
    struct stat info;
    if (::stat(resolution.target.constData(), &info) != 0 || S_ISREG(info.st_mode))
        return {};
    const QString kind = kindOf(info.st_mode);
    return kind.startsWith(QLatin1String("not "))
        ? QStringLiteral("%1 is %2").arg(path, kind)
        : QStringLiteral("%1 is %2, not a regular file").arg(path, kind);
}

bool isTemporaryTail(const char *tail, size_t size)
{
    if (size != 6)
        return false;
    for (size_t i = 0; i < size; ++i) {
        const char c = tail[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// Whether a writer still holds the file at path: its lock is taken.
bool isHeld(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Removes the temporary files that a killed writer of target left beside it:
// ".name.XXXXXX", and ".name.XXXXXX.YYYYYY" that a workbook library makes of
// that one while it rewrites it. Only regular files of the running user
// that no writer holds locked are removed.
void removeStaleTemporaries(const QByteArray &target)
{
    const QByteArray folder = folderOf(target);
    const QByteArray prefix = '.' + nameOf(target) + '.';
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    QList<QByteArray> candidates;
    while (const dirent *entry = ::readdir(dir)) {
        const size_t length = std::strlen(entry->d_name);
        if (length <= static_cast<size_t>(prefix.size())
            || std::memcmp(entry->d_name, prefix.constData(), static_cast<size_t>(prefix.size()))
                != 0)
            continue;
        const char *tail = entry->d_name + prefix.size();
        const size_t tailSize = length - static_cast<size_t>(prefix.size());
        if (isTemporaryTail(tail, tailSize)
            || (tailSize == 13 && tail[6] == '.' && isTemporaryTail(tail, 6)
                && isTemporaryTail(tail + 7, 6)))
            candidates << QByteArray(entry->d_name, static_cast<qsizetype>(length));
    }
    ::closedir(dir);

    for (const QByteArray &name : std::as_const(candidates)) {
        const QByteArray path = folder + '/' + name;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info;
        struct stat now;
        // The library's copy belongs to the writer of the first name.
        const bool writerHeld
            = name.size() == prefix.size() + 13 && isHeld(path.left(path.size() - 7));
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
            && !writerHeld && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::lstat(path.constData(), &now) == 0 && now.st_dev == info.st_dev
            && now.st_ino == info.st_ino)
            ::unlink(path.constData());
        ::close(fd);
    }
}

void syncFolder(const QByteArray &folder)
{
    // Makes the rename itself durable. Some file systems cannot sync a
    // folder; the file's own content is already on the disk then.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// A second name for the file at target, so that it can be put back; empty
// when there is no file or the file system takes no second name.
QByteArray keepPrevious(const QByteArray &target)
{
    struct stat info;
    if (::lstat(target.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray stem = folderOf(target) + "/." + nameOf(target) + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = stem;
        for (int i = 0; i < 6; ++i)
            name += letters[QRandomGenerator::global()->bounded(62)];
        if (::link(target.constData(), name.constData()) == 0)
            return name;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace

QString notReplaceableReason(const QString &path)
{
    return refusalFor(path, nullptr);
}

ReplacementFile::ReplacementFile(const QString &path)
    : m_path(path)
{
    if (const QString reason = refusalFor(path, &m_target); !reason.isEmpty())
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("%1; it is left as it is").arg(reason));
}

ReplacementFile::~ReplacementFile()
{
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    closeDescriptor();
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
    removeStaleTemporaries(m_target);
    QByteArray pattern = folderOf(m_target) + "/." + nameOf(m_target) + ".XXXXXX";
    {
        // Registered before a signal can end the program.
        DeferredInterruption registering;
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            fail(QStringLiteral("Cannot create a file beside"), errno);
        m_fd = fd;
        m_temporary = pattern;
        m_cleanup.add(m_temporary);
    }
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    if (::fchmod(m_fd, 0600) != 0)
        fail(QStringLiteral("Cannot set the permissions of"), errno);

    struct stat previous;
    if (permissions)
        m_mode = modeOf(*permissions);
    else if (::stat(m_target.constData(), &previous) == 0)
        m_mode = previous.st_mode & 0777;
    else
        m_mode = newFileMode();
}

QString ReplacementFile::temporaryPath() const
{
    return QFile::decodeName(m_temporary);
}

void ReplacementFile::write(const char *data, qint64 size)
{
    if (m_fd < 0 || m_finished)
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
    // The descriptor stays open: it holds the lock that tells a later writer
    // this file is not stale.
    m_writtenHere = false;
}

void ReplacementFile::finish()
{
    if (m_finished)
        return;
    if (m_temporary.isEmpty())
        throw Failure(FailureCode::ObjectNotSet,
                      QStringLiteral("Nothing was written for %1").arg(m_path));
    // A library that wrote the file by its name may also have replaced it:
    // what is synced and checked is the file that now has the name.
    const int fd = ::open(m_temporary.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("Cannot reopen the new file of"), errno);
    struct stat info;
    struct stat held;
    int error = 0;
    if (::fstat(fd, &info) != 0 || ::fchmod(fd, m_mode) != 0 || ::fsync(fd) != 0)
        error = errno;
    // The lock stays with the descriptor that holds it (closing that one
    // would give it up); a file the library put in the place of the first
    // one is locked anew.
    if (m_fd >= 0 && ::fstat(m_fd, &held) == 0 && held.st_ino == info.st_ino
        && held.st_dev == info.st_dev) {
        ::close(fd);
    } else {
        ::flock(fd, LOCK_EX | LOCK_NB);
        closeDescriptor();
        m_fd = fd;
    }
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
    m_finished = true;
}

void ReplacementFile::putInPlace()
{
    // Checked again: something may have taken the name meanwhile.
    QByteArray target;
    if (const QString reason = refusalFor(m_path, &target); !reason.isEmpty())
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("%1; it is left as it is").arg(reason));
    if (target != m_target)
        throw Failure(
            FailureCode::FileAccess,
            QStringLiteral("%1 changed while it was written; it is left as it is").arg(m_path));
    if (std::rename(m_temporary.constData(), m_target.constData()) != 0)
        fail(QStringLiteral("Cannot replace"), errno);
    m_temporary.clear();
    m_cleanup.release();
    closeDescriptor();
}

void ReplacementFile::commit()
{
    finish();
    {
        DeferredInterruption replacing;
        putInPlace();
    }
    syncFolder(folderOf(m_target));
}

ReplacementSet::ReplacementSet() = default;
ReplacementSet::~ReplacementSet() = default;

ReplacementFile &ReplacementSet::add(const QString &path)
{
    m_files.push_back(std::make_unique<ReplacementFile>(path));
    return *m_files.back();
}

void ReplacementSet::retire(const QString &path)
{
    m_retired << path;
}

QStringList ReplacementSet::paths() const
{
    QStringList paths;
    for (const auto &file : m_files)
        paths << file->path();
    return paths;
}

void ReplacementSet::commit()
{
    for (const auto &file : m_files)
        file->finish();

    DeferredInterruption replacing;
    struct Replaced
    {
        ReplacementFile *file;
        QByteArray previous; // a second name of the replaced file
    };
    std::vector<Replaced> replaced;
    try {
        for (const auto &file : m_files) {
            QByteArray previous = keepPrevious(file->m_target);
            try {
                file->putInPlace();
            } catch (...) {
                if (!previous.isEmpty())
                    ::unlink(previous.constData());
                throw;
            }
            replaced.push_back({file.get(), previous});
        }
    } catch (const Failure &) {
        // The files already in place give way to the previous ones again.
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
            const QByteArray &target = it->file->m_target;
            if (it->previous.isEmpty())
                ::unlink(target.constData());
            else
                std::rename(it->previous.constData(), target.constData());
        }
        throw;
    }
    QSet<QByteArray> folders;
    for (const Replaced &done : replaced) {
        if (!done.previous.isEmpty())
            ::unlink(done.previous.constData());
        folders.insert(folderOf(done.file->m_target));
    }

    QStringList kept;
    for (const QString &path : std::as_const(m_retired)) {
        const QByteArray name = QFile::encodeName(path);
        if (::unlink(name.constData()) != 0 && errno != ENOENT)
            kept << QStringLiteral("%1 (%2)").arg(path, errorText(errno));
        folders.insert(folderOf(name));
    }
    for (const QByteArray &folder : std::as_const(folders))
        syncFolder(folder);
    if (!kept.isEmpty())
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("The new files are in place, but these earlier ones could "
                                     "not be removed: %1")
                          .arg(kept.join(QLatin1String(", "))));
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
