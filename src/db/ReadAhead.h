#pragma once

#include "db/Recordset.h"

#include <QStringList>
#include <QThread>

#include <memory>
#include <optional>
#include <vector>

namespace rzt::db {

class Connection;

// Runs batches of read-only statements ahead of their use, in order, on a
// session of its own: a second connection to the same database, opened
// with the same string in a worker thread. While the caller lays out what
// one batch gave, the database already answers the next ones, so a report
// over many stores waits for the server once instead of at every store.
//
//     ReadAhead ahead(headOffice, batches);
//     for (const QStringList &batch : batches) {
//         std::optional<std::vector<Recordset>> results = ahead.take();
//         if (!results)
//             ... run the batch on the connection itself ...
//     }
//
// Reading ahead is only a shortcut. When the second connection cannot be
// opened or a statement fails on it, take() answers nothing from that batch
// on and the caller runs the statements itself, so that a failure is met,
// reported and logged exactly where it would be without reading ahead. At
// most `depth` batches wait for the caller, read into memory.
class ReadAhead
{
public:
    ReadAhead(const Connection &like, std::vector<QStringList> batches, int depth = 4);
    // Stops the worker: a statement it is running still ends first.
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // The results of the next batch, one recordset a statement, or nothing
    // when the worker could not read it. The first call waits for the
    // second session to open (what opening the first one cost at start-up)
    // or to fail, then for the batch.
    std::optional<std::vector<Recordset>> take();

    // Whether reading ahead is worth a second session on this connection:
    // only where a server answers (not for a database file read in the
    // process itself).
    static bool worthwhile(const Connection &connection);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<QThread> m_thread;
};

} // namespace rzt::db
