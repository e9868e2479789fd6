// Connection strings: parse, rebuild, mask. A value written by either
// writer reads back as it was, next to any other entries; masking leaves no
// password readable, at any depth of nesting, and takes each password value
// out of the text.

#include "FuzzSupport.h"

#include "db/ConnectionString.h"

#include <QHash>

using rzt::db::ConnectionString;

namespace {

// Every password key at any depth of nesting reads as the mask.
void checkMasked(const QString &masked, const QString &original, int depth)
{
    const ConnectionString parsed = ConnectionString::parse(masked);
    for (const ConnectionString::Entry &entry : parsed.entries()) {
        if (ConnectionString::isPasswordKey(entry.key))
            FUZZ_CHECK(entry.value == QStringLiteral("****"),
                       rzt::fuzz::visible(original) + QStringLiteral(" masked ")
                           + rzt::fuzz::visible(masked));
        else if (depth < 3 && entry.value.contains(u'='))
            checkMasked(entry.value, original, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace rzt;
    FuzzedDataProvider input(data, size);
    const QString value = fuzz::takeText(input, 32);
    const QString text = QString::fromUtf8(input.ConsumeRemainingBytesAsString());

    const ConnectionString parsed = ConnectionString::parse(text);
    for (const ConnectionString::Entry &entry : parsed.entries()) {
        FUZZ_CHECK(entry.valueStart >= 0 && entry.valueLength >= 0
                       && entry.valueStart + entry.valueLength <= text.size(),
                   fuzz::visible(text));
    }

    const QString masked = db::maskPasswords(text);
    checkMasked(masked, text, 0);
    // Each password written as it stands is gone from the text: the text
    // holds it that many times fewer (it may also stand elsewhere, in a name
    // or in text that no reader takes, so the count and not the presence).
    QHash<QString, qsizetype> writtenPasswords;
    for (const ConnectionString::Entry &entry : parsed.entries()) {
        if (ConnectionString::isPasswordKey(entry.key) && entry.value.size() >= 3
            && entry.value != QStringLiteral("****")
            && text.mid(entry.valueStart, entry.valueLength) == entry.value)
            ++writtenPasswords[entry.value];
    }
    for (auto it = writtenPasswords.cbegin(); it != writtenPasswords.cend(); ++it)
        FUZZ_CHECK(masked.count(it.key()) <= text.count(it.key()) - it.value(),
                   fuzz::visible(it.key()) + QStringLiteral(" survives in ")
                       + fuzz::visible(masked));

    // Rebuild: a value written after other entries and before more of them.
    for (const auto &written : {db::connectionStringValue(value), db::odbcValue(value)}) {
        const QString rebuilt = QStringLiteral("Provider=SQLOLEDB.1;Pwd=") + written
            + QStringLiteral(";Data Source=srv");
        const ConnectionString back = ConnectionString::parse(rebuilt);
        FUZZ_CHECK(back.value(QStringLiteral("pwd")) == value
                       && back.value(QStringLiteral("Data Source")) == QStringLiteral("srv"),
                   fuzz::visible(value) + QStringLiteral(" written ") + fuzz::visible(written));
        const QString maskedRebuilt = db::maskPasswords(rebuilt);
        // The mask itself is not the password, even when the password is
        // made of asterisks.
        QString unmasked = maskedRebuilt;
        unmasked.replace(QStringLiteral("****"), QStringLiteral("#"));
        FUZZ_CHECK(
            ConnectionString::parse(maskedRebuilt).value(QStringLiteral("pwd"))
                    == QStringLiteral("****")
                && (value.size() < 3
                    || unmasked.count(value) < std::max<qsizetype>(1, rebuilt.count(value))),
            fuzz::visible(rebuilt) + QStringLiteral(" masked ") + fuzz::visible(maskedRebuilt));
    }
    return 0;
}
