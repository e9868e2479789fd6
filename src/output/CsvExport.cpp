#include "output/CsvExport.h"

#include "shell/Failure.h"
#include "shell/GlobalSettings.h"
#include "shell/Ini.h"

namespace rzt::output {

TextEncoding csvExportEncoding(const QString &settingValue)
{
    TextEncoding encoding = TextEncoding::Big5;
    if (!parseTextEncoding(settingValue, &encoding))
        throw Failure(FailureCode::InvalidCall,
                      QStringLiteral("ExportEncoding=%1 in the settings file is neither BIG5 nor "
                                     "UTF-8")
                          .arg(settingValue));
    return encoding;
}

TextEncoding csvExportEncoding()
{
    return csvExportEncoding(
        ReadIni(globals().gIniFile, QStringLiteral("PARAM"), QStringLiteral("ExportEncoding")));
}

} // namespace rzt::output
