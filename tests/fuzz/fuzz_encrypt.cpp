// Encrypt: the same length, and twice with the same key gives the text back.

#include "FuzzSupport.h"

#include "db/Encrypt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace rzt;
    static const bool started = (fuzz::quietStart(), true);
    (void)started;
    FuzzedDataProvider input(data, size);
    QString key = fuzz::takeText(input, 16);
    if (key.isEmpty())
        key = kPasswordKey;
    const QString text = QString::fromUtf8(input.ConsumeRemainingBytesAsString());
    const QString once = Encrypt(text, key);
    FUZZ_CHECK(once.size() == text.size(), fuzz::visible(text));
    FUZZ_CHECK(Encrypt(once, key) == text,
               fuzz::visible(text) + QStringLiteral(" key ") + fuzz::visible(key));
    return 0;
}
