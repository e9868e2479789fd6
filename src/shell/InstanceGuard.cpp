/*
 * Places the single-copy lock file and its local socket in one user-private folder, both named by
 * program name and effective user id. acquire makes and checks that folder before trying the lock;
 * only a copy holding the lock may listen, and a copy that finds the lock taken connects and sends
 * one newline-ended word.
 */
#include "shell/InstanceGuard.h"

#include "shell/Failure.h"
#include "shell/FolderSafety.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace rzt {

namespace {

// The one word a second copy sends.
constexpr char kComeForward[] = "come-forward\n";

} // namespace

InstanceGuard::InstanceGuard(const QString &name)
    : m_name(name)
    , m_lock(lockPath(name))
{ }

InstanceGuard::~InstanceGuard() = default;

QString InstanceGuard::lockFolder()
{
    // A runtime folder that is not the user's private one (one left in the
    // environment by su, say) is not used.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && folderFault(runtime, FolderRule::Private).isEmpty())
        return QDir::cleanPath(runtime);
    return userCacheFolder(QStringLiteral("qm-suite/run"));
}

QString InstanceGuard::lockPath(const QString &name)
{
    // The effective user id keeps different users' names apart: name "viewer" under uid 1000 gives
    // viewer-1000.lock.
    return lockFolder() + QStringLiteral("/%1-%2.lock").arg(name).arg(::geteuid());
}

QString InstanceGuard::socketPath(const QString &name)
{
    return lockFolder() + QStringLiteral("/%1-%2.socket").arg(name).arg(::geteuid());
}

bool InstanceGuard::listen(std::function<void()> called)
{
    m_error.clear();
    if (!m_lock.isLocked()) {
        m_error = QStringLiteral("the lock is not held");
        return false;
    }
    const QString path = socketPath(m_name);
    // A socket left by a copy that ended without removing it: this copy
    // holds the lock, so no other copy listens there.
    QLocalServer::removeServer(path);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        m_error = m_server->errorString();
        // The server is dropped on failure, so a later listen() starts afresh.
        m_server.reset();
        return false;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(),
                     [server = m_server.get(), called = std::move(called)] {
                         while (QLocalSocket *socket = server->nextPendingConnection()) {
                             QObject::connect(socket, &QLocalSocket::disconnected, socket,
                                              &QObject::deleteLater);
                             QObject::connect(socket, &QLocalSocket::readyRead, socket,
                                              [socket, called] {
                                                  // A partial line waits for more data, but over 64
                                                  // bytes with no line end is dropped rather than
                                                  // buffered further.
                                                  if (!socket->canReadLine()) {
                                                      if (socket->bytesAvailable() > 64)
                                                          socket->abort();
                                                      return;
                                                  }
                                                  // Only the exact word, newline included, triggers
                                                  // called; the socket is closed after its first line
                                                  // whatever it held.
                                                  const QByteArray word = socket->readLine(64);
                                                  socket->disconnectFromServer();
                                                  if (word == kComeForward && called)
                                                      called();
                                              });
                         }
                     });
    return true;
}

bool InstanceGuard::callRunningCopy(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(m_name));
    // Each wait has its own timeoutMs, so a call can take up to three times it; with no copy
    // listening, this answers false.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kComeForward);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    // The result of the disconnect wait is ignored: once the word is written, the call counts as
    // taken.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

InstanceGuard::Outcome InstanceGuard::acquire()
{
    m_error.clear();
    // While the lock is held, acquire answers Acquired again without retrying.
    if (m_lock.isLocked())
        return Outcome::Acquired;
    const QString folder = QFileInfo(m_lock.path()).absolutePath();
    try {
        makePrivateFolder(folder);
    } catch (const Failure &failure) {
        m_error = failure.description();
        return Outcome::Failed;
    }
    // Any fault found after makePrivateFolder ends in Failed before the lock is tried.
    if (const QString fault = folderFault(folder, FolderRule::Private); !fault.isEmpty()) {
        m_error = fault;
        return Outcome::Failed;
    }
    if (m_lock.tryLock())
        return Outcome::Acquired;
    // A refused lock with no error string means another copy holds it; with one, the lock itself
    // failed.
    if (!m_lock.errorString().isEmpty()) {
        m_error = m_lock.errorString();
        return Outcome::Failed;
    }
    return Outcome::AnotherCopyRuns;
}

} // namespace rzt
