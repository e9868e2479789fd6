/*
 * Fills gProdAPP and gLogoFile of the shared settings record from the parameter table, under a
 * trap labelled "InitRZT". ProdAPP becomes "N" when getParamValue answers false, and gLogoFile
 * then keeps its value.
 */
#include "shell/startup/ProgramParameters.h"

#include "db/Lookups.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"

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

} // namespace rzt
