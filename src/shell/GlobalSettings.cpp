#include "shell/GlobalSettings.h"

#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/Ini.h"

#include <QDir>
#include <QFileInfo>

namespace rzt {

GlobalSettings &globals()
{
    static GlobalSettings record;
    return record;
}

void releaseConnections()
{
    GlobalSettings &g = globals();
    g.gMsgCmd.reset();
    g.gMsgCnn.reset();
    g.gStoreCnn.reset();
    g.gCnn.reset();
}

void TrimLogFile(const QString &path, qint64 limitKb)
{
    skip([&] {
        const QFileInfo info(path);
        if (info.exists() && info.size() > limitKb * 1024)
            QFile::remove(path);
    });
}

void InitGlobal(const QString &iniName, const ProgramLocation &where)
{
    GlobalSettings &g = globals();
    trap(QStringLiteral("InitGlobal"), ShowErrMsg, [&] {
        g.program = where;
        if (!QDir::setCurrent(where.folder))
            throw Failure(
                FailureCode::FileNotFound,
                QStringLiteral("The program folder %1 cannot be entered").arg(where.folder));

        // The suite keeps its data and logs in folders beside the program folder.
        g.gIniFile = where.folder + QStringLiteral("/../DAT/") + iniName;
        g.gLogFile = where.folder + QStringLiteral("/../LOG/") + where.executableName
            + QStringLiteral(".LOG");
        g.gErrFile = where.folder + QStringLiteral("/../LOG/") + where.executableName
            + QStringLiteral(".ERR");

        // A log past 1,000 KB is begun anew; the next entry creates it.
        TrimLogFile(g.gLogFile, 1000);
        TrimLogFile(g.gErrFile, 1000);

        // A file that is no settings file at all is not read: the defaults
        // hold, as for a missing file, and the user is told which file it is
        // and what is wrong with it.
        const QString fault = settingsFileFault(g.gIniFile);
        auto param = [&](const char *key) {
            return fault.isEmpty()
                ? ReadIni(g.gIniFile, QStringLiteral("PARAM"), QLatin1String(key))
                : QString();
        };
        auto orDefault = [](const QString &value, const char *fallback) {
            return value.isEmpty() ? QString::fromUtf8(fallback) : value;
        };
        g.gCustName = param("CustName");
        g.gCalendar = orDefault(param("Calendar"), "YYYY/MM/DD");
        g.gDateSep = orDefault(param("DateSep"), "/");
        g.gLogoFile = param("LogoFile");
        g.gAmtFmt = orDefault(param("AmtFmt"), "#,##0");
        g.gDateQuote = QStringLiteral("'");
        if (!fault.isEmpty())
            throw Failure(FailureCode::FileAccess,
                          QStringLiteral("The settings file %1 is not used: %2")
                              .arg(QDir::cleanPath(g.gIniFile), fault));
    });
}

} // namespace rzt
