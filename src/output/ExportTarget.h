#pragma once

#include "shell/SafeFile.h"

#include <QString>

namespace rzt::output {

// A file the user chose to export to. It is written under a temporary name
// in the same folder and replaces the chosen file only once complete and on
// the disk, so a failed export leaves the previous file as it was. A chosen
// name that is not a regular file (a FIFO, a device, a folder) or a link
// that is not followed is never replaced.
class ExportTarget
{
public:
    // With a set, the file becomes one of the set, which puts it in place
    // with the others.
    explicit ExportTarget(const QString &path, ReplacementSet *into = nullptr);

    // Where the writer writes; empty until create() or copyFrom() succeeded.
    QString temporaryPath() const;

    // Creates an empty temporary file. False when the folder does not take
    // it (missing, not writable); throws Failure when the chosen name is not
    // a regular file.
    bool create();
    // Creates the temporary file as a copy of source. Throws Failure.
    void copyFrom(const QString &source);

    // Puts the temporary file in place of the chosen file (of the file it
    // links to, when it is a symbolic link) once it is synced to the disk. A
    // file that is replaced keeps its permissions; a new one gets the usual
    // ones for the process's umask. Into a set, the file is only finished
    // here. Throws Failure; the chosen file is then unchanged.
    void commit();

private:
    QString m_path;
    ReplacementSet *m_into;
    ReplacementSet m_own;
    ReplacementFile *m_file = nullptr;
};

} // namespace rzt::output
