#pragma once

#include "demo/DemoData.h"

#include <QString>

namespace rzt::tools {

// What rzt-demo is asked to make.
struct DemoOptions
{
    QString folder; // the suite folder: BIN, DAT, LOG
    DemoSize size;
    // "Microsoft.Jet.OLEDB.4.0" (SQLite files read with the desktop
    // database's SQL) or "SQLite".
    QString provider = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
    // A "Provider=PostgreSQL;..." string: the head-office data goes there
    // instead of DAT/HQ.db. Its password, if any, is taken out of it.
    QString postgres;
    QString postgresPassword;
    QString settingsFile; // the settings store to write
    bool replace = false; // replace what an earlier run made
};

// Creates a complete demo suite folder: the program folder BIN with the
// message catalogue, DAT with the settings file, the menu database, the
// head-office database (or the data in PostgreSQL) and every store's own
// database, and LOG; then writes the hand-off values into the settings
// store as the suite's menu program does. Databases are built under a
// temporary name and renamed when complete, so a failed run never leaves a
// half-made database in place of a good one. Throws Failure.
class DemoSuite
{
public:
    explicit DemoSuite(DemoOptions options);

    void create();

    // What the settings store points at, for the summary.
    const QString &headOfficeConnection() const { return m_headOfficeConnection; }
    const QString &menuConnection() const { return m_menuConnection; }

    static const QString appId; // "QM3"
    static const QString userId; // "DEMO", allowed to run RZT0301
    static const QString groupId; // "ADMIN"

private:
    QString datPath(const QString &name) const;
    void checkTargets() const;
    void writeSettingsFile() const;
    void writeCatalogue() const;
    void writeMenu() const;
    void writeHeadOfficeAndStores();

    DemoOptions m_options;
    QString m_headOfficeConnection;
    QString m_menuConnection;
};

} // namespace rzt::tools
