/*
 * Wraps a ReplacementFile so export writers get a temporary path to write to and a single commit
 * that puts the file in place. The file belongs either to the caller's ReplacementSet or to the
 * target's own set, and commit() commits the own set at once. create() or copyFrom() must come
 * first: before either, temporaryPath() is empty and commit() throws.
 */
#include "output/ExportTarget.h"

#include "shell/Failure.h"

#include <QFile>

namespace rzt::output {

ExportTarget::ExportTarget(const QString &path, ReplacementSet *into)
    : m_path(path)
    , m_into(into)
{ }

QString ExportTarget::temporaryPath() const
{
    return m_file ? m_file->temporaryPath() : QString();
}

bool ExportTarget::create()
{
    // A second create() throws instead of adding another file for the same path.
    if (m_file)
        throw Failure(FailureCode::InvalidCall,
                      QStringLiteral("The file for %1 is already created").arg(m_path));
    // Throws for a target that is not a regular file.
    ReplacementFile &file = (m_into ? *m_into : m_own).add(m_path);
    // When create() fails, m_file stays null, so a later commit() throws ObjectNotSet rather than
    // placing anything.
    try {
        file.create();
    } catch (const Failure &) {
        // Left unfinished, the file cannot be put in place by the set.
        return false;
    }
    m_file = &file;
    return true;
}

void ExportTarget::copyFrom(const QString &source)
{
    QFile in(source);
    // The source is opened before any temporary file exists, so a missing template creates nothing
    // in the target folder.
    if (!in.open(QIODevice::ReadOnly))
        throw Failure(FailureCode::FileNotFound,
                      QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
    if (!create())
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot create a file in the folder of %1").arg(m_path));
    char buffer[64 * 1024];
    for (;;) {
        // The file is copied in 64 KiB chunks until read() returns 0 at the end. A negative result
        // is a read error and throws.
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            throw Failure(FailureCode::FileAccess,
                          QStringLiteral("Cannot read %1: %2").arg(source, in.errorString()));
        if (n == 0)
            break;
        m_file->write(buffer, n);
    }
    // The workbook library rewrites the copy by its name.
    m_file->handOver();
}

void ExportTarget::commit()
{
    if (!m_file)
        throw Failure(FailureCode::ObjectNotSet,
                      QStringLiteral("Nothing was written for %1").arg(m_path));
    // The file is finished first. Only without a caller's set does this target commit its own set,
    // which holds just this file.
    m_file->finish();
    if (!m_into)
        m_own.commit();
}

} // namespace rzt::output
