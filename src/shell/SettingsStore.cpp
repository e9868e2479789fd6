#include "shell/SettingsStore.h"

#include "shell/Failure.h"
#include "shell/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace rzt {

namespace {

constexpr int kLockTimeoutMs = 10000;

struct Entry
{
    QString key; // decoded
    QString value; // decoded
};

struct Section
{
    QString name; // decoded, "application\section"
    std::vector<Entry> entries;
};

using Document = std::vector<Section>;

QString sectionName(const QString &application, const QString &section)
{
    return application + QLatin1Char('\\') + section;
}

Document parse(const QByteArray &bytes)
{
    Document doc;
    const QString text = QString::fromUtf8(bytes);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            doc.push_back({SettingsStore::decode(line.mid(1, line.size() - 2).toString()), {}});
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || doc.empty())
            continue;
        doc.back().entries.push_back({SettingsStore::decode(line.left(equals).toString()),
                                      SettingsStore::decode(line.mid(equals + 1).toString())});
    }
    return doc;
}

QByteArray serialize(const Document &doc)
{
    QString text;
    for (const Section &section : doc) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QLatin1Char('[') + SettingsStore::encode(section.name, QStringLiteral("[]"))
            + QStringLiteral("]\n");
        for (const Entry &entry : section.entries)
            text += SettingsStore::encode(entry.key, QStringLiteral("=[")) + QLatin1Char('=')
                + SettingsStore::encode(entry.value) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

const Entry *find(const Document &doc, const QString &name, const QString &key)
{
    for (const Section &section : doc) {
        if (section.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const Entry &entry : section.entries) {
            if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
                return &entry;
        }
    }
    return nullptr;
}

void ensurePrivateFolder(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot create the settings folder %1").arg(folder));
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

SettingsStore::SettingsStore(QString path)
    : m_path(std::move(path))
{ }

QString SettingsStore::defaultPath()
{
    const QString own = qEnvironmentVariable("RZT_SETTINGS_DIR");
    if (!own.isEmpty())
        return own + QStringLiteral("/settings.ini");
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/qm-suite/settings.ini");
}

QString SettingsStore::encode(const QString &text, const QString &alsoEscaped)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c == QLatin1Char('%') || alsoEscaped.contains(c))
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString SettingsStore::decode(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += QChar(char16_t(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString SettingsStore::read(const QString &application, const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    const Document doc = parse(file.readAll());
    const Entry *entry = find(doc, sectionName(application, section), key);
    return entry ? entry->value : defaultValue;
}

void SettingsStore::write(const QString &application, const QString &section, const QString &key,
                          const QString &value)
{
    const QFileInfo info(m_path);
    ensurePrivateFolder(info.absolutePath());

    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(kLockTimeoutMs))
        throw Failure(
            FailureCode::FileAccess,
            QStringLiteral("The settings store %1 is locked by another program").arg(m_path));

    Document doc;
    QFile file(m_path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw Failure(FailureCode::FileAccess,
                          QStringLiteral("Cannot read %1: %2").arg(m_path, file.errorString()));
        doc = parse(file.readAll());
        file.close();
    }

    const QString name = sectionName(application, section);
    auto sectionIt = std::find_if(doc.begin(), doc.end(), [&](const Section &s) {
        return s.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (sectionIt == doc.end()) {
        doc.push_back({name, {}});
        sectionIt = doc.end() - 1;
    }
    auto entryIt
        = std::find_if(sectionIt->entries.begin(), sectionIt->entries.end(), [&](const Entry &e) {
              return e.key.compare(key, Qt::CaseInsensitive) == 0;
          });
    if (entryIt == sectionIt->entries.end())
        sectionIt->entries.push_back({key, value});
    else
        entryIt->value = value;

    writeFileAtomically(m_path, serialize(doc), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString ReadSetting(const QString &application, const QString &section, const QString &key,
                    const QString &defaultValue)
{
    return SettingsStore().read(application, section, key, defaultValue);
}

void WriteSetting(const QString &application, const QString &section, const QString &key,
                  const QString &value)
{
    SettingsStore().write(application, section, key, value);
}

} // namespace rzt
