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

#include <algorithm>

namespace rzt::ui {

namespace {

// Pages are laid out in twips and shown at 96 dots per inch, 15 twips a
// pixel, before the zoom.
constexpr double ScreenDpi = 96;
constexpr double TwipsPerInch = 1440;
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
    setWidgetResizable(false);
    m_sheet->setAttribute(Qt::WA_TranslucentBackground);
    setWidget(m_sheet);
}

PageView::~PageView() = default;

void PageView::showPage(const output::PreviewDocument &document, int page, double zoomPercent,
                        bool fitWidth, bool shadow)
{
    m_document = &document;
    m_page = document.PagesTotal() == 0 ? 0 : std::clamp(page, 1, document.PagesTotal());
    m_zoom = zoomPercent > 0 ? zoomPercent : 100;
    m_fitWidth = fitWidth;
    m_shadow = shadow;
    render();
}

void PageView::render()
{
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
    if (m_fitWidth) {
        const double naturalWidth
            = m_document->page(m_page - 1).size.width() * ScreenDpi / TwipsPerInch;
        const int available = viewport()->width() - 2 * FitMargin - ShadowOffset;
        if (naturalWidth > 0 && available > 0)
            zoom = available * 100.0 / naturalWidth;
    }

    // Drawn at the screen's pixel density, so text stays sharp on dense
    // screens; the label shows it at its logical size.
    const qreal ratio = devicePixelRatioF();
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
    }
    m_sheet->setPixmap(sheet);
    m_sheet->resize(logical + QSize(extra, extra));
    m_zoomShown = zoom;
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_fitWidth && event->size().width() != event->oldSize().width())
        render();
}

} // namespace rzt::ui
