#pragma once

#include "shell/Failure.h"

#include <QList>
#include <QString>

namespace rzt {

// What one report run met that its document does not show: the failures
// logged while it ran, which some reports go on after (a department
// statement, a work-table load, a parameter lookup), so that a finished
// document may still be incomplete; and the stores left out because their
// databases could not be read. A run opens its journal for its length
// (Scope); the error writers and the store loops note into the open one.
//
//     RunJournal journal;
//     {
//         const RunJournal::Scope open(journal);
//         ... the run ...
//     }
//     if (!journal.failures().isEmpty()) ...   // the report is incomplete
class RunJournal
{
public:
    struct LoggedFailure
    {
        QString label;
        Failure failure;
    };
    struct StoreLeftOut
    {
        QString store;
        QString reason; // as the activity log has it: "連接S02資料庫失敗"
    };

    RunJournal() = default;
    RunJournal(const RunJournal &) = delete;
    RunJournal &operator=(const RunJournal &) = delete;

    const QList<LoggedFailure> &failures() const { return m_failures; }
    const QList<StoreLeftOut> &storesLeftOut() const { return m_storesLeftOut; }

    // Makes a journal the open one until the scope ends; the one open
    // before is open again then.
    class Scope
    {
    public:
        explicit Scope(RunJournal &journal);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        RunJournal *m_outer;
    };

    // Into the open journal; nothing when none is open (start-up, the
    // windows between runs).
    static void noteFailure(const QString &label, const Failure &failure);
    static void noteStoreLeftOut(const QString &store, const QString &reason);

private:
    QList<LoggedFailure> m_failures;
    QList<StoreLeftOut> m_storesLeftOut;
};

} // namespace rzt
