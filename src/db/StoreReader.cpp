#include "db/StoreReader.h"

#include "db/Connection.h"
#include "db/StoreConnection.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "shell/Ini.h"
#include "shell/UserInterface.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace rzt::db {

namespace {

constexpr int kDefaultConnections = 8;
constexpr int kMostConnections = 64;
// The longest the run's thread waits for a store before its user interface
// hears of it again.
constexpr std::chrono::milliseconds kWaitSlice(50);
// What is read ahead of the store handed over: at most this many stores,
// and no further store is started while the stores read hold this many rows.
constexpr size_t kMostStoresAhead = 256;
constexpr size_t kMostRowsAhead = 30000;
// How long a stopped worker lets an opening server connection finish.
constexpr std::chrono::milliseconds kOpeningGrace(2000);

// Reads the rows of sql whole, the texts of fields in their order. The
// fields are looked up at the first row: a statement without rows asks
// nothing of its columns.
void readRows(Connection &cnn, const QString &sql, const QStringList &fields, GridTexts &rows,
              const std::atomic<bool> *stop)
{
    rows.setColumnCount(int(fields.size()));
    Recordset rs = cnn.execute(sql);
    if (rs.eof())
        return;
    std::vector<int> columns;
    columns.reserve(size_t(fields.size()));
    for (const QString &field : fields)
        columns.push_back(rs.fieldIndex(field));
    for (; !rs.eof(); rs.moveNext()) {
        const int row = rows.rowCount();
        rows.insertRows(row, 1);
        for (int i = 0; i < int(columns.size()); ++i)
            rows.setText(row, i, rs.text(columns[size_t(i)]));
        if (stop && stop->load())
            throw RunCancelled();
    }
    rs.close();
}

} // namespace

// What the run's thread and the workers share.
struct StoreReader::Shared
{
    Statement statement;
    QStringList fields;
    std::mutex lock;
    std::condition_variable changed; // a store is done
    std::condition_variable work; // a store is queued, or the workers end
    std::deque<std::shared_ptr<Slot>> queue;
    bool ending = false;
    int completed = 0; // stores done so far
    std::atomic<bool> stop {false};
    std::chrono::steady_clock::time_point stopped;
};

// One store between its look-up and its handing over.
struct StoreReader::Slot
{
    // The run's thread alone: the look-up in the head office.
    QString id;
    StoreDatabase database;
    QList<LogCapture::Entry> findLogs;
    QString findSql; // gSQL after the look-up
    std::exception_ptr findFailure;

    // Under Shared::lock.
    bool done = false;
    bool connecting = true;
    int waited = -1;

    // The worker's until done, then the run's thread's.
    QList<LogCapture::Entry> openLogs;
    bool opened = false;
    QString errorText;
    bool statementMade = false;
    QString sql;
    GridTexts rows;
    std::exception_ptr failure;
};

