// The floor of writing the one page of a small report: a bare QPdfWriter
// and QPainter drawing the page stamp (customer, title, print time, page
// number, program id), the heading line and a three-row table of five
// framed cells, in the fonts the report uses (AR PL UKai TW, the face of
// 標楷體, at 16, 12 and 10 points), nothing in between.
//
//     rzt_page_floor FILE

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <cstdio>

namespace {

QFont face(double points)
{
    QFont font(QStringLiteral("AR PL UKai TW"));
    // At 1440 dots per inch a point is 20 dots.
    font.setPixelSize(int(std::lround(points * 20)));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: rzt_page_floor FILE\n", stderr);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    QPdfWriter writer(&file);
    writer.setTitle(QStringLiteral("區間營收彙總表"));
    writer.setResolution(1440);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    QPen pen(Qt::black);
    pen.setWidthF(10);
    painter.setPen(pen);

    // The stamp.
    painter.setFont(face(12));
    painter.drawText(QRect(200, 500, 5000, 300), Qt::AlignLeft,
                     QStringLiteral("示範餐飲股份有限公司"));
    painter.setFont(face(16));
    painter.drawText(QRect(0, 800, 11906, 400), Qt::AlignHCenter, QStringLiteral("區間營收彙總表"));
    painter.setFont(face(10));
    painter.drawText(QRect(7000, 1300, 4700, 300), Qt::AlignRight,
                     QStringLiteral("列印時間: 2026/12/13 05:30:00"));
    painter.drawText(QRect(200, 16000, 4000, 300), Qt::AlignLeft, QStringLiteral("rzt0301(F)"));
    painter.drawText(QRect(7000, 16000, 4700, 300), Qt::AlignRight,
                     QStringLiteral("第 1 頁 / 共 1 頁"));

    // The heading and the table.
    painter.setFont(face(12));
    painter.drawText(QRect(200, 1700, 8000, 300), Qt::AlignLeft,
                     QStringLiteral("統計日期：2024/03/01 - 2024/05/31"));
    painter.setFont(face(10));
    const int widths[] = {1200, 1300, 1300, 1000, 900};
    const QStringList rows[] = {
        {QStringLiteral("店別"), QStringLiteral("結帳金額"), QStringLiteral("營業淨額"),
         QStringLiteral("客數"), QStringLiteral("客單價")},
        {QStringLiteral("S001"), QStringLiteral("2,345,678"), QStringLiteral("2,233,980"),
         QStringLiteral("11,520"), QStringLiteral("194")},
        {QStringLiteral("合計"), QStringLiteral("2,345,678"), QStringLiteral("2,233,980"),
         QStringLiteral("11,520"), QStringLiteral("194")},
    };
    const int rowHeight = int(std::ceil(QFontMetricsF(painter.font()).lineSpacing())) + 70;
    int y = 2200;
    for (int r = 0; r < 3; ++r) {
        int x = 200;
        if (r == 0)
            painter.fillRect(QRect(x, y, 5700, rowHeight), QColor(255, 255, 0));
        for (int c = 0; c < 5; ++c) {
            const QRect cell(x, y, widths[c], rowHeight);
            painter.drawText(cell.adjusted(60, 0, -60, 0),
                             Qt::AlignVCenter | (c == 0 ? Qt::AlignLeft : Qt::AlignRight),
                             rows[r][c]);
            painter.drawRect(cell);
            x += widths[c];
        }
        y += rowHeight;
    }
    return painter.end() ? 0 : 1;
}
