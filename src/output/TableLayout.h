#pragma once

#include "output/DocumentPage.h"
#include "output/TableFormat.h"

#include <QLine>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rzt::output {

class PreviewDocument;

// The tables of a document, laid out onto its pages: columns placed by the
// document's alignment, rows one line high and never split, the header rows
// repeated at the top of each page a table runs onto, the rules of the
// border style, and cell texts too wide for their column drawn smaller (down
// to 70% of the font size) or cut at the cell's edges. It writes at the
// document's cursor with the document's settings; see PreviewDocument.
class TableLayout
{
public:
    explicit TableLayout(PreviewDocument &document);

    // The work of PreviewDocument::AddTableRows, once the document has been
    // found writable.
    void addRows(const QString &format, const QString &header, const QString &body,
                 std::optional<int> headerShade, std::optional<int> bodyShade,
                 bool continueTable);
    // The table ends: the next rows begin a new one.
    void end() { m_table.active = false; }
    // Forgets the table and the rule sets, for a new document.
    void clear();

    // The x positions of vertical rules that Rules steps name.
    const std::vector<std::vector<int>> &ruleSets() const { return m_ruleSets; }
    // The rules of a Rules step as lines.
    std::vector<QLine> rulesOf(const DrawOp &rules) const;

private:
    // The rows repeated at the top of each page a table continues onto.
    struct RepeatedHeader
    {
        std::vector<QStringList> rows;
        std::optional<int> shade;
        int borderStyle = 0;
        std::vector<TableColumn> columns;
    };

    struct Table
    {
        bool active = false;
        QString format;
        std::vector<TableColumn> columns;
        RepeatedHeader header;
        QString headerText; // as given, to spot the same header again
        int ruledBottomPage = -1; // where the last row ended in a rule
        int ruledBottomY = -1;
    };

    int tableLeft(const std::vector<TableColumn> &columns) const;
    int ruleSet(int left, const std::vector<TableColumn> &columns);
    void placeRow(const QStringList &cells, const std::vector<TableColumn> &columns, int left,
                  int font, int rowHeight, std::optional<int> shade, bool ruleTop, bool ruleBottom,
                  bool ruleCells);
    void placeCell(const QString &text, const QRect &cell, Qt::Alignment alignment, int font);
    void placeRepeatedHeader(int font, int rowHeight);

    PreviewDocument &m_document;
    Table m_table;
    std::vector<std::vector<int>> m_ruleSets;
};

} // namespace rzt::output
