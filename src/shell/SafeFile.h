#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace rzt {

// What stands at path when it is something a written file must not
// replace: "" when path does not exist or is a regular file or a symbolic
// link to one, else a sentence naming what it is ("/x/out.csv is a FIFO, not
// a regular file").
QString notReplaceableReason(const QString &path);

// A file written whole or not at all. The bytes go to a temporary file in the
// folder of the file it replaces (the target: path itself, or the file a
// symbolic link at path leads to); commit() checks that the temporary file
// holds every byte, syncs it to the disk and only then renames it over the
// target. A failure throws Failure naming the file and leaves the target as
// it was; the temporary file is removed unless it was committed.
//
//     ReplacementFile file(path);
//     file.create();
//     file.write(bytes);       // or let a library write file.temporaryPath()
//     file.commit();
class ReplacementFile
{
public:
    // Throws Failure when path exists and is not a regular file (or a link
    // to one).
    explicit ReplacementFile(const QString &path);
    ~ReplacementFile();

    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Creates the empty temporary file with permissions, or without them
    // with those of the file it replaces, or for a new file those of the
    // process's umask. Throws Failure.
    void create(std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    // Empty until create() succeeded.
    QString temporaryPath() const;

    // Appends bytes to the temporary file. Throws Failure when not all of
    // them were written (a full disk, a file-size limit).
    void write(const char *data, qint64 size);
    void write(const QByteArray &bytes) { write(bytes.constData(), bytes.size()); }

    // The temporary file is now a library's to write by its name: commit()
    // no longer expects it to hold exactly the bytes given to write().
    void handOver();

    // Syncs the temporary file, checks its size (the bytes given to write(),
    // when it was written through it, else at least one byte for a file that a
    // library wrote by name), and renames it over the target. Throws Failure.
    void commit();

private:
    void closeDescriptor();
    [[noreturn]] void fail(const QString &what, int error) const;

    QString m_path;
    QString m_target; // what is replaced: a link's target, or m_path
    QString m_temporary;
    int m_fd = -1;
    qint64 m_written = 0;
    bool m_writtenHere = false;
};

// Writes a whole file through ReplacementFile: the previous file stays
// untouched unless every byte reached the disk. Throws Failure naming the
// file. With permissions the new file gets exactly those before it appears.
void writeFileAtomically(const QString &path, const QByteArray &bytes,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);

} // namespace rzt
