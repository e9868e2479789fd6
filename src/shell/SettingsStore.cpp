#include "shell/SettingsStore.h"

#include "shell/Failure.h"
#include "shell/FileLock.h"
#include "shell/FolderSafety.h"
#include "shell/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rzt {

namespace {

constexpr int kLockTimeoutMs = 10000;

// One line of the store: its bytes as they stand in the file, and what the
// program reads in it. Lines are written back byte for byte unless they hold
// the value being written.
struct Line
{
    enum class Kind {
        Other, // blank, comment, or nothing the store reads
        Section, // "[application\section]"
        Entry, // "key=value"
    };

    QByteArray raw; // without the line end
    Kind kind = Kind::Other;
    QString name; // Section: "application\section", Entry: the key; decoded
    QString value; // Entry: decoded
    QByteArray keyText; // Entry: the key as written, blanks around it dropped
};

struct Document
{
    std::vector<Line> lines;
    QByteArray lineEnd = "\n"; // a file written with CR LF keeps them
};

QString sectionName(const QString &application, const QString &section)
{
    return application + QLatin1Char('\\') + section;
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front().unicode()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back().unicode()))
        text.chop(1);
    return text;
}

Line parseLine(const QByteArray &raw)
{
    Line line;
    line.raw = raw;
    const QString text = QString::fromUtf8(raw.endsWith('\r') ? raw.chopped(1) : raw);
    const QStringView trimmed = trimBlanks(text);
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
        return line;
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
        line.kind = Line::Kind::Section;
        line.name
            = SettingsStore::decode(trimBlanks(trimmed.sliced(1, trimmed.size() - 2)).toString());
        return line;
    }
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (equals < 0)
        return line;
    const QStringView key = trimBlanks(trimmed.first(equals));
    // The value runs to the end of the line: blanks after it are its own.
    QStringView value = QStringView(text).sliced(trimmed.data() - text.constData() + equals + 1);
    while (!value.isEmpty() && isBlank(value.front().unicode()))
        value = value.sliced(1);
    line.kind = Line::Kind::Entry;
    line.keyText = key.toUtf8();
    line.name = SettingsStore::decode(key.toString());
    line.value = SettingsStore::decode(value.toString());
    return line;
}

Document parse(const QByteArray &bytes)
{
    Document doc;
    QList<QByteArray> raws = bytes.split('\n');
    if (!raws.isEmpty() && raws.constLast().isEmpty())
        raws.removeLast(); // the end of the last line, not a line
    if (!raws.isEmpty() && raws.constFirst().endsWith('\r'))
        doc.lineEnd = "\r\n";
    doc.lines.reserve(raws.size());
    for (const QByteArray &raw : std::as_const(raws))
        doc.lines.push_back(parseLine(raw));
    return doc;
}

QByteArray serialize(const Document &doc)
{
    QByteArray bytes;
    for (const Line &line : doc.lines) {
        bytes += line.raw;
        // Lines read from the file keep their own CR.
        bytes += line.raw.endsWith('\r') ? QByteArray("\n") : doc.lineEnd;
    }
    return bytes;
}

