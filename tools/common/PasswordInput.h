#pragma once

#include <QString>

#include <cstdio>

namespace rzt::tools {

// Reads one line from standard input as a password. On a terminal the
// prompt goes to standard error and the typed characters are not echoed.
// The line end is dropped. Returns false when standard input has no line.
bool readPasswordLine(const QString &prompt, QString *password);

} // namespace rzt::tools
