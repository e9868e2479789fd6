#pragma once

// What the fuzz targets share: a checked oracle, texts taken from the input,
// and a folder of the process's own for the targets that need files.

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace rzt::fuzz {

// Stops the run with a finding when an oracle does not hold: libFuzzer
// keeps the input as the reproducer.
[[noreturn]] inline void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "ORACLE FAILED: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::rzt::fuzz::fail(#condition, (detail));                                               \
    } while (false)

// Text from the input: bytes read as UTF-8 (invalid sequences become U+FFFD).
inline QString takeText(FuzzedDataProvider &input, size_t maxBytes = 64)
{
    const std::string bytes = input.ConsumeRandomLengthString(maxBytes);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Shows a text with its code points, for a finding's report.
QString visible(const QString &text);

// A folder of this process, removed when it ends; files of the targets go
// there (under $TMPDIR).
const QString &scratchFolder();

// Writes bytes to name in the scratch folder; answers the path.
QString writeScratchFile(const QString &name, const QByteArray &bytes);

// Installs a user interface that keeps failure messages off the output, and
// sets the settings the program's globals would hold at start-up.
void quietStart();

} // namespace rzt::fuzz