namespace {

// What a worker's waits talk to: they hear whether the run goes on, and the
// seconds they waited go to the store's slot; nothing reaches the windows.
template<typename Report, typename GoOn> class WorkerInterface : public UserInterface
{
public:
    WorkerInterface(Report report, GoOn goOn)
        : m_report(std::move(report))
        , m_goOn(std::move(goOn))
    { }

    void beep() override { }
    MessageAnswer messageBox(const QString &, const QString &, MessageIcon,
                             MessageButtons buttons) override
    {
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
    void setBusyPointer(bool) override { }
    void statusMessage(const QString &, int) override { }
    bool messageDialog(const QString &, const QString &, bool, const QString &,
                       const QString &) override
    {
        return true;
    }
    bool progress(const RunProgress &progress) override
    {
        if (progress.waited >= 0)
            m_report(progress.waited);
        return m_goOn();
    }

private:
    Report m_report;
    GoOn m_goOn;
};

} // namespace

StoreReader::StoreReader(std::vector<Store> stores, Statement statement, QStringList fields,
                         int connections)
    : m_stores(std::move(stores))
    , m_statement(std::move(statement))
    , m_fields(std::move(fields))
    , m_connections(std::max(connections, 1))
    , m_shared(std::make_shared<Shared>())
{
    m_shared->statement = m_statement;
    m_shared->fields = m_fields;
}

StoreReader::~StoreReader()
{
    {
        const std::lock_guard<std::mutex> lock(m_shared->lock);
        m_shared->stop = true;
        m_shared->stopped = std::chrono::steady_clock::now();
        m_shared->ending = true;
    }
    m_shared->work.notify_all();
    // Its threads end with it: none outlives the run.
    for (std::thread &worker : m_workers)
        worker.join();
#ifdef __GLIBC__
    // Give back the pages of what the workers read and the run's thread
    // has freed since: the rest of the run (its pages, its PDF) needs memory
    // of its own kind.
    if (!m_workers.empty())
        malloc_trim(0);
#endif
}

int StoreReader::configuredConnections()
{
    bool ok = false;
    const int connections
        = ReadIni(globals().gIniFile, QStringLiteral("PARAM"), QStringLiteral("StoreConnections"))
              .trimmed()
              .toInt(&ok);
    if (!ok || connections < 1)
        return kDefaultConnections;
    return std::min(connections, kMostConnections);
}

StoreRows StoreReader::next(UserInterface &ui, RunProgress progress)
{
    if (m_next >= m_stores.size())
        throw Failure(FailureCode::ObjectNotSet, QStringLiteral("No store is left to read."));
    progress.store = m_stores[m_next].id;
    StoreRows read = m_connections == 1 ? oneAfterAnother(ui, progress) : sideBySide(ui, progress);
    ++m_next;
    return read;
}

StoreRows StoreReader::oneAfterAnother(UserInterface &ui, RunProgress &progress)
{
    const Store &store = m_stores[m_next];
    GlobalSettings &g = globals();
    StoreRows read;
    progress.connecting = true;
    keepGoing(ui, progress);
    read.opened = ConnetStoreDB(store.id, read.errorText, store.companyNumber);
    if (!read.opened)
        return read;
    progress.connecting = false;
    keepGoing(ui, progress);
    Connection &cnn = *g.gStoreCnn;
    g.gSQL = m_statement(cnn);
    readRows(cnn, g.gSQL, m_fields, read.rows, nullptr);
    return read;
}

// Looks the stores up and hands them to the workers while fewer than there
// are connections are still opened or read, and what was read ahead is
// within bounds. A store that keeps its worker waiting does not keep the
// others from the stores after it, so that stores far apart in the list
// wait side by side too.
void StoreReader::fill()
{
    GlobalSettings &g = globals();
    auto roomAhead = [&] {
        if (m_started >= m_stores.size() || m_window.size() >= kMostStoresAhead)
            return false;
        size_t inFlight = 0;
        size_t rowsHeld = 0;
        const std::lock_guard<std::mutex> lock(m_shared->lock);
        for (const std::shared_ptr<Slot> &ahead : m_window) {
            if (ahead->done)
                rowsHeld += size_t(ahead->rows.rowCount());
            else
                ++inFlight;
        }
        return inFlight < size_t(m_connections) && rowsHeld < kMostRowsAhead;
    };
    while (roomAhead()) {
        const Store &store = m_stores[m_started++];
        auto slot = std::make_shared<Slot>();
        slot->id = store.id;
        {
            LogCapture capture;
            try {
                slot->database = findStoreDB(store.id, store.companyNumber);
            } catch (...) {
                slot->findFailure = std::current_exception();
            }
            slot->findLogs = capture.take();
        }
        slot->findSql = g.gSQL;
        m_window.push_back(slot);
        if (slot->findFailure || !slot->database.found) {
            const std::lock_guard<std::mutex> lock(m_shared->lock);
            slot->done = true;
            continue;
        }
        {
            const std::lock_guard<std::mutex> lock(m_shared->lock);
            m_shared->queue.push_back(slot);
        }
        m_shared->work.notify_one();
        if (m_workers.size() < size_t(m_connections))
            m_workers.emplace_back(&StoreReader::work, m_shared);
    }
}

// A worker: takes the queued stores one by one until the reader ends.
void StoreReader::work(const std::shared_ptr<Shared> &shared)
{
    for (;;) {
        std::shared_ptr<Slot> slot;
        {
            std::unique_lock<std::mutex> lock(shared->lock);
            shared->work.wait(lock, [&] { return shared->ending || !shared->queue.empty(); });
            if (shared->stop || shared->queue.empty())
                return;
            slot = shared->queue.front();
            shared->queue.pop_front();
        }
        read(*shared, *slot);
    }
}

// Opens a store's database, runs the statement and reads its rows, on the
// worker's thread. As on the run's thread, a lost session ends the run; the
// waits and log lines go where the run's thread picks them up.
void StoreReader::read(Shared &shared, Slot &slot)
{
    const detail::RunScope run;
    WorkerInterface own(
        [&](int seconds) {
            const std::lock_guard<std::mutex> lock(shared.lock);
            slot.waited = seconds;
        },
        [&] {
            if (!shared.stop)
                return true;
            // A server connection given up while it opens would be closed
            // by the thread that opens it, after the run and maybe after the
            // program ended: one that is about to open is let finish here.
            const std::lock_guard<std::mutex> lock(shared.lock);
            return slot.connecting
                && std::chrono::steady_clock::now() - shared.stopped < kOpeningGrace;
        });
    const ThreadUserInterface ui(own);
    LogCapture capture;
    std::shared_ptr<Connection> cnn;
    try {
        QString errorText;
        slot.opened = openStoreDB(slot.database, cnn, errorText);
        slot.errorText = errorText;
        {
            const std::lock_guard<std::mutex> lock(shared.lock);
            slot.connecting = false;
            slot.waited = -1;
        }
        if (slot.opened && !shared.stop) {
            slot.sql = shared.statement(*cnn);
            slot.statementMade = true;
            readRows(*cnn, slot.sql, shared.fields, slot.rows, &shared.stop);
        }
    } catch (...) {
        slot.failure = std::current_exception();
    }
    cnn.reset(); // closed on the thread that opened it
    slot.openLogs = capture.take();
    const std::lock_guard<std::mutex> lock(shared.lock);
    slot.done = true;
    ++shared.completed;
    shared.changed.notify_all();
}

StoreRows StoreReader::sideBySide(UserInterface &ui, RunProgress &progress)
{
    GlobalSettings &g = globals();
    if (m_next == 0) {
        // As ConnetStoreDB would at the first store: the store connection
        // of an earlier run is closed.
        if (g.gStoreCnn && g.gStoreCnn->isOpen())
            g.gStoreCnn->close();
    }
    fill();
    const std::shared_ptr<Slot> slot = m_window.front();

    // Waited for in slices, the user interface told which stores are done
    // and which are awaited between them; as workers finish, further stores
    // start.
    progress.storesDone = int(m_next);
    for (;;) {
        std::unique_lock<std::mutex> lock(m_shared->lock);
        const bool done = slot->done;
        progress.connecting = slot->connecting && !done;
        progress.waited = slot->waited;
        progress.awaited.clear();
        for (const std::shared_ptr<Slot> &ahead : m_window) {
            if (!ahead->done)
                progress.awaited.append(ahead->id);
        }
        lock.unlock();
        keepGoing(ui, progress);
        if (done)
            break;
        lock.lock();
        const int completed = m_shared->completed;
        m_shared->changed.wait_for(lock, kWaitSlice,
                                   [&] { return m_shared->completed != completed; });
        lock.unlock();
        fill();
    }
    m_window.erase(m_window.begin());
    // The next store goes to a worker before this one's rows are used.
    fill();

    StoreRows read;
    LogCapture::replay(slot->findLogs);
    g.gSQL = slot->findSql;
    if (slot->findFailure)
        std::rethrow_exception(slot->findFailure);
    if (!slot->database.found) {
        read.errorText = slot->database.errorText;
        return read;
    }
    LogCapture::replay(slot->openLogs);
    if (!slot->opened) {
        if (slot->failure)
            std::rethrow_exception(slot->failure);
        read.errorText = slot->errorText;
        return read;
    }
    if (slot->statementMade)
        g.gSQL = slot->sql;
    if (slot->failure)
        std::rethrow_exception(slot->failure);
    read.opened = true;
    read.rows = std::move(slot->rows);
    return read;
}

} // namespace rzt::db
