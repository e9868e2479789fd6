// A TCP proxy that makes a local server look far away: it accepts
// connections on 127.0.0.1, connects each one to the target, forwards what
// the client sends at once and holds back what the server answers for the
// given delay before passing it on. So every round trip through it takes
// the delay longer (the whole delay on the server-to-client direction).
// One process, one thread, epoll and a timerfd for the held-back data.
//
//     rzt_delay_proxy TARGET_PORT DELAY_MICROSECONDS
//
// Prints "port N" on standard output once it listens, and ends when its
// standard input closes (the bench that started it ended) or on SIGTERM.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk
{
    Clock::time_point due;
    std::string data;
};

// One client and its connection to the server.
struct Link
{
    int client = -1;
    int server = -1;
    std::string toServer; // not yet written to the server
    std::deque<Chunk> toClient; // held back, then not yet written
    bool closing = false;
};

int g_epoll = -1;
int g_timer = -1;
std::map<int, std::shared_ptr<Link>> g_links; // by either socket

void die(const char *what)
{
    std::fprintf(stderr, "delay proxy: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

void nonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void watch(int fd, uint32_t events, int operation)
{
    epoll_event event {};
    event.events = events;
    event.data.fd = fd;
    if (epoll_ctl(g_epoll, operation, fd, &event) != 0)
        die("epoll_ctl");
}

void close(const std::shared_ptr<Link> &link)
{
    for (const int fd : {link->client, link->server}) {
        g_links.erase(fd);
        ::close(fd);
    }
}

// Writes what it can of data to fd; answers false when the peer is gone.
bool writeSome(int fd, std::string &data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        data.erase(0, size_t(n));
    }
    return true;
}

// Sends the held-back data that is due; answers false when the client is gone.
bool flushDue(Link &link, Clock::time_point now)
{
    while (!link.toClient.empty() && link.toClient.front().due <= now) {
        if (!writeSome(link.client, link.toClient.front().data))
            return false;
        if (!link.toClient.front().data.empty())
            break; // the client's buffer is full: on EPOLLOUT
        link.toClient.pop_front();
    }
    return true;
}

void updateInterest(Link &link)
{
    const bool clientBacklog = !link.toClient.empty() && link.toClient.front().due <= Clock::now();
    watch(link.client, EPOLLIN | (clientBacklog ? EPOLLOUT : 0u), EPOLL_CTL_MOD);
    watch(link.server, EPOLLIN | (link.toServer.empty() ? 0u : EPOLLOUT), EPOLL_CTL_MOD);
}

void armTimer()
{
    Clock::time_point next = Clock::time_point::max();
    for (const auto &[fd, link] : g_links)
        if (fd == link->client && !link->toClient.empty())
            next = std::min(next, link->toClient.front().due);
    itimerspec due {};
    if (next != Clock::time_point::max()) {
        const auto ns
            = std::chrono::duration_cast<std::chrono::nanoseconds>(next.time_since_epoch()).count();
        due.it_value.tv_sec = ns / 1000000000;
        due.it_value.tv_nsec = ns % 1000000000;
        if (due.it_value.tv_sec == 0 && due.it_value.tv_nsec == 0)
            due.it_value.tv_nsec = 1;
    }
    // steady_clock is CLOCK_MONOTONIC on Linux.
    timerfd_settime(g_timer, TFD_TIMER_ABSTIME, &due, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("usage: rzt_delay_proxy TARGET_PORT DELAY_MICROSECONDS\n", stderr);
        return 2;
    }
    const int targetPort = std::atoi(argv[1]);
    const auto delay = std::chrono::microseconds(std::atol(argv[2]));
    std::signal(SIGPIPE, SIG_IGN);
    // Held-back data leaves when due, not up to 50 µs later.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || listen(listener, 64) != 0)
        die("listen");
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    std::printf("port %d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    g_epoll = epoll_create1(EPOLL_CLOEXEC);
    g_timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (g_epoll < 0 || g_timer < 0)
        die("epoll");
    watch(listener, EPOLLIN, EPOLL_CTL_ADD);
    watch(g_timer, EPOLLIN, EPOLL_CTL_ADD);
    watch(STDIN_FILENO, EPOLLIN, EPOLL_CTL_ADD);

    char buffer[65536];
    epoll_event events[64];
    for (;;) {
        const int n = epoll_wait(g_epoll, events, 64, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            die("epoll_wait");
        }
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == STDIN_FILENO) {
                if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                    return 0;
                continue;
            }
            if (fd == g_timer) {
                uint64_t expirations = 0;
                if (read(g_timer, &expirations, sizeof expirations) < 0 && errno != EAGAIN)
                    die("timerfd");
                const Clock::time_point now = Clock::now();
                std::vector<std::shared_ptr<Link>> links;
                for (const auto &[linkFd, link] : g_links)
                    if (linkFd == link->client)
                        links.push_back(link);
                for (const std::shared_ptr<Link> &link : links) {
                    if (!flushDue(*link, now) || (link->closing && link->toClient.empty()))
                        close(link);
                    else if (!link->closing)
                        updateInterest(*link);
                }
                continue;
            }
            if (fd == listener) {
                const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0)
                    continue;
                const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in target {};
                target.sin_family = AF_INET;
                target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                target.sin_port = htons(uint16_t(targetPort));
                if (server < 0
                    || connect(server, reinterpret_cast<sockaddr *>(&target), sizeof target) != 0) {
                    ::close(client);
                    if (server >= 0)
                        ::close(server);
                    continue;
                }
                nonBlocking(client);
                nonBlocking(server);
                auto link = std::make_shared<Link>();
                link->client = client;
                link->server = server;
                g_links[client] = link;
                g_links[server] = link;
                watch(client, EPOLLIN, EPOLL_CTL_ADD);
                watch(server, EPOLLIN, EPOLL_CTL_ADD);
                continue;
            }
            const auto found = g_links.find(fd);
            if (found == g_links.end())
                continue;
            const std::shared_ptr<Link> link = found->second;
            bool alive = true;
            if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
                const ssize_t got = read(fd, buffer, sizeof buffer);
                if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    if (fd == link->client) {
                        writeSome(link->server, link->toServer);
                        alive = false;
                    } else {
                        link->closing = true; // pass on what is held back, then close
                        if (link->toClient.empty())
                            alive = false;
                        else
                            watch(link->server, 0, EPOLL_CTL_MOD);
                    }
                } else if (got > 0 && fd == link->client) {
                    link->toServer.append(buffer, size_t(got));
                    alive = writeSome(link->server, link->toServer);
                } else if (got > 0) {
                    const Clock::time_point now = Clock::now();
                    link->toClient.push_back({now + delay, std::string(buffer, size_t(got))});
                    if (delay.count() == 0)
                        alive = flushDue(*link, now);
                }
            }
            if (alive && (events[i].events & EPOLLOUT)) {
                alive = fd == link->server ? writeSome(link->server, link->toServer)
                                           : flushDue(*link, Clock::now());
            }
            if (!alive) {
                close(link);
                continue;
            }
            if (!link->closing)
                updateInterest(*link);
        }
        armTimer();
    }
}
