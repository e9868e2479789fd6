#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace rzt {

// Writes a whole file: the bytes go to a temporary file in the target's
// folder, which replaces the target only once it is complete. A failure
// leaves the previous file untouched and throws Failure naming the file.
// With permissions the new file gets exactly those before it appears.
void writeFileAtomically(const QString &path, const QByteArray &bytes,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);

} // namespace rzt
