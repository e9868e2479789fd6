#include "output/FontBook.h"

#include "output/FontFaces.h"
#include "shell/Failure.h"

#include <algorithm>
#include <cmath>

namespace rzt::output {

int FontBook::fontIndex(const QString &family, double points, bool bold)
{
    const DocumentFont wanted {family, points, bold};
    if (m_lastFont >= 0 && m_fonts[static_cast<size_t>(m_lastFont)] == wanted)
        return m_lastFont;
    auto known = std::find(m_fonts.begin(), m_fonts.end(), wanted);
    if (known != m_fonts.end()) {
        m_lastFont = static_cast<int>(known - m_fonts.begin());
        return m_lastFont;
    }
    if (m_fonts.size() >= 0xFFFF)
        throw Failure(FailureCode::InvalidCall, QStringLiteral("Too many fonts in one document"));
    // Laid out with a substitute, the pages would show empty boxes.
    requireFontFamily(family);

    QFont font(family);
    // Pixels of this font are twips: 20 twips to the point.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 20))));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    QFontMetricsF metrics(font);
    const int lineHeight = static_cast<int>(std::ceil(metrics.lineSpacing()));
    std::vector<qreal> latin(0x100);
    for (char16_t code = 0; code < 0x100; ++code)
        latin[code]
            = QChar(code).isPrint() ? metrics.horizontalAdvance(QChar(code)) : metrics.maxWidth();

    m_fonts.push_back(wanted);
    m_drawingFonts.push_back(font);
    m_metrics.push_back({metrics, lineHeight, std::move(latin), {}});
    m_lastFont = static_cast<int>(m_fonts.size() - 1);
    return m_lastFont;
}

const QFont &FontBook::drawingFont(int index) const
{
    return m_drawingFonts.at(static_cast<size_t>(index));
}

qreal FontBook::textWidth(int index, const QString &text) const
{
    return m_metrics[static_cast<size_t>(index)].metrics.horizontalAdvance(text);
}

// Shaping a text to measure it is slow; the sum of its characters' own
// advances, with a little room for what shaping changes, settles most cells
// of a table at once. Texts it cannot vouch for are measured.
bool FontBook::surelyFits(int index, const QString &text, int width)
{
    constexpr qreal Room = 0.9;
    Metrics &metrics = m_metrics[static_cast<size_t>(index)];
    qreal sum = 0;
    for (QChar ch : text) {
        const char16_t code = ch.unicode();
        if (code < 0x100) {
            sum += metrics.latinAdvances[code];
        } else if (ch.isSurrogate() || QChar::isMark(code)) {
            return false;
        } else {
            auto known = metrics.otherAdvances.constFind(code);
            if (known == metrics.otherAdvances.cend())
                known = metrics.otherAdvances.insert(code, metrics.metrics.horizontalAdvance(ch));
            sum += *known;
        }
        if (sum > width * Room)
            return false;
    }
    return true;
}

} // namespace rzt::output
