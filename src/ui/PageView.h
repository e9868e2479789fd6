#pragma once

#include <QImage>
#include <QScrollArea>

class QLabel;

namespace rzt::output {
class PreviewDocument;
}

namespace rzt::ui {

// The page area of the preview windows: one page of a document, drawn at a
// zoom on white paper with a shadow, on a grey ground, scrollable when it is
// larger than the view.
class PageView : public QScrollArea
{
    Q_OBJECT

public:
    // A page that cannot be drawn is logged under logLabel and not shown.
    explicit PageView(const QString &logLabel, QWidget *parent = nullptr);
    ~PageView() override;

    // Shows page (from 1) of document at zoomPercent of its natural size, or
    // as wide as the view when fitWidth is set. A document without pages
    // shows the empty ground; a page beyond the document shows its last.
    // The document must outlive the view or the next call.
    void showPage(const output::PreviewDocument &document, int page, double zoomPercent,
                  bool fitWidth, bool shadow);

    // The page shown (from 1), 0 for none.
    int page() const { return m_page; }
    // The zoom the page is drawn at (that of the view's width when fitting).
    double zoomShown() const { return m_zoomShown; }
    // The page as drawn, without the shadow.
    const QImage &pageImage() const { return m_image; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void draw();

    QLabel *m_sheet;
    QString m_logLabel;
    const output::PreviewDocument *m_document = nullptr;
    int m_page = 0;
    double m_zoom = 100;
    double m_zoomShown = 0;
    bool m_fitWidth = false;
    bool m_shadow = true;
    QImage m_image;
};

} // namespace rzt::ui
