#include "TestSupport.h"

#include <QFile>

#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

QT_BEGIN_NAMESPACE
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << "bytes(" << bytes.toHex(' ').toStdString() << ')';
}
QT_END_NAMESPACE

namespace rzt::test {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

bool symlinkAs(unsigned uid, const QString &target, const QString &link)
{
    if (::geteuid() != 0)
        return false;
    const QByteArray from = QFile::encodeName(target);
    const QByteArray at = QFile::encodeName(link);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const bool made = ::setresgid(uid, uid, uid) == 0 && ::setresuid(uid, uid, uid) == 0
            && ::symlink(from.constData(), at.constData()) == 0;
        ::_exit(made ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace rzt::test
