#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <Qt>

#include <vector>

namespace rzt::output {

// One font of a document: the family actually used for drawing (after the
// report's face names are mapped), its size in points and its weight.
struct DocumentFont
{
    QString family;
    qreal points = 10;
    bool bold = false;

    friend bool operator==(const DocumentFont &, const DocumentFont &) = default;
};

// One drawing step of a laid-out page. Every coordinate is in twips from the
// top-left corner of the paper.
struct DrawOp
{
    enum class Kind : quint8 {
        Text, // text in rect, aligned by flags, in the document's font number font
        Fill, // rect filled with colour
        Rules, // the rules of a table row: see below
        Picture, // the document's picture number index scaled into rect
        Chart, // the document's chart number index in rect, in font number font
    };

    // Flags of a Rules step, whose rect is the row: a rule along its top
    // edge, one along its bottom edge; index names the document's list of
    // the x positions of the row's vertical rules (-1 for none).
    static constexpr int RuleAbove = 0x1;
    static constexpr int RuleBelow = 0x2;

    Kind kind = Kind::Text;
    // Text that does not fit its rect even at the smallest size is cut at
    // the rect's edges.
    bool clip = false;
    quint16 font = 0;
    int flags = 0; // Text: Qt::AlignmentFlag | Qt::TextFlag; Rules: RuleAbove | RuleBelow
    QRect rect;
    QRgb colour = 0;
    int index = -1;
    QString text;
};

// A page as it was laid out: its paper size and its drawing steps in the
// order they are painted (later steps over earlier ones).
struct DocumentPage
{
    QSize size; // twips
    bool landscape = false;
    std::vector<DrawOp> ops;
};

} // namespace rzt::output
