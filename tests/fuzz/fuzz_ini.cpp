// The settings file reader: any bytes as IDPARAM.INI. A section and key
// added after them must still be read as written, and no value is longer
// than the reader's limit.

#include "FuzzSupport.h"

#include "shell/Ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace rzt;
    FuzzedDataProvider input(data, size);
    const QString section = fuzz::takeText(input, 16);
    const QString key = fuzz::takeText(input, 16);
    QByteArray bytes = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

    const QString path = fuzz::writeScratchFile(QStringLiteral("IDPARAM.INI"), bytes);
    FUZZ_CHECK(ReadIni(path, section, key).size() <= kIniValueLimit, section + u'/' + key);

    // A byte of a double-byte code page may take the first line end, so two.
    bytes += "\n\n[RztFuzzCheck7]\nRztFuzzKey = \"RztFuzz value\" \n";
    fuzz::writeScratchFile(QStringLiteral("IDPARAM.INI"), bytes);
    if (!bytes.contains("RztFuzzCheck7]\n")
        || bytes.indexOf("RztFuzzCheck7") == bytes.lastIndexOf("RztFuzzCheck7")) {
        const QString value
            = ReadIni(path, QStringLiteral("rztfuzzcheck7"), QStringLiteral("RZTFUZZKEY"));
        FUZZ_CHECK(value == QStringLiteral("RztFuzz value"), fuzz::visible(value));
    }
    return 0;
}
