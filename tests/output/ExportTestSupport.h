#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

namespace rzt::test {

// One worksheet of an .xlsx file as a reader of the file sees it.
struct SheetContent
{
    QStringList sheetNames; // of the workbook, in order
    std::map<int, QStringList> rows; // row number from 1 -> texts (or numbers) by column
    std::map<int, QString> rowHeights; // row number -> "ht" of rows that set one
    std::map<QString, QString> cellStyles; // "B3" -> "s" of cells that set one
    QString dimension; // the ref of <dimension>
    QString xml; // the sheet part as it stands
    // Every cell holds a text (an inline or a shared string) and no formula.
    bool onlyTextCells = true;
};

// Reads the sheet named sheetName; fails the current test on any problem.
SheetContent readSheet(const QString &path, const QString &sheetName);

// A small template workbook: a sheet "Cover", then a sheet "REPORT" with a
// bold merged title in A1:C1, column titles in row 2, column B styled, and
// row 5 empty but 30 points high. The second sheet may get another name.
void writeReportTemplate(const QString &path, const char *reportSheet = "REPORT");

// One part of a zip archive (empty, with a test failure, when it is missing).
QByteArray readZipEntry(const QString &path, const QString &entry);
// Every part of a zip archive by name (empty, with a test failure, when it
// cannot be read).
std::map<QString, QByteArray> readZipEntries(const QString &path);

// Replaces (or adds) one part of a zip archive.
void replaceZipEntry(const QString &path, const QString &entry, const QByteArray &bytes);

} // namespace rzt::test
