#pragma once

#include "shell/Codepage.h"

#include <QString>

namespace rzt::output {

// The encoding of exported comma-separated files, as the settings file's key
// "ExportEncoding" of [PARAM] names it: "BIG5" (also when the key is absent)
// or "UTF-8". Throws Failure for any other name.
TextEncoding csvExportEncoding(const QString &settingValue);
// The same, read from the settings file of globals().gIniFile.
TextEncoding csvExportEncoding();

} // namespace rzt::output
