/*
 * Draws the built-in report logo into a transparent image that carries its own resolution, so page
 * layout can size it by its dots per metre. One function paints a blue rounded tile, then three
 * white bars standing on a white base strip, then an amber trend line drawn through points just
 * above the bar tops.
 */
#include "output/DefaultLogo.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace rzt::output {

QImage defaultLogo()
{
    // 240 × 150 dots at 360 dots per inch: 960 × 600 twips, sharp on paper.
    constexpr int Width = 240;
    constexpr int Height = 150;
    constexpr double DotsPerInch = 360;
    QImage logo(Width, Height, QImage::Format_ARGB32_Premultiplied);
    // QImage keeps resolution only per metre: 360 / 0.0254 = 14173.2…, rounded to 14173 dots per
    // metre on both axes.
    const int dotsPerMeter = static_cast<int>(std::lround(DotsPerInch / 0.0254));
    logo.setDotsPerMeterX(dotsPerMeter);
    logo.setDotsPerMeterY(dotsPerMeter);
    // A new QImage's pixels are uninitialised, so without this fill the corners outside the
    // rounded tile would hold garbage instead of staying see-through.
    logo.fill(Qt::transparent);

    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x5f, 0x8b));
    painter.drawRoundedRect(QRectF(4, 4, Width - 8, Height - 8), 22, 22);

    // Three rising bars and a trend line over them.
    painter.setBrush(Qt::white);
    // The base sits at y 120, 30 dots above the bottom, which leaves room for the 5-dot base strip
    // and the tile margin. The bar tops come out at y 84, 58 and 32.
    const double base = Height - 30;
    const double barWidth = 34;
    const double heights[] = {36, 62, 88};
    const double lefts[] = {50, 103, 156};
    for (int i = 0; i < 3; ++i)
        painter.drawRect(QRectF(lefts[i], base - heights[i], barWidth, heights[i]));
    painter.fillRect(QRectF(36, base, Width - 72, 5), Qt::white);

    QPen trend(QColor(0xf2, 0xb1, 0x34), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(trend);
    painter.setBrush(Qt::NoBrush);
    // The points are the bar centres (x 67, 120, 173), 14 dots above each top (y 70, 44, 18). With
    // the 8-dot round cap, the highest stroke reaches y 14, still inside the tile edge at y 4.
    QPainterPath path(QPointF(lefts[0] + barWidth / 2, base - heights[0] - 14));
    path.lineTo(lefts[1] + barWidth / 2, base - heights[1] - 14);
    path.lineTo(lefts[2] + barWidth / 2, base - heights[2] - 14);
    painter.drawPath(path);
    painter.end();
    return logo;
}

} // namespace rzt::output
