#pragma once

#include "output/DocumentPage.h"
#include "output/RowTexts.h"
#include "output/TableFormat.h"

#include <QColor>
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
//
// A page keeps its table rows as small records (Row) instead of drawing
// steps: every decision is made when the row is added (where it goes, the
// page it goes on, its rules, the size each cell text is drawn in), and the
// row's steps are made again from the record when the page is drawn. The
// rows' cell texts lie in a compact text store (RowTexts), and the rows of
// a table share the description of their columns, font and shade (a
// shape), so that a row of a long report takes a few dozen bytes besides
// its characters.
class TableLayout
{
public:
    // A table row as a page keeps it.
    struct Row
    {
        qint32 top = 0;
        quint32 shape = 0; // what the row shares with others
        quint32 stepsBefore = 0; // how many of the page's other steps are drawn before it
        quint32 textBlock = 0; // where its texts lie in the text store
        quint16 textOffset = 0;
        quint8 rules = 0; // DrawOp::RuleAbove | DrawOp::RuleBelow
    };
    // A cell drawn in another font than its row's: smaller, and cut at the
    // cell's edges when even that does not fit.
    struct CellFont
    {
        quint32 row = 0; // among the page's rows
        quint16 column = 0;
        quint16 font = 0;
        bool clip = false;
    };
    // The table rows of one page, in the order they were added.
    struct PageRows
    {
        std::vector<Row> rows;
        std::vector<CellFont> cellFonts; // by row, then column
    };

    explicit TableLayout(PreviewDocument &document);

    // The work of PreviewDocument::AddTableRows, once the document has been
    // found writable.
    void addRows(const QString &format, const QString &header, const QString &body,
                 std::optional<int> headerShade, std::optional<int> bodyShade, bool continueTable);
    // The table ends: the next rows begin a new one.
    void end() { m_table.active = false; }
    // Forgets the table and the rule sets, for a new document.
    void clear();

    // The x positions of vertical rules that Rules steps name.
    const std::vector<std::vector<int>> &ruleSets() const { return m_ruleSets; }
    // The rules of a Rules step as lines.
    std::vector<QLine> rulesOf(const DrawOp &rules) const;

    // Appends the drawing steps of a page: others (the page's paragraphs,
    // texts, pictures and charts) with its table rows between them, in the
    // order they were written.
    void appendSteps(const PageRows &rows, const std::vector<DrawOp> &others,
                     std::vector<DrawOp> &steps) const;
    // The memory the table rows of the document take besides the pages'
    // lists of rows: the shapes and the text store.
    qsizetype sharedBytes() const;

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

    // What rows of a table have in common.
    struct Shape
    {
        std::vector<TableColumn> columns;
        int left = 0;
        int width = 0;
        int height = 0;
        int padding = 0; // of each cell, half on either side
        int font = 0;
        int ruleSet = -1;
        std::optional<QRgb> shade;
    };

    int tableLeft(const std::vector<TableColumn> &columns) const;
    quint32 shapeOf(Shape shape);
    void appendRowSteps(const Row &row, const CellFont *&cellFont, const CellFont *cellFontsEnd,
                        quint32 rowIndex, std::vector<DrawOp> &steps) const;
    int ruleSet(int left, const std::vector<TableColumn> &columns);
    void placeRow(const QStringList &cells, const std::vector<TableColumn> &columns, int left,
                  int font, int rowHeight, std::optional<int> shade, bool ruleTop, bool ruleBottom,
                  bool ruleCells);
    void placeRepeatedHeader(int font, int rowHeight);

    PreviewDocument &m_document;
    Table m_table;
    std::vector<std::vector<int>> m_ruleSets;
    std::vector<Shape> m_shapes;
    RowTexts m_texts;
};

} // namespace rzt::output
