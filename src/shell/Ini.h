#pragma once

#include <QString>

namespace rzt {

// Reads one value of a settings file of "[section]" and "key=value" lines.
// The file is taken as UTF-8 when it is valid UTF-8 and as the system code
// page (Big5) otherwise. Section and key match case-insensitively; the value
// loses its surrounding blanks and a pair of enclosing quotes, and is cut to
// 255 characters. A missing file, section or key, or any failure, gives "".
QString ReadIni(const QString &file, const QString &section, const QString &key);

// The longest value ReadIni answers.
inline constexpr int kIniValueLimit = 255;

} // namespace rzt
