// The workbook template: any bytes as Report.xlsx, a row appended to its
// sheet REPORT, a figure among its cells. Either the workbook is saved and
// opens again with the sheet, or the failure is a Failure and the file is
// byte for byte as it was.
// Time and memory are bounded by libFuzzer's -timeout and -rss_limit_mb.

#include "FuzzSupport.h"

#include "output/XlsxTemplate.h"
#include "shell/Failure.h"

#include <QFile>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace rzt;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString path = fuzz::writeScratchFile(QStringLiteral("Report.xlsx"), bytes);
    bool saved = false;
    {
        output::XlsxTemplate workbook;
        if (workbook.open(path)) {
            try {
                workbook.selectSheet(QStringLiteral("REPORT"));
                // The third cell a figure: a number in the template's styles.
                workbook.appendRow({QStringLiteral("門市"), QString(), QStringLiteral("1,234")},
                                   {2});
                workbook.save();
                saved = true;
            } catch (const Failure &) { }
        }
    }
    if (!saved) {
        FUZZ_CHECK(contents(path) == bytes, QStringLiteral("a failed template was changed"));
    } else {
        output::XlsxTemplate again;
        FUZZ_CHECK(again.open(path), QStringLiteral("a saved template does not open"));
        try {
            again.selectSheet(QStringLiteral("report"));
        } catch (const Failure &failure) {
            fuzz::fail("a saved template lost its sheet", failure.description());
        }
    }
    QFile::remove(path);
    return 0;
}
