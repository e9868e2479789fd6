#include "TestSupport.h"

#include <QFile>

#include <stdexcept>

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
    // Made here and then given to the user: a child running as that user
    // could not reach a link's folder under a private temporary folder
    // (scripts/test's is 0700), and owning the link is what counts.
    if (::geteuid() != 0)
        return false;
    const QByteArray at = QFile::encodeName(link);
    return ::symlink(QFile::encodeName(target).constData(), at.constData()) == 0
        && ::lchown(at.constData(), uid, uid) == 0;
}

} // namespace rzt::test
