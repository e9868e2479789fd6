#include "output/PageRenderer.h"

#include "output/ChartPainter.h"
#include "output/PreviewDocument.h"
#include "shell/Failure.h"
#include "shell/SafeFile.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <exception>

namespace rzt::output {

namespace {

constexpr double TwipsPerInch = 1440;
constexpr double HalfPoint = 10; // twips

QPageLayout layoutOf(const PreviewDocument &document, int page)
{
    return QPageLayout(QPageSize(QPageSize::A4),
                       document.pageLandscape(page) ? QPageLayout::Landscape
                                                    : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

// A row ruled cell by cell is drawn as one frame per cell, which is what a
// PDF holds most compactly; other rows as their horizontal rules.
void paintRules(QPainter &painter, const PreviewDocument &document, const DrawOp &op)
{
    const auto &sets = document.ruleSets();
    if (op.index >= 0 && op.index < static_cast<int>(sets.size())) {
        const std::vector<int> &edges = sets[static_cast<size_t>(op.index)];
        QVarLengthArray<QRect, 32> cells;
        for (size_t i = 1; i < edges.size(); ++i)
            cells.append(
                QRect(edges[i - 1], op.rect.top(), edges[i] - edges[i - 1], op.rect.height()));
        painter.drawRects(cells.constData(), static_cast<int>(cells.size()));
        return;
    }
    const std::vector<QLine> lines = document.rulesOf(op);
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

// A printer takes size and orientation one by one: it refuses a whole page
// layout whose margins lie below its own smallest ones, and with the full
// page in use the margins do not move the drawing.
void setPrinterPage(QPrinter &printer, const PreviewDocument &document, int page)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(document.pageLandscape(page) ? QPageLayout::Landscape
                                                            : QPageLayout::Portrait);
}

void checkHasPages(const PreviewDocument &document)
{
    if (document.PagesTotal() == 0)
        throw Failure(FailureCode::InvalidCall,
                      QStringLiteral("The document has no pages to write"));
}

// The PDF writer's output, passed on to a file being replaced in blocks as
// it comes: a document of thousands of pages is never held whole in
// memory. A failure to write is kept and thrown again once the writer is
// done (the writer itself does not look at what its writes answer).
class ReplacementOutput : public QIODevice
{
public:
    explicit ReplacementOutput(ReplacementFile &file)
        : m_file(file)
    {
        m_block.reserve(BlockSize);
        open(QIODevice::WriteOnly);
    }

    // Writes what is left and throws the first failure.
    void finish()
    {
        flush();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_failure)
            return -1;
        m_block.append(data, size);
        if (m_block.size() >= BlockSize)
            flush();
        return m_failure ? -1 : size;
    }

private:
    static constexpr qsizetype BlockSize = 256 * 1024;

    void flush()
    {
        if (m_failure || m_block.isEmpty())
            return;
        try {
            m_file.write(m_block);
        } catch (...) {
            m_failure = std::current_exception();
        }
        m_block.clear();
    }

    ReplacementFile &m_file;
    QByteArray m_block;
    std::exception_ptr m_failure;
};

} // namespace

void PageRenderer::paintPage(QPainter &painter, const PreviewDocument &document, int page)
{
    // The page's steps are made here, one page at a time.
    const DocumentPage content = document.page(page);
    const std::vector<QImage> &pictures = document.pictures();

    painter.save();
    // Rules are half a point wide, but never thinner than one dot of the
    // device (a screen at a small zoom).
    const double dotsPerTwip = std::abs(painter.deviceTransform().m11());
    QPen pen(Qt::black);
    pen.setWidthF(std::max(HalfPoint, dotsPerTwip > 0 ? 1.0 / dotsPerTwip : HalfPoint));
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    int currentFont = -1;
    for (const DrawOp &op : content.ops) {
        switch (op.kind) {
        case DrawOp::Kind::Text:
            if (op.font != currentFont) {
                currentFont = op.font;
                painter.setFont(document.drawingFont(currentFont));
            }
            if (op.clip) {
                painter.save();
                painter.setClipRect(op.rect, Qt::IntersectClip);
                painter.drawText(op.rect, op.flags, op.text);
                painter.restore();
            } else {
                painter.drawText(op.rect, op.flags, op.text);
            }
            break;
        case DrawOp::Kind::Fill:
            painter.fillRect(op.rect, QColor(op.colour));
            break;
        case DrawOp::Kind::Rules:
            paintRules(painter, document, op);
            break;
        case DrawOp::Kind::Picture:
            if (op.index >= 0 && op.index < static_cast<int>(pictures.size()))
                painter.drawImage(QRectF(op.rect), pictures[static_cast<size_t>(op.index)]);
            break;
        case DrawOp::Kind::Chart:
            if (op.index >= 0 && op.index < static_cast<int>(document.charts().size())) {
                if (const ChartPainter paintChart = chartPainter()) {
                    painter.save();
                    paintChart(painter, op.rect, document.charts()[static_cast<size_t>(op.index)],
                               document.drawingFont(op.font));
                    painter.restore();
                    currentFont = -1;
                }
            }
            break;
        }
    }
    painter.restore();
}

QImage PageRenderer::renderPage(const PreviewDocument &document, int page, double zoomPercent,
                                double dpi)
{
    const QSize size = document.pageSize(page);
    if (!(zoomPercent > 0) || !(dpi > 0))
        throw Failure(FailureCode::InvalidCall,
                      QStringLiteral("A page cannot be shown at %1% and %2 dots per inch")
                          .arg(zoomPercent)
                          .arg(dpi));
    const double scale = dpi / TwipsPerInch * zoomPercent / 100.0;
    const QSize pixels(std::max(1, static_cast<int>(std::lround(size.width() * scale))),
                       std::max(1, static_cast<int>(std::lround(size.height() * scale))));
    QImage image(pixels, QImage::Format_RGB32);
    if (image.isNull())
        throw Failure(FailureCode::InvalidCall,
                      QStringLiteral("A page of %1 × %2 pixels is too large to show")
                          .arg(pixels.width())
                          .arg(pixels.height()));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    paintPage(painter, document, page);
    return image;
}

void PageRenderer::writePdf(const PreviewDocument &document, QIODevice *device,
                            const QString &title)
{
    checkHasPages(document);
    QPdfWriter writer(device);
    writer.setResolution(static_cast<int>(TwipsPerInch)); // device units are twips
    writer.setCreator(QStringLiteral("RZT0301"));
    writer.setTitle(title);
    writer.setPageLayout(layoutOf(document, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Failure(FailureCode::FileAccess, QStringLiteral("The PDF could not be started"));
    for (int page = 0; page < document.PagesTotal(); ++page) {
        if (page > 0) {
            writer.setPageLayout(layoutOf(document, page));
            writer.newPage();
        }
        paintPage(painter, document, page);
    }
    painter.end();
}

void PageRenderer::savePdf(const PreviewDocument &document, const QString &path,
                           const QString &title, ReplacementSet *into)
{
    ReplacementSet own;
    ReplacementSet &set = into ? *into : own;
    ReplacementFile &file = set.add(path); // refuses a target that is not a regular file
    checkHasPages(document);
    // Written into the temporary file as it is rendered, then checked like
    // every other: a failure leaves a previous file as it was.
    file.create();
    ReplacementOutput pdf(file);
    writePdf(document, &pdf, title);
    pdf.finish();
    file.finish();
    if (!into)
        own.commit();
}

void PageRenderer::printPages(const PreviewDocument &document, QPrinter &printer, int firstPage,
                              int lastPage)
{
    int first = 1;
    int last = document.PagesTotal();
    if (firstPage > 0 || lastPage > 0) {
        first = std::max(first, firstPage);
        last = std::min(last, lastPage > 0 ? lastPage : last);
    }
    if (first > last)
        return;

    printer.setFullPage(true);
    setPrinterPage(printer, document, first - 1);
    QPainter painter;
    if (!painter.begin(&printer))
        throw Failure(
            FailureCode::FileAccess,
            QStringLiteral("The printer \"%1\" cannot be opened").arg(printer.printerName()));
    for (int page = first; page <= last; ++page) {
        if (page > first) {
            setPrinterPage(printer, document, page - 1);
            printer.newPage();
        }
        painter.save();
        const double scale = printer.resolution() / TwipsPerInch;
        painter.scale(scale, scale);
        paintPage(painter, document, page - 1);
        painter.restore();
    }
    painter.end();
}

} // namespace rzt::output
