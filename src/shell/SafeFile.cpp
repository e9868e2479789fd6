#include "shell/SafeFile.h"

#include "shell/Failure.h"

#include <QSaveFile>

namespace rzt {

void writeFileAtomically(const QString &path, const QByteArray &bytes,
                         std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    auto fail = [&](const QString &what) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw Failure(FailureCode::FileAccess, QStringLiteral("%1 %2: %3").arg(what, path, reason));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Cannot create"));
    if (permissions && !file.setPermissions(*permissions))
        fail(QStringLiteral("Cannot set the permissions of"));
    if (file.write(bytes) != bytes.size())
        fail(QStringLiteral("Cannot write"));
    if (!file.commit())
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot save %1: %2").arg(path, file.errorString()));
}

} // namespace rzt
