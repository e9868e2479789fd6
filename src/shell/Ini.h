#pragma once

#include <QString>

namespace rzt {

// Reads one value of a settings file of "[section]" and "key=value" lines.
// The file is taken as UTF-8 when it is valid UTF-8 and as the system code
// page (Big5) otherwise. Section and key match case-insensitively; the value
// loses its surrounding blanks and a pair of enclosing quotes, and is cut to
// 255 characters. A missing file, section or key, or any failure, gives "".
QString ReadIni(const QString &file, const QString &section, const QString &key);

// What makes file unusable as a settings file, or "" when it is absent or
// reads as text. A settings file is text: a control character other than
// tab, CR, LF and form feed (or an end-of-file mark as its last byte) means
// it is something else - a damaged or overwritten file - and the reason
// names the first such byte.
QString settingsFileFault(const QString &file);

// The longest value ReadIni answers.
inline constexpr int kIniValueLimit = 255;

} // namespace rzt
