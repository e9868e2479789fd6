// rzt0301: the head-office revenue reports.
//
//   rzt0301                 the desktop program
//   rzt0301 report ID ...   one report in batch mode

#include "dates/DateForms.h"
#include "rzt/Version.h"
#include "shell/GlobalSettings.h"
#include "shell/InstanceGuard.h"

#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

namespace {

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rzt0301"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(rzt::version::text));

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.value(0) == QLatin1String("--version")) {
        QTextStream(stdout) << "rzt0301 " << rzt::version::text << Qt::endl;
        return 0;
    }

    const rzt::ProgramLocation where = rzt::ProgramLocation::current();

    // A second copy ends at once, silently.
    rzt::InstanceGuard guard(where.executableName);
    if (!guard.acquire())
        return 0;

    rzt::InitGlobal(rzt::kSettingsFileName, where);

    const rzt::GlobalSettings &g = rzt::globals();
    err() << "rzt0301 " << rzt::version::text << Qt::endl
          << "  settings file: " << g.gIniFile << Qt::endl
          << "  error log:     " << g.gErrFile << Qt::endl
          << "  customer:      " << g.gCustName << Qt::endl
          << "  calendar:      " << g.gCalendar << " (today "
          << rzt::DBDateDisp(QDate::currentDate()) << ")" << Qt::endl;

    if (args.value(0) == QLatin1String("report")) {
        err() << "rzt0301: the batch mode is not built yet: no report can be run." << Qt::endl;
        return 2;
    }
    err() << "rzt0301: start-up stops after the settings: the message catalogue, the head-office "
             "connection and the main window are not built yet."
          << Qt::endl;
    return 1;
}
