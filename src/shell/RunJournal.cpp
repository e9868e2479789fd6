/*
 * Keeps one process-wide pointer to the open journal, changed only by Scope and read by the static
 * writers, all under one mutex. Each Scope saves the pointer it replaces and puts it back when it
 * ends, so scopes nest and end in reverse order.
 */
#include "shell/RunJournal.h"

#include <QMutex>
#include <QMutexLocker>

namespace rzt {

namespace {

// The writers may be called from a worker thread (a read-ahead session).
QMutex journalLock;
RunJournal *openJournal = nullptr;

} // namespace

RunJournal::Scope::Scope(RunJournal &journal)
{
    const QMutexLocker lock(&journalLock);
    m_outer = openJournal;
    openJournal = &journal;
}

RunJournal::Scope::~Scope()
{
    const QMutexLocker lock(&journalLock);
    openJournal = m_outer;
}

void RunJournal::noteFailure(const QString &label, const Failure &failure)
{
    const QMutexLocker lock(&journalLock);
    if (openJournal)
        openJournal->m_failures.append({label, failure});
}

void RunJournal::noteStoreLeftOut(const QString &store, const QString &reason)
{
    const QMutexLocker lock(&journalLock);
    if (openJournal)
        openJournal->m_storesLeftOut.append({store, reason});
}

} // namespace rzt