// The position of the line holding key in section name (the first one, as
// read() finds it), or -1.
qsizetype findEntry(const Document &doc, const QString &name, const QString &key)
{
    bool inSection = false;
    for (qsizetype i = 0; i < qsizetype(doc.lines.size()); ++i) {
        const Line &line = doc.lines[i];
        if (line.kind == Line::Kind::Section)
            inSection = line.name.compare(name, Qt::CaseInsensitive) == 0;
        else if (inSection && line.kind == Line::Kind::Entry
                 && line.name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// "%XX" for the character c.
QString escaped(QChar c)
{
    return QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
}

// A section name or key as written: encoded, with "[", "]" or "=" and the
// blanks at either end escaped too, and a leading ";" that would make the
// line a comment.
QString encodeName(const QString &name, const QString &alsoEscaped)
{
    QString out = SettingsStore::encode(name, alsoEscaped);
    if (!out.isEmpty() && out.back() == QLatin1Char(' '))
        out.replace(out.size() - 1, 1, escaped(out.back()));
    if (!out.isEmpty() && (out.front() == QLatin1Char(' ') || out.front() == QLatin1Char(';')))
        out.replace(0, 1, escaped(out.front()));
    return out;
}

// A value as written: encoded, with a blank at its start escaped (blanks
// after "=" are not read as part of the value).
QString encodeValue(const QString &value)
{
    QString out = SettingsStore::encode(value);
    if (!out.isEmpty() && out.front() == QLatin1Char(' '))
        out.replace(0, 1, escaped(out.front()));
    return out;
}

QByteArray entryLine(const QByteArray &keyText, const QString &value)
{
    return keyText + '=' + encodeValue(value).toUtf8();
}

// Puts value under key in section name: over the line that holds the key,
// else after the section's last entry, else in a new section at the end.
// Every other line stays as it is.
void setValue(Document &doc, const QString &name, const QString &key, const QString &value)
{
    const QByteArray keyText = encodeName(key, QStringLiteral("=[")).toUtf8();
    if (const qsizetype at = findEntry(doc, name, key); at >= 0) {
        Line &line = doc.lines[at];
        line = parseLine(entryLine(line.keyText, value));
        return;
    }
    qsizetype insertAt = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < qsizetype(doc.lines.size()); ++i) {
        const Line &line = doc.lines[i];
        if (line.kind == Line::Kind::Section) {
            if (insertAt >= 0)
                break;
            inSection = line.name.compare(name, Qt::CaseInsensitive) == 0;
            if (inSection)
                insertAt = i + 1;
        } else if (inSection && line.kind == Line::Kind::Entry) {
            insertAt = i + 1;
        }
    }
    if (insertAt >= 0) {
        doc.lines.insert(doc.lines.begin() + insertAt, parseLine(entryLine(keyText, value)));
        return;
    }
    if (!doc.lines.empty() && !doc.lines.back().raw.trimmed().isEmpty())
        doc.lines.push_back(parseLine(QByteArray()));
    doc.lines.push_back(parseLine('[' + encodeName(name, QStringLiteral("[]")).toUtf8() + ']'));
    doc.lines.push_back(parseLine(entryLine(keyText, value)));
}

// Refuses a store that others could change or swap: its folder must be the
// user's own and closed to other writers (folderFault), and what stands at
// its name must be the user's own regular file, never a symbolic link, which
// the replacing rename would not follow and a read would. Nothing at the
// name is fine (a new store).
void checkStore(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (const QString fault = folderFault(folder, FolderRule::NoOtherWriters); !fault.isEmpty())
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("The settings store is not used: %1").arg(fault));
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return;
    QString fault;
    if (S_ISLNK(info.st_mode))
        fault = QStringLiteral("%1 is a symbolic link");
    else if (!S_ISREG(info.st_mode))
        fault = QStringLiteral("%1 is not a regular file");
    else if (info.st_uid != ::geteuid())
        fault = QStringLiteral("%1 belongs to another user");
    if (!fault.isEmpty())
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("The settings store is not used: ") + fault.arg(path));
}

// The bytes of the store file, or nothing when there is none. Read without
// following a link at its name, and only from the user's own regular file,
// so that nothing put there after checkStore() is read. Throws Failure.
std::optional<QByteArray> readStoreFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return std::nullopt;
        throw Failure(
            FailureCode::FileAccess,
            error == ELOOP
                ? QStringLiteral("The settings store is not used: %1 is a symbolic link").arg(path)
                : QStringLiteral("Cannot read %1: %2")
                      .arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("The settings store is not used: %1 is not a regular file "
                                     "of the user's own")
                          .arg(path));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Failure(FailureCode::FileAccess,
                      QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    }
    return file.readAll();
}

