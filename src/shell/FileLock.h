#pragma once

#include <QString>

namespace rzt {

// An exclusive lock on a file, held through the kernel (flock): it ends
// with the process that holds it, however that ends, so a lock file left by
// a process that died is simply taken over, and taking it needs no write to
// the disk. The file is made when the lock is taken and removed when it is
// given up. Processes that lock the same file with QLockFile are kept out
// too, since QLockFile holds the same kind of lock on its file. A symbolic
// link at the lock file's name is not followed: the lock cannot be taken.
class FileLock
{
public:
    explicit FileLock(QString path);
    // Gives the lock up.
    ~FileLock();

    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Takes the lock, waiting up to timeoutMs for another holder to give it
    // up (0: one try). False when it is still held, or when the file cannot
    // be made (errorString() then says why). True at once when this object
    // holds it already.
    bool tryLock(int timeoutMs = 0);
    // Why the last tryLock() could not make or open the lock file; "" when
    // it was taken or only held by another.
    const QString &errorString() const { return m_error; }
    bool isLocked() const { return m_fd >= 0; }
    void unlock();

    const QString &path() const { return m_path; }

private:
    // One attempt: 1 taken, 0 held by another, -1 the file cannot be made.
    int attempt();

    QString m_path;
    QString m_error;
    int m_fd = -1;
};

} // namespace rzt
