/*
 * Relays TCP connections from a loopback port to the server's port, on one background thread that
 * the constructor starts and the destructor joins. The loop polls the listener and both ends of
 * every pair, copies whatever arrives to the other end, and counts the bytes coming from the
 * server. That count drives stopAfter and silenceAfter, which other threads set through the
 * atomics. While the thread runs, only it touches m_pairs, and m_control orders restart() against
 * the decision to drop.
 */
#include "ServerRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>

namespace rzt::test {

ServerRelay::ServerRelay(int serverPort)
    : m_serverPort(serverPort)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address carries port 0, so bind takes any free port and getsockname then reads the one
    // chosen. If any step fails, port() stays 0 and no thread starts, so the destructor skips the
    // join.
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { loop(); });
}

ServerRelay::~ServerRelay()
{
    // The loop sees m_quit at the latest after its 50 ms poll timeout ends a pass.
    m_quit = true;
    if (m_thread.joinable())
        m_thread.join();
    // Sockets are closed only after the join, so the loop never reads from a closed descriptor.
    for (const Pair &pair : m_pairs) {
        ::close(pair.client);
        ::close(pair.server);
    }
    for (const int client : m_silentClients)
        ::close(client);
    ::close(m_listener);
}

void ServerRelay::dropAll()
{
    for (const Pair &pair : m_pairs) {
        ::close(pair.client);
        ::close(pair.server);
    }
    m_pairs.clear();
    // m_stopped stays set until restart(), so accept() refuses new clients and dropIfStopping does
    // not drop again.
    m_stopped = true;
}

void ServerRelay::dropIfStopping()
{
    const std::lock_guard<std::mutex> lock(m_control);
    // For example, stopAfter(100) called when 900 bytes had passed sets the stop point to 1000;
    // the first check that finds 1000 or more bytes drops everything.
    if (m_stopAt >= 0 && m_serverBytes >= m_stopAt && !m_stopped)
        dropAll();
}

void ServerRelay::accept()
{
    const int client = ::accept(m_listener, nullptr, nullptr);
    if (client < 0)
        return;
    if (m_stopped) {
        ::close(client);
        return;
    }
    // A silent relay keeps the client without connecting it to the server, so the client waits for
    // an answer that never comes.
    if (silent()) {
        m_silentClients.push_back(client);
        return;
    }
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(m_serverPort));
    if (::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(server);
        ::close(client);
        return;
    }
    m_pairs.push_back({client, server});
}

void ServerRelay::loop()
{
    char buffer[16384];
    while (!m_quit) {
        std::vector<pollfd> fds {{m_listener, POLLIN, 0}};
        // Once restart() ends the silence, the clients taken while silent are closed rather than
        // joined to the server.
        if (!silent()) {
            for (const int client : m_silentClients)
                ::close(client);
            m_silentClients.clear();
        }
        // While the relay is silent no pair is polled, so nothing passes either way although the
        // sockets stay open.
        for (const Pair &pair : silent() ? std::vector<Pair>() : m_pairs) {
            fds.push_back({pair.client, POLLIN, 0});
            fds.push_back({pair.server, POLLIN, 0});
        }
        // The timeout also lets stop() take effect without traffic: stop() sets the stop point to
        // the current count, which the next check meets.
        if (::poll(fds.data(), fds.size(), 50) <= 0) {
            dropIfStopping();
            continue;
        }
        if (fds[0].revents & POLLIN)
            accept();
        std::vector<size_t> closed;
        // accept() above may have added a pair that has no pollfd yet. fds holds 1 + 2k entries
        // for the k pairs that were polled, so the condition reduces to i < k.
        for (size_t i = 0; i < m_pairs.size() && 2 * i + 2 < fds.size() + 1; ++i) {
            for (const bool fromServer : {false, true}) {
                const pollfd &fd = fds[1 + 2 * i + (fromServer ? 1 : 0)];
                if (!(fd.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::read(fd.fd, buffer, sizeof buffer);
                const int to = fromServer ? m_pairs[i].client : m_pairs[i].server;
                // A closed or failing side ends the whole pair, and the break keeps its index from
                // being listed twice.
                if (n <= 0 || ::write(to, buffer, static_cast<size_t>(n)) != n) {
                    closed.push_back(i);
                    break;
                }
                if (fromServer)
                    m_serverBytes += n;
            }
        }
        // Indices were collected in rising order, so erasing from the back keeps the earlier ones
        // valid.
        for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
            ::close(m_pairs[*it].client);
            ::close(m_pairs[*it].server);
            m_pairs.erase(m_pairs.begin() + static_cast<std::ptrdiff_t>(*it));
        }
        dropIfStopping();
    }
}

} // namespace rzt::test