// Reads the store, lets change alter it and writes it back, all under the
// store's lock, so that concurrent writers neither tear the file nor lose
// each other's values. A missing folder is made (mode 0700); an existing
// one keeps its mode.
void update(const QString &path, const std::function<void(Document &)> &change)
{
    makePrivateFolder(QFileInfo(path).absolutePath());
    checkStore(path);

    FileLock lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockTimeoutMs))
        throw Failure(
            FailureCode::FileAccess,
            lock.errorString().isEmpty()
                ? QStringLiteral("The settings store %1 is locked by another program").arg(path)
                : QStringLiteral("The settings store cannot be locked: %1")
                      .arg(lock.errorString()));
    // Once more under the lock: what was checked must still stand.
    checkStore(path);

    Document doc;
    if (const std::optional<QByteArray> bytes = readStoreFile(path))
        doc = parse(*bytes);
    change(doc);
    writeFileAtomically(path, serialize(doc), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
    // A relative base folder is not used, as the XDG rules say.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(config))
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
    // A store that is not there yet holds nothing; one that others could
    // have written is refused, not read.
    if (!QFileInfo(QFileInfo(m_path).absolutePath()).exists())
        return defaultValue;
    checkStore(m_path);
    const std::optional<QByteArray> bytes = readStoreFile(m_path);
    if (!bytes)
        return defaultValue;
    const Document doc = parse(*bytes);
    const qsizetype at = findEntry(doc, sectionName(application, section), key);
    return at >= 0 ? doc.lines[at].value : defaultValue;
}

void SettingsStore::write(const QString &application, const QString &section, const QString &key,
                          const QString &value)
{
    write(application, section, {{key, value}});
}

void SettingsStore::write(const QString &application, const QString &section,
                          const std::vector<std::pair<QString, QString>> &keysAndValues)
{
    update(m_path, [&](Document &doc) {
        for (const auto &[key, value] : keysAndValues)
            setValue(doc, sectionName(application, section), key, value);
    });
}

QStringList SettingsStore::take(const QString &application, const QString &section,
                                const QStringList &keys)
{
    QStringList values;
    update(m_path, [&](Document &doc) {
        const QString name = sectionName(application, section);
        for (const QString &key : keys) {
            const qsizetype at = findEntry(doc, name, key);
            values << (at >= 0 ? doc.lines[at].value : QString());
        }
        for (const QString &key : keys)
            setValue(doc, name, key, QString());
    });
    return values;
}

std::vector<std::pair<QString, QString>> SettingsStore::entries(const QString &application,
                                                                const QString &section) const
{
    std::vector<std::pair<QString, QString>> found;
    if (!QFileInfo(QFileInfo(m_path).absolutePath()).exists())
        return found;
    checkStore(m_path);
    const std::optional<QByteArray> bytes = readStoreFile(m_path);
    if (!bytes)
        return found;
    const Document doc = parse(*bytes);
    const QString name = sectionName(application, section);
    bool inSection = false;
    for (const Line &line : doc.lines) {
        if (line.kind == Line::Kind::Section) {
            inSection = line.name.compare(name, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || line.kind != Line::Kind::Entry)
            continue;
        const bool seen = std::any_of(found.cbegin(), found.cend(), [&](const auto &entry) {
            return entry.first.compare(line.name, Qt::CaseInsensitive) == 0;
        });
        if (!seen)
            found.emplace_back(line.name, line.value);
    }
    return found;
}

void SettingsStore::remove(const QString &application, const QString &section, const QString &key)
{
    update(m_path, [&](Document &doc) {
        const QString name = sectionName(application, section);
        // Every line of the key: a second one would come forward otherwise.
        for (qsizetype at = findEntry(doc, name, key); at >= 0; at = findEntry(doc, name, key))
            doc.lines.erase(doc.lines.begin() + at);
    });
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

void WriteSettings(const QString &application, const QString &section,
                   const std::vector<std::pair<QString, QString>> &keysAndValues)
{
    SettingsStore().write(application, section, keysAndValues);
}

QStringList TakeSettings(const QString &application, const QString &section,
                         const QStringList &keys)
{
    return SettingsStore().take(application, section, keys);
}

} // namespace rzt
