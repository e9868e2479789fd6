#pragma once

#include <QByteArray>
#include <QString>

namespace rzt {

// The text encodings the program writes. Big5 is the system code page of the
// stores' workstations, Microsoft's code page 950.
enum class TextEncoding { Big5, Utf8 };

// Text in the system code page. A character that code page 950 lacks is
// written as "?".
QByteArray toSystemCodepage(const QString &text);
QString fromSystemCodepage(const QByteArray &bytes);

QByteArray encodeText(const QString &text, TextEncoding encoding);

// True when bytes are well-formed UTF-8 (an empty text is).
bool isValidUtf8(const QByteArray &bytes);

// "BIG5"/"CP950" (the default, also for "") or "UTF-8"/"UTF8", any case.
// Anything else gives false.
bool parseTextEncoding(const QString &name, TextEncoding *encoding);

} // namespace rzt
