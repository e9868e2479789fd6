/*
 * Draws one page of a preview document onto a label inside the scroll area, and redraws it
 * whenever the page, zoom, fit, shadow or marks change, or the view's size changes while fitting.
 * showPage and setMarks store their arguments and call render, which runs draw under trap. If
 * drawing fails or there is nothing to draw, render leaves an empty sheet, not the page shown
 * before. zoomShown keeps the zoom actually drawn, which setMarks needs to scroll to a mark; it
 * stays 0 while nothing is shown.
 */
#include "ui/PageView.h"

#include "output/PageRenderer.h"
#include "output/PreviewDocument.h"
#include "shell/ErrorLog.h"
#include "shell/FailureRule.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace rzt::ui {

namespace {

// Pages are laid out in twips and shown at 96 dots per inch, 15 twips a
// pixel, before the zoom.
constexpr double ScreenDpi = 96;
constexpr double TwipsPerInch = 1440;
// The shadow is offset this far right and down, in logical pixels, and fitting leaves room for it.
constexpr int ShadowOffset = 4;
constexpr int FitMargin = 16; // pixels left free on either side when fitting

} // namespace

PageView::PageView(const QString &logLabel, QWidget *parent)
    : QScrollArea(parent)
    , m_sheet(new QLabel)
    , m_logLabel(logLabel)
{
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    // The sheet keeps the size draw gives it, so the scroll bars follow the page rather than the
    // view.
    setWidgetResizable(false);
    m_sheet->setAttribute(Qt::WA_TranslucentBackground);
    setWidget(m_sheet);
}

PageView::~PageView() = default;

void PageView::showPage(const output::PreviewDocument &document, int page, double zoomPercent,
                        Fit fit, bool shadow)
{
    m_document = &document;
    // Pages count from 1, and 0 means nothing to show, which render turns into an empty sheet.
    m_page = document.PagesTotal() == 0 ? 0 : std::clamp(page, 1, document.PagesTotal());
    m_zoom = zoomPercent > 0 ? zoomPercent : 100;
    m_fit = fit;
    m_shadow = shadow;
    // Marks belong to the page shown before, so they are dropped, and setMarks has to follow
    // showPage.
    m_marks.clear();
    m_currentMark = -1;
    render();
}

void PageView::setMarks(std::vector<QRect> boxes, int current)
{
    m_marks = std::move(boxes);
    m_currentMark = current;
    render();
    // Uses the zoom actually drawn, so a fitted page scrolls right too. At 100 the scale is 1/15,
    // and a box centred at (1500, 3000) twips lands 100, 200 pixels into the sheet.
    if (m_currentMark >= 0 && m_currentMark < static_cast<int>(m_marks.size()) && m_zoomShown > 0) {
        const double scale = ScreenDpi / TwipsPerInch * m_zoomShown / 100.0;
        const QRect box = m_marks[static_cast<size_t>(m_currentMark)];
        const QPoint centre = m_sheet->pos() + (QPointF(box.center()) * scale).toPoint();
        ensureVisible(centre.x(), centre.y(), viewport()->width() / 3, viewport()->height() / 3);
    }
}

void PageView::render()
{
    // A failing draw is left to trap to log under m_logLabel, and the view is then emptied.
    const bool drawn = m_document && m_page > 0 && trap(m_logLabel, LogErrMsg, [&] { draw(); });
    if (!drawn) {
        m_image = QImage();
        m_zoomShown = 0;
        m_sheet->clear();
        m_sheet->resize(0, 0);
    }
}

void PageView::draw()
{
    double zoom = m_zoom;
    if (m_fit != Fit::None) {
        const QSizeF natural
            = QSizeF(m_document->pageSize(m_page - 1)) * (ScreenDpi / TwipsPerInch);
        const int width = viewport()->width() - 2 * FitMargin - ShadowOffset;
        const int height = viewport()->height() - 2 * FitMargin - ShadowOffset;
        // For example, a page 12240 twips wide is 816 pixels at 100. In a 900-pixel view the room
        // is 900 - 32 - 4 = 864, so the zoom is 864 × 100 / 816, about 105.9.
        if (natural.width() > 0 && width > 0)
            zoom = width * 100.0 / natural.width();
        // Fit::Page also takes the height into account and keeps the smaller of the two zooms.
        if (m_fit == Fit::Page && natural.height() > 0 && height > 0)
            zoom = std::min(zoom, height * 100.0 / natural.height());
    }

    // Drawn at the screen's pixel density, so text stays sharp on dense
    // screens; the label shows it at its logical size.
    const qreal ratio = devicePixelRatioF();
    // With a pixel ratio of 2 the page is rendered at 192 dots per inch, so the logical size below
    // is half the image's size.
    m_image = output::PageRenderer::renderPage(*m_document, m_page - 1, zoom, ScreenDpi * ratio);
    m_image.setDevicePixelRatio(ratio);

    const QSize logical = (QSizeF(m_image.size()) / ratio).toSize();
    const int extra = m_shadow ? ShadowOffset : 0;
    QPixmap sheet(((QSizeF(logical) + QSizeF(extra, extra)) * ratio).toSize());
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(Qt::transparent);
    {
        QPainter painter(&sheet);
        if (m_shadow)
            painter.fillRect(QRect(QPoint(extra, extra), logical), QColor(64, 64, 64));
        painter.drawImage(QPoint(0, 0), m_image);
        // Found texts: a yellow mark over each, orange over the current one.
        const double scale = ScreenDpi / TwipsPerInch * zoom / 100.0;
        // Multiplying tints the white paper while dark text stays dark, so the marks do not hide
        // the words beneath them.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        for (size_t i = 0; i < m_marks.size(); ++i) {
            const bool current = static_cast<int>(i) == m_currentMark;
            const QRectF box(QPointF(m_marks[i].topLeft()) * scale,
                             QSizeF(m_marks[i].size()) * scale);
            painter.fillRect(box.adjusted(-1, -1, 1, 1),
                             current ? QColor(255, 150, 0) : QColor(255, 240, 80));
        }
    }
    m_sheet->setPixmap(sheet);
    m_sheet->resize(logical + QSize(extra, extra));
    m_zoomShown = zoom;
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Only a fitted page depends on the view's size; a page at a fixed zoom needs no redraw.
    if (m_fit != Fit::None && event->size() != event->oldSize())
        render();
}

void PageView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        const int delta = event->angleDelta().y();
        // One zoom step per wheel event, however far the wheel turned; the event is accepted so
        // the page does not scroll as well.
        if (delta != 0)
            Q_EMIT zoomStepRequested(delta > 0 ? 1 : -1);
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}

} // namespace rzt::ui
