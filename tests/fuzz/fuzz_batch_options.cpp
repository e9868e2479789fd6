// The batch mode's arguments: any list of arguments (the input split at NUL
// bytes). Either an error text, or options that hold what was asked: a
// report, store codes without blanks or empty ones, absolute output paths
// of which no two name the same file.

#include "FuzzSupport.h"

#include "BatchOptions.h"

#include <QDir>
#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace rzt;
    // Relative output names resolve in the scratch folder (libFuzzer is
    // given its corpus by absolute paths, as scripts/fuzz does).
    static const bool started = (QDir::setCurrent(fuzz::scratchFolder()), true);
    (void)started;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QStringList arguments;
    for (const QByteArray &argument : bytes.split('\0'))
        arguments << QString::fromUtf8(argument);
    if (arguments.size() > 24)
        return 0;

    batch::BatchOptions options;
    const QString error = batch::parseBatchOptions(arguments, options);
    const QString where = arguments.join(QStringLiteral(" | "));
    if (!error.isEmpty())
        return 0;
    FUZZ_CHECK(reports::reportIdFromText(reports::reportIdText(options.report)) == options.report,
               where);
    if (options.stores) {
        for (const QString &code : *options.stores)
            FUZZ_CHECK(!code.isEmpty() && code == code.trimmed(), where);
    }
    QStringList outputs;
    for (const QString *path : {&options.pdf, &options.csv, &options.xlsx}) {
        if (path->isEmpty())
            continue;
        FUZZ_CHECK(QDir::isAbsolutePath(*path), where);
        FUZZ_CHECK(!outputs.contains(QDir::cleanPath(*path)), where);
        outputs << QDir::cleanPath(*path);
    }
    return 0;
}
