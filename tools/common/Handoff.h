#pragma once

#include <QString>

#include <optional>

namespace rzt {
class SettingsStore;
}

namespace rzt::tools {

// What the suite's menu program leaves in the settings store before it
// starts one of the suite's programs.
struct HandoffValues
{
    QString appId = QStringLiteral("QM3"); // "SYS"/"ID"/"APID"
    QString userId; // "SYS"/"ID"/"UserID"
    QString groupId; // "SYS"/"ID"/"GrpID"
    QString menuConnection; // "SYS"/"ID"/"IDMENUCNTSTR"
    // "RV_QOP"/"ADOCntStr"/appId. It must hold no password: the password is
    // stored apart, scrambled.
    QString headOfficeConnection;
    QString password; // in the clear; stored scrambled under "RV_QOP"/"DBPWD"/appId
    // The report options of the main window, "QM3"/"QM0301"/...; a value
    // that is not given is left as it is in the store.
    std::optional<QString> freeAmt2; // "chkFreeAmt2"
    std::optional<QString> payType3NI; // "chkPayType3NI"
    std::optional<QString> taxIsSales; // "chkTaxIsSales"
};

// Writes the values into store. Throws Failure when the store cannot be
// written, or when the head-office connection string still holds a password
// (nothing is written then).
void writeHandoff(SettingsStore &store, const HandoffValues &values);

// The hand-over that the desktop entry's launcher ("rzt0301 --launch") does
// for the user at every start, kept in the store under "RZT0301"/"Launch":
// application id, user, group and the two connection strings; never a
// password. rememberHandoff() writes it (Failure as writeHandoff);
// rememberedHandoff() answers it, the password left empty, or nothing when none is kept.
void rememberHandoff(SettingsStore &store, const HandoffValues &values);
std::optional<HandoffValues> rememberedHandoff(const SettingsStore &store);

// connectionString without its password keys ("Password", "PWD", "Jet
// OLEDB:Database Password", ...), those of the string nested in "Extended
// Properties" included. When password is given it receives the value of the
// last such key of the string itself, else of the last one nested, or
// nothing when there is none.
QString takePassword(const QString &connectionString, std::optional<QString> *password = nullptr);

} // namespace rzt::tools
