#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The data set of the benchmarks of report H: a demo suite of storeCount
// stores whose SQLite store databases hold 500 invoices each, all in March
// 2024 (113/03/01 to 113/03/31), on three registers, with a few card
// payments, buyer numbers and void marks.
namespace rzt::bench {

constexpr int kInvoicesPerStore = 500;

struct InvoiceSuite
{
    QString suite; // the suite folder (BIN, DAT)
    QString settings; // the settings folder (RZT_SETTINGS_DIR)
    QString settingsFile; // the settings store inside it
    QString runtime; // a private XDG_RUNTIME_DIR
    QByteArray handedOver; // the settings store as rzt-demo left it
    QStringList codes; // the stores' codes
    QStringList files; // their databases
};

// Makes the suite inside folder (which must exist and be empty).
InvoiceSuite makeInvoiceSuite(const QString &folder, int storeCount);

// Writes the hand-over back into the settings store: every start of the
// program consumes it, as from the menu.
void restoreHandOver(const InvoiceSuite &suite);

} // namespace rzt::bench
