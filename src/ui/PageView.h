#pragma once

#include <QImage>
#include <QRect>
#include <QScrollArea>

#include <vector>

class QLabel;

namespace rzt::output {
class PreviewDocument;
}

namespace rzt::ui {

// The page area of the preview windows: one page of a document, drawn at a
// zoom on white paper with a shadow, on a grey ground, scrollable when it is
// larger than the view. Found texts are marked on the page; a turn of the
// mouse wheel with Ctrl held asks for another zoom.
class PageView : public QScrollArea
{
    Q_OBJECT

public:
    // How the page is sized: at the zoom, as wide as the view, or whole in
    // the view.
    enum class Fit { None, Width, Page };

    // A page that cannot be drawn is logged under logLabel and not shown.
    explicit PageView(const QString &logLabel, QWidget *parent = nullptr);
    ~PageView() override;

    // Shows page (from 1) of document at zoomPercent of its natural size, or
    // fitted to the view. A document without pages shows the empty ground; a
    // page beyond the document shows its last. The document must outlive the
    // view or the next call.
    void showPage(const output::PreviewDocument &document, int page, double zoomPercent, Fit fit,
                  bool shadow);
    // Marks boxes (twips) on the page shown, current more strongly (-1 for
    // none), and scrolls the current one into view; until the next call.
    void setMarks(std::vector<QRect> boxes, int current);

    // The page shown (from 1), 0 for none.
    int page() const { return m_page; }
    // The zoom the page is drawn at (that of the view's width when fitting).
    double zoomShown() const { return m_zoomShown; }
    // The boxes marked on the page (twips), and which of them is current.
    const std::vector<QRect> &marks() const { return m_marks; }
    int currentMark() const { return m_currentMark; }
    // The page as drawn, without the shadow and the marks.
    const QImage &pageImage() const { return m_image; }

Q_SIGNALS:
    // Ctrl and the mouse wheel: steps > 0 to zoom in, < 0 to zoom out.
    void zoomStepRequested(int steps);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void render();
    void draw();

    QLabel *m_sheet;
    QString m_logLabel;
    const output::PreviewDocument *m_document = nullptr;
    int m_page = 0;
    double m_zoom = 100;
    double m_zoomShown = 0;
    Fit m_fit = Fit::None;
    std::vector<QRect> m_marks;
    int m_currentMark = -1;
    bool m_shadow = true;
    QImage m_image;
};

} // namespace rzt::ui
