#include "shell/ProgramLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace rzt {

ProgramLocation ProgramLocation::current()
{
    const QFileInfo executable(QStringLiteral("/proc/self/exe"));
    const QFileInfo target(executable.symLinkTarget());

    ProgramLocation where;
    where.executableName = target.fileName();
    const QString overridden = qEnvironmentVariable("RZT_PROGRAM_DIR");
    where.folder = overridden.isEmpty() ? target.absolutePath() : QDir(overridden).absolutePath();
    return where;
}

QString absolutePath(const QString &path)
{
    return path.isEmpty() ? path : QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

void makeEnvironmentPathsAbsolute()
{
    for (const char *name : {"RZT_PROGRAM_DIR", "RZT_SETTINGS_DIR"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty() && QDir::isRelativePath(value))
            qputenv(name, QFile::encodeName(absolutePath(value)));
    }
}

} // namespace rzt
