/*
 * Finds the program's folder and the suite folder from the running executable, the environment and
 * the suite file, and makes the suite's folder variables absolute. current() only gathers the real
 * inputs, while locate() holds the rule, so the same choice can be tested with given values.
 */
#include "shell/ProgramLocation.h"

#include "rzt/InstallPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace rzt {

ProgramLocation ProgramLocation::current()
{
    // /proc/self/exe is a link to the running executable; its target is the resolved path that
    // locate() expects.
    const QFileInfo executable(QStringLiteral("/proc/self/exe"));
    return locate(executable.symLinkTarget(), qEnvironmentVariable("RZT_PROGRAM_DIR"),
                  QString::fromUtf8(installed::binDir), QString::fromUtf8(installed::suiteConfig));
}

ProgramLocation ProgramLocation::locate(const QString &executable, const QString &programDir,
                                        const QString &installedBinDir,
                                        const QString &suiteConfig)
{
    const QFileInfo target(executable);
    ProgramLocation where;
    where.executableName = target.fileName();
    if (!programDir.isEmpty())
        where.folder = QDir(programDir).absolutePath();
    else if (QDir::cleanPath(target.absolutePath()) == QDir::cleanPath(installedBinDir))
        where.folder = QDir::cleanPath(installedSuiteDir(suiteConfig) + QStringLiteral("/BIN"));
    else
        where.folder = target.absolutePath();
    return where;
}

QString installedSuiteDir(const QString &suiteConfig)
{
    QString suite;
    if (QFileInfo(suiteConfig).isFile()) {
        const QSettings file(suiteConfig, QSettings::IniFormat);
        suite = file.value(QStringLiteral("SuiteDir")).toString().trimmed();
    }
    if (suite.isEmpty())
        return QString::fromUtf8(installed::defaultSuiteDir);
    // A relative SuiteDir counts from the suite file's folder: "qm" in /etc/qm-suite/suite.conf is
    // /etc/qm-suite/qm.
    return QDir::cleanPath(QFileInfo(suiteConfig).dir().absoluteFilePath(suite));
}

QString absolutePath(const QString &path)
{
    return path.isEmpty() ? path : QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

void makeEnvironmentPathsAbsolute()
{
    for (const char *name : {"RZT_PROGRAM_DIR", "RZT_SETTINGS_DIR"}) {
        const QString value = qEnvironmentVariable(name);
        // Unset and absolute values are left as they are.
        if (!value.isEmpty() && QDir::isRelativePath(value))
            qputenv(name, QFile::encodeName(absolutePath(value)));
    }
}

} // namespace rzt
