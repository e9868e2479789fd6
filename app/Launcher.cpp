/*
 * Runs the desktop entry's hand-over from the values that rzt-handoff kept in the settings store,
 * getting the head-office password from its stored, scrambled form or from a password dialog, then
 * writing the hand-over back. handOver() must run before the start-up. startEnded() runs after it
 * with the start's exit status. The two share m_appId and m_asked: a password that came from the
 * dialog is wiped from the store again when the start ended at StartupEnded.
 */
#include "Launcher.h"

#include "BatchMode.h"
#include "common/Handoff.h"
#include "db/ConnectionString.h"
#include "db/DriverSettings.h"
#include "db/Encrypt.h"
#include "shell/Failure.h"
#include "shell/GlobalSettings.h"
#include "shell/ProcessSecrets.h"
#include "shell/SettingsStore.h"
#include "shell/UserInterface.h"
#include "ui/WidgetUserInterface.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QTextStream>

namespace rzt::launcher {

namespace {

void tell(const QString &message)
{
    // Standard error gets CR LF turned into a space so the message stays one line; the message box
    // keeps the line break.
    QTextStream(stderr) << "rzt0301: " << QString(message).replace(QLatin1String("\r\n"), QLatin1String(" "))
                        << Qt::endl;
    ui::WidgetUserInterface().messageBox(message, kProgramTitle, MessageIcon::Error,
                                         MessageButtons::Ok);
}

// A database file needs no password; a server does, unless the
// administrator stored an empty one on purpose through rzt-handoff.
bool needsPassword(const QString &connection)
{
    // The provider is read from the connection string's Provider key; only Jet and Sqlite files
    // count as needing no password.
    const db::ProviderKind kind
        = db::providerKind(db::ConnectionString::parse(connection).value(QStringLiteral("Provider")));
    return kind != db::ProviderKind::Jet && kind != db::ProviderKind::Sqlite;
}

} // namespace

std::optional<int> Launch::handOver()
{
    try {
        SettingsStore store;
        std::optional<tools::HandoffValues> values = tools::rememberedHandoff(store);
        if (!values) {
            tell(QStringLiteral("沒有可用的啟動設定, 程式結束.\r\n"
                                "請系統管理人員以 rzt-handoff --remember 設定使用者與連線."));
            return batch::StartupEnded;
        }
        m_appId = values->appId;
        const QString stored
            = store.read(QStringLiteral("RV_QOP"), QStringLiteral("DBPWD"), values->appId);
        // A stored value wins over asking; it is unscrambled with Encrypt. When it is empty and no
        // password is needed, values keeps the password it came with.
        if (!stored.isEmpty()) {
            protectHeldSecrets();
            values->password = Encrypt(stored, kPasswordKey);
        } else if (needsPassword(values->headOfficeConnection)) {
            bool ok = false;
            const QString password = QInputDialog::getText(
                nullptr, kProgramTitle,
                QStringLiteral("使用者 %1 的總部資料庫密碼:").arg(values->userId),
                QLineEdit::Password, QString(), &ok);
            // A cancelled dialog ends before anything is written, so the store is unchanged.
            if (!ok)
                return batch::StartupEnded;
            protectHeldSecrets();
            values->password = password;
            m_asked = true;
        }
        tools::writeHandoff(store, *values);
    } catch (const Failure &failure) {
        tell(QStringLiteral("無法交付使用者設定, 程式結束.\r\n") + failure.description());
        return batch::StartupEnded;
    }
    return std::nullopt;
}

void Launch::startEnded(int exitStatus)
{
    // Only a dialog password is wiped, and only on StartupEnded; any other status keeps it for the
    // next start.
    if (!m_asked || exitStatus != batch::StartupEnded)
        return;
    try {
        // Writing an empty DBPWD makes the next handOver() find nothing stored and ask again for a
        // server connection. A failure here is only written to standard error, with no message
        // box.
        SettingsStore().write(QStringLiteral("RV_QOP"), QStringLiteral("DBPWD"), m_appId, QString());
    } catch (const Failure &failure) {
        QTextStream(stderr) << "rzt0301: " << failure.description() << Qt::endl;
    }
}

} // namespace rzt::launcher
