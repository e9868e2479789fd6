#pragma once

#include "output/DocumentPage.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <vector>

namespace rzt::output {

// The fonts of a document, by number: the face, size and weight each was
// asked for, the QFont that draws it (its pixels are twips) and its metrics,
// with caches of the advances of single characters for a quick bound of a
// text's width. A font once in the book keeps its number.
class FontBook
{
public:
    // The number of the font family in points, bold or not; a font not yet
    // in the book is added. Throws Failure when family is one of the
    // report faces and the font system lacks it (the pages would show empty
    // boxes), or when the book is full.
    int fontIndex(const QString &family, double points, bool bold);

    const std::vector<DocumentFont> &fonts() const { return m_fonts; }
    const DocumentFont &font(int index) const { return m_fonts[static_cast<size_t>(index)]; }
    // The font to draw font number index with: its pixel size is in twips.
    const QFont &drawingFont(int index) const;
    // The height of a line of text, in twips, rounded up.
    int lineHeight(int index) const { return m_metrics[static_cast<size_t>(index)].lineHeight; }
    // The width of text, shaped, in twips.
    qreal textWidth(int index, const QString &text) const;
    // True when text surely fits into width without being shaped: the sum
    // of its characters' advances, with room for what shaping changes, is
    // below width. False does not say that it does not fit.
    bool surelyFits(int index, const QString &text, int width);

private:
    struct Metrics
    {
        QFontMetricsF metrics;
        int lineHeight; // twips, rounded up
        // Advances of single characters, for a quick bound of a text's width.
        std::vector<qreal> latinAdvances; // U+0000..U+00FF
        QHash<char16_t, qreal> otherAdvances;
    };

    std::vector<DocumentFont> m_fonts;
    std::vector<QFont> m_drawingFonts;
    std::vector<Metrics> m_metrics;
    int m_lastFont = -1;
};

} // namespace rzt::output
