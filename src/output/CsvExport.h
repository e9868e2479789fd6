#pragma once

#include "shell/Codepage.h"

#include <QString>

namespace rzt {
class Grid;
class ReplacementSet;
} // namespace rzt

namespace rzt::output {

// The whole grid as comma-separated text: one line per row, each ended by
// CR LF, exactly columnCount() cells per line, title and folded rows
// included. A cell holding a comma, a double quote, CR or LF is put in
// double quotes with its own quotes doubled; other cells are written as they
// are.
QString csvText(const Grid &grid);
// Writes csvText() in the given encoding (UTF-8 without a byte order mark)
// to path. The file is replaced only once complete; a failure throws
// Failure and leaves any previous file as it was. Into a set, the file is
// written and finished, and the set puts it in place.
void saveCsv(const Grid &grid, const QString &path, TextEncoding encoding,
             ReplacementSet *into = nullptr);

// The encoding of exported comma-separated files, as the settings file's key
// "ExportEncoding" of [PARAM] names it: "BIG5" (also when the key is absent)
// or "UTF-8". Throws Failure for any other name.
TextEncoding csvExportEncoding(const QString &settingValue);
// The same, read from the settings file of globals().gIniFile.
TextEncoding csvExportEncoding();

} // namespace rzt::output
