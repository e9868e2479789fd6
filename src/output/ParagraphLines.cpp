#include "output/ParagraphLines.h"

#include <QTextLayout>

namespace rzt::output {

namespace {

constexpr QChar kBreakAfterComma(0x200B); // zero-width space

} // namespace

QStringList paragraphLines(const QString &text, const QFont &font, int width)
{
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (QStringView part : QStringView(text).split(QLatin1Char('\n'))) {
        if (part.endsWith(QLatin1Char('\r')))
            part.chop(1);
        if (part.trimmed().isEmpty()) {
            lines.append(QString());
            continue;
        }
        // A list written with commas ("S01,S02,...") may break after each
        // comma, which the line-breaking rules do not allow before a letter
        // or a digit: a zero-width space there marks the place, and is taken
        // out of the lines again.
        QString paragraph = part.toString();
        paragraph.replace(QLatin1Char(','), QString(QLatin1Char(',')) + kBreakAfterComma);
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString shown
                = paragraph.mid(line.textStart(), line.textLength()).remove(kBreakAfterComma);
            while (!shown.isEmpty() && shown.back().isSpace())
                shown.chop(1);
            lines.append(shown);
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace rzt::output
