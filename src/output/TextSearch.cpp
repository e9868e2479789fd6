/*
 * Finds a needle in the texts of a document's drawing steps and turns each match into a box on its
 * page. searchText walks every page's steps and skips all but Text steps. For each
 * case-insensitive match it asks hitBox for the box, which comes from the widths in the step's
 * font and its alignment.
 */
#include "output/TextSearch.h"

#include "output/DocumentPage.h"
#include "output/PreviewDocument.h"

#include <QFontMetricsF>

#include <cmath>

namespace rzt::output {

namespace {

// The box of the characters from..from+length of a text step, from the
// widths of the font it is drawn in and its alignment in its rect.
QRect hitBox(const PreviewDocument &document, const DrawOp &op, qsizetype from, qsizetype length)
{
    const QFontMetricsF metrics(document.drawingFont(op.font));
    const qreal whole = metrics.horizontalAdvance(op.text);
    // Starts at the rect's left, as for left alignment. A right-aligned text 400 wide in a rect
    // 1000 wide starts 600 in; a centred one starts 300 in.
    qreal left = op.rect.left();
    if (op.flags & Qt::AlignRight)
        left = op.rect.left() + op.rect.width() - whole;
    else if (op.flags & Qt::AlignHCenter)
        left = op.rect.left() + (op.rect.width() - whole) / 2;
    const qreal start = left + metrics.horizontalAdvance(op.text.left(from));
    const qreal width = metrics.horizontalAdvance(op.text.mid(from, length));
    const qreal height = std::min<qreal>(op.rect.height(), metrics.height());
    const qreal top = op.rect.top() + (op.rect.height() - height) / 2;
    return QRectF(start, top, width, height).toAlignedRect();
}

} // namespace

std::vector<TextHit> searchText(const PreviewDocument &document, const QString &needle)
{
    std::vector<TextHit> hits;
    if (needle.isEmpty())
        return hits;
    for (int page = 0; page < document.PagesTotal(); ++page) {
        for (const DrawOp &op : document.page(page).ops) {
            if (op.kind != DrawOp::Kind::Text)
                continue;
            // Resumes after the match, so matches never overlap: "aa" in "aaaa" is found at 0 and
            // 2, not at 1.
            for (qsizetype at = op.text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
                 at = op.text.indexOf(needle, at + needle.size(), Qt::CaseInsensitive))
                hits.push_back({page, hitBox(document, op, at, needle.size())});
        }
    }
    return hits;
}

} // namespace rzt::output
