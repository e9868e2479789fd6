/*
 * Checks and prepares the folders that hold files other users must not change or replace.
 * folderFault stats one folder and returns a sentence for the first problem it finds, or an empty
 * string. makePrivateFolder creates a missing folder with mode 0700. userCacheFolder only works
 * out a path under the cache folder and does not touch the disk.
 */
#include "shell/FolderSafety.h"

#include "shell/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rzt {

QString folderFault(const QString &folder, FolderRule rule)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return QStringLiteral("%1 cannot be used: %2")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(folder);
    if (info.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(folder);
    switch (rule) {
    case FolderRule::NoOtherWriters:
        // A folder that group or others may write passes only when its sticky bit is set: /tmp at
        // mode 1777 passes, while a folder at 0775 fails.
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0)
            return QStringLiteral("%1 is writable by other users").arg(folder);
        break;
    case FolderRule::Private:
        // Any group or other bit fails, even a read-only one; the mode is masked to its permission
        // bits and printed as four octal digits, e.g. "mode 0750, not 0700".
        if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            return QStringLiteral("%1 is open to other users (mode %2, not 0700)")
                .arg(folder)
                .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
        break;
    }
    return {};
}

void makePrivateFolder(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (QFileInfo::exists(clean))
        return;
    const QString parent = QFileInfo(clean).absolutePath();
    // A false from mkpath is forgiven when the parent turns out to be a folder anyway.
    if (!QDir().mkpath(parent) && !QFileInfo(parent).isDir())
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot create the folder %1").arg(parent));
    // EEXIST is accepted because the name may appear after the exists check above; such an entry
    // is then left unchecked and unchanged here.
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) != 0 && errno != EEXIST)
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot create the folder %1: %2")
                          .arg(clean, QString::fromLocal8Bit(std::strerror(errno))));
}

QString userCacheFolder(const QString &name)
{
    // Relative values are not used: the base folders are absolute paths.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache)) {
        QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home)) {
            const passwd *entry = ::getpwuid(::geteuid());
            home = entry ? QFile::decodeName(entry->pw_dir) : QString();
        }
        cache = home + QStringLiteral("/.cache");
    }
    return QDir::cleanPath(cache + QLatin1Char('/') + name);
}

} // namespace rzt
