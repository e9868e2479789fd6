#pragma once

#include <QString>

#include <memory>

namespace rzt::db {
class Connection;
}

namespace rzt {

// Opens gStoreCnn on the database of store storeId, closing the previous
// store connection first. The store's database is named after its company
// number: companyNumber when given, else column CompNo of table Store. The
// connection string is the first row of id_apsys (apid 'QM' or 'AP...'),
// its scrambled password added and "[DBNAME]" replaced by the company
// number; in test mode (settings file key "TestMode") it is the menu
// database's string gIDMenuCntStr with "=RZT" replaced by "=" + company
// number.
//
// True when the store database is open; errorText is then "". Otherwise
// errorText says why, for the user: "該分店未建檔" (no such store),
// "未定義分店系統別" (no row in id_apsys), "連接<store>資料庫失敗" (the
// connection did not open). A run-time failure is logged under
// "fdRZT_ConnetStoreDB" and gives errorText "連接<store>資料庫失敗" too; a
// lost head-office session (RunEndingFailure) is passed on to the run.
// A company number that is not plain (isPlainCompanyNumber) makes the store
// unreachable: "連接<store>資料庫失敗", and nothing is opened.
bool ConnetStoreDB(const QString &storeId, QString &errorText, const QString &companyNumber = {});

// ConnetStoreDB in its two halves, for runs that open store databases on
// worker threads: findStoreDB reads the head office (on its thread, with
// the same statements, gSQL and log lines), openStoreDB opens what it
// found, on any thread.
struct StoreDatabase
{
    bool found = false; // when not, errorText says why
    QString errorText;
    QString storeId;
    QString connectionString; // with its password: never shown
    int openTimeout = 0; // seconds a store server may take to answer
};
StoreDatabase findStoreDB(const QString &storeId, const QString &companyNumber = {});
// Opens store into connection as ConnetStoreDB does (ConnectADO, read-only,
// its retries and logs); errorText "" or "連接<store>資料庫失敗".
bool openStoreDB(const StoreDatabase &store, std::shared_ptr<db::Connection> &connection,
                 QString &errorText);

inline constexpr qsizetype kMaxCompanyNumberLength = 64;

// Whether a company number may stand in a connection string and in a file
// name as it is: ASCII letters, digits, "-" and "_", with single dots
// between them (no leading, trailing or double dot), at most
// kMaxCompanyNumberLength characters. Separators, quotes, braces, "=",
// slashes, blanks and control characters are refused.
bool isPlainCompanyNumber(const QString &companyNumber);

} // namespace rzt
