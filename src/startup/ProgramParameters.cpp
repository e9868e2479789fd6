/*
 * Runs the start-up steps in order, and fills the program's parameters into a given settings
 * record under a trap labelled "InitRZT".
 */
#include "startup/ProgramParameters.h"

#include "db/HeadOffice.h"
#include "db/Lookups.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/GlobalSettings.h"
#include "startup/MessageCatalogue.h"

namespace rzt {

void InitRZT(GlobalSettings &g)
{
    trap(QStringLiteral("InitRZT"), ShowErrMsg, [&] {
        QString prodApp;
        g.gProdAPP = getParamValue(g, QStringLiteral("ProdAPP"), prodApp) ? prodApp.toUpper()
                                                                          : QStringLiteral("N");
        QString logo;
        if (getParamValue(g, QStringLiteral("LogoFile"), logo))
            g.gLogoFile = g.program.folder + QStringLiteral("/../DAT/") + logo;
    });
}

void InitProgram(const ProgramLocation &where)
{
    InitGlobal(kSettingsFileName, where);
    // InitMsgDB's false answer is not looked at, so start-up goes on without a catalogue and later
    // look-ups are only logged.
    InitMsgDB();
    InitGCNT();
    InitRZT(globals());
}

} // namespace rzt
