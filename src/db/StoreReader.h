#pragma once

#include "shell/GridTexts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace rzt {
class UserInterface;
struct RunProgress;
} // namespace rzt

namespace rzt::db {

class Connection;

// What one store's database gave a StoreReader.
struct StoreRows
{
    bool opened = false; // when not, errorText says why, as ConnetStoreDB tells it
    QString errorText;
    // The texts of the fields asked, a column each in their order; held
    // compactly, since a run may hold many stores' rows ahead.
    GridTexts rows;
};

// Runs one statement on each of a list of store databases, each opened as
// ConnetStoreDB opens it, and hands the stores over strictly in list order.
//
//     StoreReader reader(stores, statement, fields, StoreReader::configuredConnections());
//     for (...each store...) {
//         StoreRows read = reader.next(ui, progress);
//         ...
//     }
//
// With one connection, next() is ConnetStoreDB and the statement on
// gStoreCnn, on the calling thread, as a report did it store by store. With
// more, up to that many stores are opened and read at once on worker
// threads, ahead of the one handed over (while what they read and hold
// stays within bounds), so that stores that keep a run waiting (a locked
// file, a silent server) wait together, however far apart: the calling
// thread looks each store up in the head office itself (findStoreDB), a
// worker opens it, runs the statement and reads its rows whole, and closes
// it again on its own thread. Whatever a store wrote to the logs meanwhile
// is held and written when next() hands that store over, and whatever
// failed is thrown there, so that the logs, gSQL, gMsg and the failing
// store are those of the one-at-a-time run. Only the one-at-a-time run
// leaves its last store open in gStoreCnn.
class StoreReader
{
public:
    struct Store
    {
        QString id;
        QString companyNumber; // "" to look it up in table Store
    };
    // The statement for a store's open connection (its dialect's literals).
    using Statement = std::function<QString(const Connection &)>;

    StoreReader(std::vector<Store> stores, Statement statement, QStringList fields,
                int connections);
    // Stops the workers (a wait for a locked file or a server ends at its
    // next slice; a statement the driver runs ends first) and joins them.
    ~StoreReader();
    StoreReader(const StoreReader &) = delete;
    StoreReader &operator=(const StoreReader &) = delete;

    // The next store of the list: its rows, or why its database did not
    // open. Throws what the one-at-a-time run meets at that store (the
    // statement's failure, a lost head-office session), and RunCancelled
    // when ui answers no to the progress it is told while the store keeps
    // it waiting (in slices of at most 50 ms). progress gives the step; the
    // store, its wait and the stores done and awaited are filled in.
    StoreRows next(UserInterface &ui, RunProgress progress);

    // Connections a run opens at once: settings file key "StoreConnections"
    // of [PARAM], a whole number from 1 (one store after the other); 8 when
    // the key is absent or not such a number, at most 64.
    static int configuredConnections();

private:
    struct Shared;
    struct Slot;
    void fill();
    static void work(const std::shared_ptr<Shared> &shared);
    static void read(Shared &shared, Slot &slot);
    StoreRows oneAfterAnother(UserInterface &ui, RunProgress &progress);
    StoreRows sideBySide(UserInterface &ui, RunProgress &progress);

    std::vector<Store> m_stores;
    Statement m_statement;
    QStringList m_fields;
    int m_connections;
    size_t m_next = 0; // the next store handed over
    size_t m_started = 0; // stores looked up and given to a worker
    std::vector<std::shared_ptr<Slot>> m_window; // m_next up to m_started
    std::shared_ptr<Shared> m_shared;
    std::vector<std::thread> m_workers; // started as stores are queued
};

} // namespace rzt::db
