#pragma once

#include <QString>

#include <memory>

class QTemporaryFile;

namespace rzt::output {

// A file the user chose to export to. It is written under a temporary name
// in the same folder and replaces the chosen file only once complete, so a
// failed export leaves the previous file as it was.
class ExportTarget
{
public:
    explicit ExportTarget(const QString &path);
    // Removes the temporary file unless it was committed.
    ~ExportTarget();

    ExportTarget(const ExportTarget &) = delete;
    ExportTarget &operator=(const ExportTarget &) = delete;

    // Where the writer writes; empty until create() or copyFrom() succeeded.
    QString temporaryPath() const;

    // Creates an empty temporary file. False when the folder does not take
    // it (missing, not writable).
    bool create();
    // Creates the temporary file as a copy of source. Throws Failure.
    void copyFrom(const QString &source);

    // Puts the temporary file in place of the chosen file (of the file it
    // links to, when it is a symbolic link). A file that is
    // replaced keeps its permissions; a new one gets the usual ones for the
    // process's umask. Throws Failure; the chosen file is then unchanged.
    void commit();

private:
    QString m_path;
    QString m_replaced; // the file that is replaced: a link's target, or m_path

    std::unique_ptr<QTemporaryFile> m_file;
};

} // namespace rzt::output
