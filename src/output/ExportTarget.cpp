#include "output/ExportTarget.h"

#include "shell/Failure.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace rzt::output {

namespace {

QFileDevice::Permissions permissionsForNewFile()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions permissions;
    if (mode & S_IRUSR)
        permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR)
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP)
        permissions |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP)
        permissions |= QFileDevice::WriteGroup;
    if (mode & S_IROTH)
        permissions |= QFileDevice::ReadOther;
    if (mode & S_IWOTH)
        permissions |= QFileDevice::WriteOther;
    return permissions;
}

} // namespace

ExportTarget::ExportTarget(const QString &path)
    : m_path(path)
    , m_replaced(path)
{
    const QFileInfo chosen(path);
    if (chosen.isSymLink() && chosen.exists())
        m_replaced = chosen.canonicalFilePath();
}

ExportTarget::~ExportTarget() = default;

QString ExportTarget::temporaryPath() const
{
    return m_file ? m_file->fileName() : QString();
}

bool ExportTarget::create()
{
    const QFileInfo target(m_replaced);
    auto file = std::make_unique<QTemporaryFile>(target.absolutePath() + QLatin1String("/.")
                                                 + target.fileName() + QLatin1String(".XXXXXX"));
    if (!file->open())
        return false;
    // The writers open the file by its name themselves.
    file->close();
    m_file = std::move(file);
    return true;
}

void ExportTarget::copyFrom(const QString &source)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Failure(FailureCode::FileNotFound,
                      QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
    if (!create())
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot create a file in the folder of %1").arg(m_path));
    QFile out(m_file->fileName());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot write %1: %2").arg(m_path, out.errorString()));
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            throw Failure(FailureCode::FileAccess,
                          QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            throw Failure(FailureCode::FileAccess,
                          QStringLiteral("Cannot write %1: %2").arg(m_path, out.errorString()));
    }
    if (!out.flush())
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot write %1: %2").arg(m_path, out.errorString()));
}

void ExportTarget::commit()
{
    if (!m_file)
        throw Failure(FailureCode::ObjectNotSet,
                      QStringLiteral("Nothing was written for %1").arg(m_path));
    const QString temporary = m_file->fileName();
    const QFileInfo previous(m_replaced);
    QFile::setPermissions(temporary,
                          previous.exists() ? previous.permissions() : permissionsForNewFile());
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(m_replaced).constData())
        != 0) {
        const int error = errno;
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot replace %1: %2")
                          .arg(m_path, QString::fromLocal8Bit(std::strerror(error))));
    }
    m_file->setAutoRemove(false);
    m_file.reset();
}

} // namespace rzt::output
