#include "startup/ProgramParameters.h"

#include "db/HeadOffice.h"
#include "db/Lookups.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "startup/MessageCatalogue.h"

namespace rzt {

void InitRZT()
{
    GlobalSettings &g = globals();
    trap(QStringLiteral("InitRZT"), ShowErrMsg, [&] {
        QString prodApp;
        g.gProdAPP = getParamValue(QStringLiteral("ProdAPP"), prodApp) ? prodApp.toUpper()
                                                                       : QStringLiteral("N");
        QString logo;
        if (getParamValue(QStringLiteral("LogoFile"), logo))
            g.gLogoFile = g.program.folder + QStringLiteral("/../DAT/") + logo;
    });
}

void InitProgram(const ProgramLocation &where)
{
    InitGlobal(kSettingsFileName, where);
    InitMsgDB();
    InitGCNT();
    InitRZT();
}

} // namespace rzt
