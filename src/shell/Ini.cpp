/*
 * Reads settings files as text: settingsFileFault scans the raw bytes for control codes, and
 * ReadIni decodes the whole file and walks it line by line, tracking whether the current section
 * matches and answering the first matching key's value.
 */
#include "shell/Ini.h"

#include "shell/Codepage.h"

#include <QFile>
#include <QStringList>

namespace rzt {

namespace {

QString decodeSettingsText(const QByteArray &bytes)
{
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    return isValidUtf8(body) ? QString::fromUtf8(body) : fromSystemCodepage(body);
}

bool isBlank(QChar c)
{
    // Only space and tab count as blanks; other whitespace stays in names and values.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

QString unquote(const QString &value)
{
    // Only a matching pair goes: 'a' gives a, while a lone or unmatched quote stays.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

QString settingsFileFault(const QString &file)
{
    QFile in(file);
    if (file.isEmpty() || !in.exists())
        return {};
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read (%1)").arg(in.errorString());
    const QByteArray bytes = in.readAll();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes.at(i));
        // Bytes from 0x80 up pass as text; 0x7f passes this test but is refused below.
        const bool text = byte >= 0x20 || byte == '\t' || byte == '\r' || byte == '\n'
            || byte == '\f' || (byte == 0x1a && i == bytes.size() - 1);
        if (!text || byte == 0x7f)
            return QStringLiteral("it is not a text file: byte %1 is the control code 0x%2")
                .arg(i + 1)
                .arg(byte, 2, 16, QLatin1Char('0'));
    }
    return {};
}

QString ReadIni(const QString &file, const QString &section, const QString &key)
{
    if (file.isEmpty())
        return {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QString text = decodeSettingsText(in.readAll());

    bool inSection = false;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        // Dropping a trailing CR makes CRLF and LF files read alike.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = trimBlanks(line);
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            // Without a closing ']' the rest of the line is the name, and "[ Main ]" names Main;
            // each header resets inSection, so a key belongs to the latest one.
            const QString name
                = trimBlanks(QStringView(trimmed).mid(1, close < 0 ? -1 : close - 1));
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        // The name ends at the first '=', so a value may hold '='; a key given twice answers its
        // first.
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString name = trimBlanks(QStringView(trimmed).left(equals));
        if (name.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        const QString value = unquote(trimBlanks(QStringView(trimmed).mid(equals + 1)));
        return value.left(kIniValueLimit);
    }
    return {};
}

} // namespace rzt
