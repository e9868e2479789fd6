#pragma once

#include "shell/Interruption.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace rzt {

// What stands at path when it is something a written file must not
// replace: "" when path does not exist or is a regular file or a symbolic
// link to one, else a sentence naming what it is ("/x/out.csv is a FIFO, not
// a regular file").
//
// A symbolic link is followed only when the running user may trust it: it
// belongs to that user or to root, or its folder is one that nobody else can
// write (owned by the user or by root, without write permission for group
// and others). Another user's link in a shared folder could lead anywhere
// the running user may write; it is refused by name, every link of a chain
// alike.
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
//
// The temporary file is named "." + the target's name + "." + six letters or
// digits, created exclusively with mode 0600 and held locked while it is
// written; it gets its final mode just before it takes the target's place.
// create() first removes the files of that pattern beside the target that
// belong to the running user and that no writer holds any more (left by a
// process that was killed). A signal that ends the program removes the
// temporary file (Interruption.h).
class ReplacementFile
{
public:
    // Throws Failure when path exists and is not a regular file (or a link
    // to one), or is a link that is not followed (see notReplaceableReason).
    explicit ReplacementFile(const QString &path);
    ~ReplacementFile();

    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // The name the file was asked for.
    QString path() const { return m_path; }

    // Creates the empty temporary file. The file is given permissions when
    // it takes the target's place, or without them those of the file it
    // replaces, or for a new file those of the process's umask. Throws
    // Failure.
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

    // Everything commit() does before the rename: gives the file its mode,
    // syncs it and checks its size (the bytes given to write(), when it was
    // written through it, else at least one byte for a file that a library
    // wrote by name). Throws Failure.
    void finish();
    // finish(), then renames the file over the target. Throws Failure.
    void commit();

private:
    friend class ReplacementSet;

    // The rename; the file must be finished. Throws Failure.
    void putInPlace();
    void closeDescriptor();
    [[noreturn]] void fail(const QString &what, int error) const;

    QString m_path;
    QByteArray m_target; // what is replaced: a link's target, or m_path
    QByteArray m_temporary;
    InterruptionCleanup m_cleanup;
    int m_fd = -1; // open (and locked) from create() until the rename
    unsigned m_mode = 0; // what the file gets before the rename
    qint64 m_written = 0;
    bool m_writtenHere = false;
    bool m_finished = false;
};

// Files that replace their targets together: every one is written and
// finished first, then commit() puts them all in place, or none. A failure
// while they are put in place puts the previous files back.
//
//     ReplacementSet set;
//     ReplacementFile &pdf = set.add(pdfPath);   // written as above, up to
//     ...                                        // finish()
//     set.commit();
class ReplacementSet
{
public:
    ReplacementSet();
    ~ReplacementSet();

    ReplacementSet(const ReplacementSet &) = delete;
    ReplacementSet &operator=(const ReplacementSet &) = delete;

    // A new file of the set. Throws Failure as ReplacementFile does.
    ReplacementFile &add(const QString &path);
    // A file removed once the set is in place: a part of a previous set that
    // the new one does not have.
    void retire(const QString &path);

    // The names asked for, in the order they were added; the retired ones.
    QStringList paths() const;
    QStringList retired() const { return m_retired; }
    bool isEmpty() const { return m_files.empty() && m_retired.isEmpty(); }

    // Finishes every file, then renames them all over their targets and
    // removes the retired files. Throws Failure: when nothing was replaced,
    // or when the previous files were put back. A retired file that cannot be
    // removed throws too, once the new files are in place.
    void commit();

private:
    std::vector<std::unique_ptr<ReplacementFile>> m_files;
    QStringList m_retired;
};

// Writes a whole file through ReplacementFile: the previous file stays
// untouched unless every byte reached the disk. Throws Failure naming the
// file. With permissions the new file gets exactly those before it appears.
void writeFileAtomically(const QString &path, const QByteArray &bytes,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);

} // namespace rzt
