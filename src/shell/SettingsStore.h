#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace rzt {

// The per-user settings store that the suite's menu program fills before it
// starts this program: text values addressed by application, section and
// key. It is one file per user,
//   $RZT_SETTINGS_DIR/settings.ini, else $XDG_CONFIG_HOME/qm-suite/settings.ini,
//   else ~/.config/qm-suite/settings.ini,
// holding "[application\section]" headers and "key=value" lines. Names match
// case-insensitively; blanks around section names, keys and "=" are not
// part of them. In values (and names) "%" and every character below U+0020
// are written as "%" and two upper-case hex digits, so a scrambled password
// holding any code survives; so are the blanks that would be lost at the
// ends of a name or the start of a value, and a ";" beginning a key (a
// comment otherwise). The file is shared with the suite's other programs: a
// write changes the one line of its key (or adds it to its section, or adds
// the section at the end) and keeps every other line - comments, other
// applications' sections, lines it cannot read - byte for byte and in
// place. A write replaces the file whole
// (temporary file and rename, mode 0600) under a lock, so concurrent writers
// neither leave a half-written file nor lose each other's values. A missing
// folder is made with mode 0700; an existing one keeps its mode.
//
// The store holds the user's identity and the scrambled database password,
// so it is used only where nobody else can change it: a folder of the
// user's own that group and others may not write (unless its sticky bit is
// set), and at its name nothing but the user's own regular file. A store
// that fails this is refused, reading and writing, with a Failure naming
// the folder or file.
class SettingsStore
{
public:
    explicit SettingsStore(QString path = defaultPath());

    static QString defaultPath();
    const QString &path() const { return m_path; }

    // The stored text, or defaultValue when the file or the value is absent.
    // Throws Failure when the store is refused (see above) or cannot be read.
    QString read(const QString &application, const QString &section, const QString &key,
                 const QString &defaultValue = {}) const;
    // Stores a text. Throws Failure when the store cannot be written; the
    // previous file then stays as it was.
    void write(const QString &application, const QString &section, const QString &key,
               const QString &value);
    // Stores several texts of one section with one replacement of the file:
    // all of them reach the store, or none does.
    void write(const QString &application, const QString &section,
               const std::vector<std::pair<QString, QString>> &keysAndValues);

    // Reads the values of keys in one section and stores "" in their place,
    // in one replacement of the file under the store's lock: of several
    // programs taking the same values at once, one gets them and the others
    // find them empty. An absent value reads as "". Throws Failure when the
    // store cannot be written; nothing is taken then.
    QStringList take(const QString &application, const QString &section, const QStringList &keys);

    // The keys of a section and their values, in the file's order (the
    // first line of a key that appears twice, as read() takes it). An
    // absent file or section holds none. Throws Failure as read() does.
    std::vector<std::pair<QString, QString>> entries(const QString &application,
                                                     const QString &section) const;
    // Removes the line of key from its section; a key that is not there
    // leaves the file as it is. Throws Failure as write() does.
    void remove(const QString &application, const QString &section, const QString &key);

    static QString encode(const QString &text, const QString &alsoEscaped = {});
    static QString decode(const QString &text);

private:
    QString m_path;
};

// The application under which the program keeps what it remembers of its
// user: the last criteria, the export folder, the named criteria sets.
inline const QString kOwnSettingsApplication = QStringLiteral("RZT0301");

// The store at its default place.
QString ReadSetting(const QString &application, const QString &section, const QString &key,
                    const QString &defaultValue = {});
void WriteSetting(const QString &application, const QString &section, const QString &key,
                  const QString &value);
void WriteSettings(const QString &application, const QString &section,
                   const std::vector<std::pair<QString, QString>> &keysAndValues);
QStringList TakeSettings(const QString &application, const QString &section,
                         const QStringList &keys);

} // namespace rzt
