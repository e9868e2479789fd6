/*
 * Converts between QString and code page 950 through Qt's string converters, falling back to
 * ASCII-only or Latin-1 when that codec is missing, and parses encoding names.
 */
#include "shell/Codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace rzt {

namespace {
// ICU's name for Microsoft's Big5; its substitution character is "?".
constexpr const char *kCodepage950 = "windows-950";
} // namespace

QByteArray toSystemCodepage(const QString &text)
{
    QStringEncoder encoder(kCodepage950);
    // The fallback keeps ASCII and writes one '?' per other UTF-16 unit, so a surrogate pair gives
    // two.
    if (!encoder.isValid()) {
        // Without the converter nothing but ASCII can be trusted.
        QByteArray out;
        out.reserve(text.size());
        for (QChar c : text)
            out.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
        return out;
    }
    return encoder(text);
}

QString fromSystemCodepage(const QByteArray &bytes)
{
    QStringDecoder decoder(kCodepage950);
    // Without the codec each byte is read as one Latin-1 character.
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder(bytes);
}

QByteArray encodeText(const QString &text, TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? text.toUtf8() : toSystemCodepage(text);
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(bytes);
    // The decoded text is thrown away; only the decoder's error flag is wanted.
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

bool parseTextEncoding(const QString &name, TextEncoding *encoding)
{
    // Trimmed and upper-cased first, so " utf8 " gives Utf8 and a blank name gives Big5.
    const QString n = name.trimmed().toUpper();
    if (n.isEmpty() || n == QLatin1String("BIG5") || n == QLatin1String("CP950")) {
        *encoding = TextEncoding::Big5;
        return true;
    }
    if (n == QLatin1String("UTF-8") || n == QLatin1String("UTF8")) {
        *encoding = TextEncoding::Utf8;
        return true;
    }
    return false;
}

} // namespace rzt
