/*
 * Paints a sunken status panel whose caption lies over a fill bar growing from the left, and
 * flashes it for messages. DispElaMsg sets the caption and fills the panel, repaints it at once,
 * then beeps. It holds the calling thread for the flash while still letting events run, and
 * finally empties the fill. The caption stays until it is replaced or a left click clears it.
 */
#include "ui/StatusLine.h"

#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"
#include "shell/UserInterface.h"

#include <QMouseEvent>
#include <QPainter>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace rzt::ui {

namespace {
// How long the panel stays filled after a message.
constexpr qint64 kFlashMilliseconds = 200;
// The longest single sleep during the flash, so pending events run at least every 50 ms.
constexpr qint64 kFlashSlice = 50;
} // namespace

StatusLine::StatusLine(QWidget *parent)
    : QFrame(parent)
    , m_fillColor(0, 0, 255)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void StatusLine::setCaption(const QString &caption)
{
    // An unchanged caption skips the tooltip update and the repaint.
    if (caption == m_caption)
        return;
    m_caption = caption;
    setToolTip(caption);
    update();
}

void StatusLine::setFillLevel(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent == m_fillLevel)
        return;
    m_fillLevel = percent;
    update();
}

QSize StatusLine::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.averageCharWidth() * 30, metrics.height() + 2 * frameWidth() + 6};
}

void StatusLine::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inside = contentsRect();
    // Width scales with integer division: a 203-pixel interior at 50 percent gives 101 pixels, and
    // 0 percent gives an empty rectangle, so no fill is drawn.
    const QRect filled(inside.left(), inside.top(), inside.width() * m_fillLevel / 100,
                       inside.height());
    if (!filled.isEmpty())
        painter.fillRect(filled, m_fillColor);
    const QRect textArea = inside.adjusted(4, 0, -4, 0);
    const QString shown = fontMetrics().elidedText(m_caption, Qt::ElideRight, textArea.width());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, shown);
    if (!filled.isEmpty()) {
        // The part of the text over the fill is drawn in the fill's contrast.
        painter.setClipRect(filled);
        painter.setPen(Qt::white);
        painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, shown);
    }
}

void StatusLine::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        setCaption(QString());
    QFrame::mousePressEvent(event);
}

void DispElaMsg(UserInterface &ui, StatusLine &panel, const QString &message, int beeps)
{
    trap(QStringLiteral("DispElaMsg"), ShowErrMsg, [&] {
        panel.setCaption(message);
        panel.setFillLevel(100);
        // repaint() paints immediately rather than queuing, so the filled panel is on screen
        // before the beeps and the wait.
        panel.repaint();
        ui.processEvents();
        for (int i = 0; i < beeps; ++i)
            ui.beep();
        // The flash holds the thread in short slices, between which the
        // windows go on painting.
        for (QDeadlineTimer flash(kFlashMilliseconds); !flash.hasExpired();) {
            // Each sleep is the smaller of the time left and kFlashSlice. The 200 ms flash takes
            // four 50 ms slices, and a late slice never overshoots.
            QThread::msleep(static_cast<unsigned long>(
                std::clamp<qint64>(flash.remainingTime(), 0, kFlashSlice)));
            ui.processEvents();
        }
        // Only the fill is reset; the message text stays as the caption.
        panel.setFillLevel(0);
        panel.repaint();
    });
}

} // namespace rzt::ui
