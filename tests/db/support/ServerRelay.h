#pragma once

#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace rzt::test {

// A TCP relay on the loopback address in front of the PostgreSQL test
// server. stopAfter() makes it behave as a server that stops: once the
// server has sent that many more bytes, every connection is dropped and new
// ones are refused, until restart(); silenceAfter() makes it a server that
// stops answering.
class ServerRelay
{
public:
    explicit ServerRelay(int serverPort);
    ~ServerRelay();
    ServerRelay(const ServerRelay &) = delete;
    ServerRelay &operator=(const ServerRelay &) = delete;

    // The relay's own port; 0 when it could not listen.
    int port() const { return m_port; }
    // Bytes the server has sent through the relay so far.
    qint64 serverBytes() const { return m_serverBytes; }
    void stopAfter(qint64 moreBytes) { m_stopAt = m_serverBytes + moreBytes; }
    // Stops now: drops every connection and refuses new ones.
    void stop() { stopAfter(0); }
    void restart()
    {
        // Under the lock the relay's thread decides to stop under: it must
        // not see the old stop point and the new state together, and stop
        // again just after this.
        const std::lock_guard<std::mutex> lock(m_control);
        m_stopAt = -1;
        m_stopped = false;
        m_silentAt = -1;
    }
    // Once the server has sent that many more bytes the relay behaves as a
    // server that stops answering: it keeps every connection open and takes
    // new ones, but passes nothing on either way, until restart().
    void silenceAfter(qint64 moreBytes) { m_silentAt = m_serverBytes + moreBytes; }
    bool stopped() const { return m_stopped; }

private:
    struct Pair
    {
        int client;
        int server;
    };

    void dropAll();
    // Drops every connection once the server has sent the bytes stopAfter()
    // allowed.
    void dropIfStopping();
    void accept();
    void loop();

    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    bool silent() const { return m_silentAt >= 0 && m_serverBytes >= m_silentAt; }

    std::vector<Pair> m_pairs; // used by the relay's thread only
    std::vector<int> m_silentClients; // taken while silent, never answered
    std::atomic<bool> m_quit {false};
    std::atomic<bool> m_stopped {false};
    std::atomic<qint64> m_serverBytes {0};
    std::atomic<qint64> m_stopAt {-1};
    std::atomic<qint64> m_silentAt {-1};
    std::mutex m_control; // between restart() and dropIfStopping()
};

} // namespace rzt::test
