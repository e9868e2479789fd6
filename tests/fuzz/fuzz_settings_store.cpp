// The settings store: a hostile existing file, then writes of any names and
// values while another writer adds values of its own. Every value written
// reads back as written, and what the file held before and was not written
// over reads as it did.

#include "FuzzSupport.h"

#include "shell/SettingsStore.h"

#include <QFile>

#include <thread>
#include <tuple>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace rzt;
    FuzzedDataProvider input(data, size);
    const QByteArray before = QByteArray::fromStdString(input.ConsumeRandomLengthString(512));
    const QString path = fuzz::writeScratchFile(QStringLiteral("settings.ini"), before);
    SettingsStore store(path);

    // Names read before any write, to compare afterwards.
    struct Entry
    {
        QString application, section, key, value;
    };
    std::vector<Entry> writes;
    while (input.remaining_bytes() > 0 && writes.size() < 8) {
        Entry e;
        e.application = fuzz::takeText(input, 12);
        e.section = fuzz::takeText(input, 12);
        e.key = fuzz::takeText(input, 12);
        e.value = fuzz::takeText(input, 40);
        writes.push_back(e);
    }
    const QString probeApp = QStringLiteral("Other");
    const QString probeSection = QStringLiteral("Kept");
    std::vector<std::pair<QString, QString>> kept; // key, value before
    for (const Entry &e : writes)
        kept.emplace_back(e.key, store.read(probeApp, probeSection, e.key, QStringLiteral("\x01")));

    // Another writer of the same file at the same time, as another program
    // of the suite would be: neither may lose the other's values.
    const QString otherApp = QStringLiteral("RztFuzzConcurrent");
    std::thread other([&] {
        SettingsStore second(path);
        for (int i = 0; i < 4; ++i)
            second.write(otherApp, QStringLiteral("Writer"), QStringLiteral("Key%1").arg(i),
                         QStringLiteral("value %1").arg(i));
    });
    for (const Entry &e : writes) {
        try {
            store.write(e.application, e.section, e.key, e.value);
        } catch (...) {
            other.join();
            fuzz::fail("a write failed", fuzz::visible(e.key));
        }
    }
    other.join();
    bool otherNamed = false;
    for (const Entry &e : writes)
        otherNamed = otherNamed || e.application.compare(otherApp, Qt::CaseInsensitive) == 0;
    for (int i = 0; i < 4 && !otherNamed; ++i) {
        const QString back
            = store.read(otherApp, QStringLiteral("Writer"), QStringLiteral("Key%1").arg(i));
        FUZZ_CHECK(back == QStringLiteral("value %1").arg(i),
                   QStringLiteral("the other writer's value %1 read ").arg(i)
                       + fuzz::visible(back));
    }
    auto sameName
        = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    for (size_t i = 0; i < writes.size(); ++i) {
        const Entry &e = writes[i];
        bool overwritten = false;
        for (size_t j = i + 1; j < writes.size(); ++j)
            overwritten = overwritten
                || (sameName(e.application, writes[j].application)
                    && sameName(e.section, writes[j].section) && sameName(e.key, writes[j].key));
        if (overwritten)
            continue;
        const QString back = store.read(e.application, e.section, e.key);
        FUZZ_CHECK(back == e.value,
                   fuzz::visible(e.application) + u' ' + fuzz::visible(e.section) + u' '
                       + fuzz::visible(e.key) + QStringLiteral(" wrote ") + fuzz::visible(e.value)
                       + QStringLiteral(" read ") + fuzz::visible(back));
    }
    for (const auto &[key, value] : kept) {
        bool written = false;
        for (const Entry &e : writes)
            written = written
                || (sameName(e.application, probeApp) && sameName(e.section, probeSection)
                    && sameName(e.key, key));
        if (written)
            continue;
        const QString now = store.read(probeApp, probeSection, key, QStringLiteral("\x01"));
        FUZZ_CHECK(now == value,
                   QStringLiteral("kept entry ") + fuzz::visible(key) + QStringLiteral(" was ")
                       + fuzz::visible(value) + QStringLiteral(" now ") + fuzz::visible(now));
    }
    QFile::remove(path);
    return 0;
}
