/*
 * Strips password entries from connection strings, and moves the suite's hand-over values into and
 * out of the settings store. takePassword walks the parsed entries from last to first and cuts
 * each password key out of a copy of the string; it recurses into an "Extended Properties" value.
 * writeHandoff and rememberHandoff both run takePassword first and refuse a head-office string
 * that it would change, so no clear-text password is stored with that string. writeHandoff spreads
 * the values over several application and section pairs, with the password scrambled by Encrypt.
 * rememberHandoff keeps a password-free copy under one fixed section, and rememberedHandoff reads
 * that copy back.
 */
#include "common/Handoff.h"

#include "db/ConnectionString.h"
#include "db/Encrypt.h"
#include "shell/Failure.h"
#include "shell/SettingsStore.h"

namespace rzt::tools {

QString takePassword(const QString &connectionString, std::optional<QString> *password)
{
    // The out value is cleared first, so a string with no password key leaves it empty instead of
    // keeping whatever the caller had put in it.
    if (password)
        password->reset();
    // The parsed entries carry valueStart and valueLength as positions in connectionString. All
    // cuts are made on text, a copy of the string, at those positions.
    const db::ConnectionString parsed = db::ConnectionString::parse(connectionString);
    QString text = connectionString;
    const QList<db::ConnectionString::Entry> &entries = parsed.entries();
    std::optional<QString> nestedPassword;
    // From the end, so that the positions of the earlier entries stay valid.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->key.compare(QLatin1String("Extended Properties"), Qt::CaseInsensitive) == 0) {
            // The ODBC string nested here is handed to the driver too.
            std::optional<QString> inner;
            // The nested value is stripped by the same function, and inner says whether it held a
            // password. When it held none, the entry is skipped, so its original spelling and
            // quoting stay as they were.
            const QString rest = takePassword(it->value, &inner);
            if (!inner)
                continue;
            // Walking from the end, the first nested password met is the last one in the string.
            // It is only used when the outer string has no password of its own.
            if (!nestedPassword)
                nestedPassword = inner;
            QString written = db::connectionStringValue(rest);
            // A valueLength longer than the value means the source enclosed it. The same delimiter
            // is put back and every closing delimiter inside is doubled: opening '{' with rest
            // "A=}b" becomes "{A=}}b}".
            if (it->valueLength > it->value.size()) {
                // Enclosed again as it was written.
                const QChar open = connectionString.at(it->valueStart);
                const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
                written = rest;
                written.replace(close, QString(2, close));
                written = open + written + close;
            }
            text.replace(it->valueStart, it->valueLength, written);
            continue;
        }
        if (!db::ConnectionString::isPasswordKey(it->key))
            continue;
        // Because entries are visited from the end, the first password stored here is the last
        // password key of the string.
        if (password && !*password)
            *password = it->value;
        // The cut runs from just after the previous ';' (or from the start when there is none),
        // through the value, any blanks after it and one ';'. For "Server=a;Pwd=x; Db=b",
        // characters 9 to 14 go and "Server=a; Db=b" is left.
        const qsizetype start = text.lastIndexOf(QLatin1Char(';'), it->valueStart - 1) + 1;
        qsizetype end = it->valueStart + it->valueLength;
        while (end < text.size() && text.at(end).isSpace())
            ++end;
        if (end < text.size() && text.at(end) == QLatin1Char(';'))
            ++end;
        text.remove(start, end - start);
    }
    // The nested password is only a fallback; a password key of the outer string always wins.
    if (password && !*password)
        *password = nestedPassword;
    return text;
}

void writeHandoff(SettingsStore &store, const HandoffValues &values)
{
    // The stripped string differs from the original exactly when a password key was found, nested
    // ones included. The throw comes before any write, so the store is left untouched.
    if (takePassword(values.headOfficeConnection) != values.headOfficeConnection)
        throw Failure(FailureCode::InvalidCall,
                      QStringLiteral("The head-office connection string holds a password; it is "
                                     "stored apart, scrambled."));
    if (values.appId.isEmpty())
        throw Failure(FailureCode::InvalidCall, QStringLiteral("No application id"));

    // SYS/ID settings are keyed by their own names. The RV_QOP entries below use appId as the key,
    // so each application id gets its own connection string and password.
    const QString sys = QStringLiteral("SYS");
    const QString id = QStringLiteral("ID");
    store.write(sys, id, QStringLiteral("APID"), values.appId);
    store.write(sys, id, QStringLiteral("UserID"), values.userId);
    store.write(sys, id, QStringLiteral("GrpID"), values.groupId);
    store.write(sys, id, QStringLiteral("IDMENUCNTSTR"), values.menuConnection);

    const QString rv = QStringLiteral("RV_QOP");
    store.write(rv, QStringLiteral("ADOCntStr"), values.appId, values.headOfficeConnection);
    store.write(rv, QStringLiteral("DBPWD"), values.appId, Encrypt(values.password, kPasswordKey));

    const QString qm3 = QStringLiteral("QM3");
    const QString qm0301 = QStringLiteral("QM0301");
    // Only the report options that are given are written; the others keep what the store already
    // holds.
    if (values.freeAmt2)
        store.write(qm3, qm0301, QStringLiteral("chkFreeAmt2"), *values.freeAmt2);
    if (values.payType3NI)
        store.write(qm3, qm0301, QStringLiteral("chkPayType3NI"), *values.payType3NI);
    if (values.taxIsSales)
        store.write(qm3, qm0301, QStringLiteral("chkTaxIsSales"), *values.taxIsSales);
}

namespace {

const QString kLaunchApplication = QStringLiteral("RZT0301");
const QString kLaunchSection = QStringLiteral("Launch");

} // namespace

void rememberHandoff(SettingsStore &store, const HandoffValues &values)
{
    // The head-office password is kept scrambled, apart, as the hand-over
    // keeps it; the menu database's string is kept as the menu program
    // hands it over.
    if (takePassword(values.headOfficeConnection) != values.headOfficeConnection)
        throw Failure(FailureCode::InvalidCall,
                      QStringLiteral("The head-office connection string holds a password; it is "
                                     "stored apart, scrambled."));
    // The five values go in one call under the fixed launch section; the password and the report
    // options are not part of it.
    store.write(kLaunchApplication, kLaunchSection,
                {{QStringLiteral("APID"), values.appId},
                 {QStringLiteral("UserID"), values.userId},
                 {QStringLiteral("GrpID"), values.groupId},
                 {QStringLiteral("IDMENUCNTSTR"), values.menuConnection},
                 {QStringLiteral("ADOCntStr"), values.headOfficeConnection}});
}

std::optional<HandoffValues> rememberedHandoff(const SettingsStore &store)
{
    const auto value = [&](const char *key) {
        return store.read(kLaunchApplication, kLaunchSection, QString::fromLatin1(key));
    };
    HandoffValues values;
    values.userId = value("UserID");
    // An empty user id means no hand-over is kept, so nothing is answered. The other fields may
    // still come back empty.
    if (values.userId.isEmpty())
        return std::nullopt;
    values.appId = value("APID");
    // An empty application id falls back to "QM3", the same default that HandoffValues gives. The
    // password stays empty and the report options stay unset.
    if (values.appId.isEmpty())
        values.appId = QStringLiteral("QM3");
    values.groupId = value("GrpID");
    values.menuConnection = value("IDMENUCNTSTR");
    values.headOfficeConnection = value("ADOCntStr");
    return values;
}

} // namespace rzt::tools
