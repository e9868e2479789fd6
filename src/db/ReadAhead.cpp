/*
 * Runs batches of statements on a worker thread that opens its own Connection from copied settings
 * and queues each batch's results; take() pops them in order. The worker and the owner share one
 * Shared block under a mutex, and each side notifies the condition variable after a change the
 * other waits on. The worker waits for room below depth, take() waits for a batch or the end flag,
 * and the destructor sets stopping and joins the thread.
 */
#include "db/ReadAhead.h"

#include "db/Connection.h"

#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace rzt::db {

struct ReadAhead::Shared
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<Recordset>> ready; // read, not yet taken
    bool stopping = false; // the owner is going
    bool ended = false; // the worker read all it could
};

namespace {

// Holds everything the worker needs, copied out of the caller's connection so the thread never
// touches that connection.
struct Work
{
    QString connectionString;
    int connectionTimeout = 0;
    int commandTimeout = 0;
    Access access = Access::ReadWrite;
    std::vector<QStringList> batches;
    int depth = 1;
};

} // namespace

ReadAhead::ReadAhead(const Connection &like, std::vector<QStringList> batches, int depth)
    : m_shared(std::make_shared<Shared>())
{
    Work work {like.connectionString(), like.connectionTimeout(), like.commandTimeout(),
               like.access(), std::move(batches), std::max(depth, 1)};
    std::shared_ptr<Shared> shared = m_shared;
    m_thread.reset(QThread::create([shared, work = std::move(work)] {
        auto end = [&shared] {
            const std::lock_guard lock(shared->mutex);
            shared->ended = true;
            shared->changed.notify_all();
        };
        try {
            Connection cnn(work.connectionString);
            cnn.setConnectionTimeout(work.connectionTimeout);
            cnn.setCommandTimeout(work.commandTimeout);
            cnn.setAccess(work.access);
            cnn.open();
            for (const QStringList &batch : work.batches) {
                {
                    std::unique_lock lock(shared->mutex);
                    shared->changed.wait(lock, [&] {
                        return shared->stopping
                            || shared->ready.size() < size_t(work.depth);
                    });
                    if (shared->stopping)
                        break;
                }
                std::vector<Recordset> results;
                results.reserve(size_t(batch.size()));
                for (const QString &sql : batch) {
                    Recordset rs = cnn.execute(sql);
                    // Reading every row now detaches the recordset from cnn, which is destroyed
                    // when the try block ends.
                    rs.readAhead();
                    results.push_back(std::move(rs));
                }
                const std::lock_guard lock(shared->mutex);
                shared->ready.push_back(std::move(results));
                shared->changed.notify_all();
            }
        } catch (...) {
            // The caller runs this batch and the rest itself and meets the
            // failure there, if it is one.
        }
        // Runs after a normal end, a stop or any exception, so take() never waits on a worker that
        // has finished.
        end();
    }));
    m_thread->start();
}

ReadAhead::~ReadAhead()
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
        m_shared->changed.notify_all();
    }
    m_thread->wait();
}

std::optional<std::vector<Recordset>> ReadAhead::take()
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->changed.wait(lock, [&] { return !m_shared->ready.empty() || m_shared->ended; });
    // Once ended is set and the queue is drained, this call and every later one return nothing at
    // once.
    if (m_shared->ready.empty())
        return std::nullopt;
    std::vector<Recordset> results = std::move(m_shared->ready.front());
    m_shared->ready.pop_front();
    // Wakes the worker if it was waiting for room in the queue.
    m_shared->changed.notify_all();
    return results;
}

bool ReadAhead::worthwhile(const Connection &connection)
{
    return connection.backend() != Backend::Sqlite;
}

} // namespace rzt::db
