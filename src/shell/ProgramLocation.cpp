#include "shell/ProgramLocation.h"

#include <QDir>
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

} // namespace rzt
