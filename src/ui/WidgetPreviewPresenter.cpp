/*
 * Creates and tracks the preview windows of report runs under one owner widget. reportPreview and
 * showReportPreview share a single frmPrint made on first use. newBlankPreview makes a new
 * frmVSPBlank on each call, and showBlankPreview finds it again by the address of its preview, so
 * a preview is shown only by the presenter that made it. QPointer members become null when their
 * window is deleted elsewhere, which the cleanup and the lookups rely on.
 */
#include "ui/WidgetPreviewPresenter.h"

#include "ui/fmRZT0301.h"
#include "ui/frmPrint.h"
#include "ui/frmVSPBlank.h"

#include <QGuiApplication>
#include <QScreen>

namespace rzt::ui {

WidgetPreviewPresenter::WidgetPreviewPresenter(QWidget *owner)
    : m_owner(owner)
{
    // Run captions are followed automatically only when the owner is the main window; for any
    // other owner, setRunCaption must be called.
    if (auto *main = qobject_cast<fmRZT0301 *>(owner)) {
        m_runStarts = QObject::connect(main, &fmRZT0301::reportStarting, main,
                                       [this](const QString &caption) { setRunCaption(caption); });
    }
}

WidgetPreviewPresenter::~WidgetPreviewPresenter()
{
    // The lambda captures this, so it is disconnected before the presenter goes.
    QObject::disconnect(m_runStarts);
    // The windows an owner took with it are gone already.
    delete m_report.data();
    for (const QPointer<frmVSPBlank> &window : m_blank)
        delete window.data();
}

frmPrint &WidgetPreviewPresenter::report()
{
    if (!m_report)
        m_report = new frmPrint(m_owner);
    return *m_report;
}

output::ReportPreview &WidgetPreviewPresenter::reportPreview()
{
    return report().preview();
}

void WidgetPreviewPresenter::showReportPreview()
{
    frmPrint &window = report();
    // With a run caption the title reads "<run caption> - <preview caption>"; without one, only
    // the preview caption.
    window.setWindowTitle(m_runCaption.isEmpty()
                              ? output::ReportPreview::caption()
                              : m_runCaption + QStringLiteral(" - ")
                                  + output::ReportPreview::caption());
    window.showModal();
}

output::ReportPreview &WidgetPreviewPresenter::newBlankPreview()
{
    // A list that is not on screen now was never shown (its run failed):
    // nothing can show it any more. Closed lists have deleted themselves.
    std::erase_if(m_blank, [](const QPointer<frmVSPBlank> &window) {
        if (window && !window->isVisible())
            delete window.data();
        return window.isNull();
    });
    auto *window = new frmVSPBlank(m_owner);
    // The counter is never reset, so numbers keep rising across runs. The third list made is
    // titled "<caption> (3)".
    ++m_listsMade;
    const QString caption
        = m_runCaption.isEmpty() ? output::ReportPreview::caption() : m_runCaption;
    window->setWindowTitle(QStringLiteral("%1 (%2)").arg(caption).arg(m_listsMade));
    m_blank.emplace_back(window);
    return window->preview();
}

frmVSPBlank *WidgetPreviewPresenter::windowOf(const output::ReportPreview &preview) const
{
    for (const QPointer<frmVSPBlank> &window : m_blank) {
        // Matched by address, since each list window owns its own preview.
        if (window && &window->preview() == &preview)
            return window.data();
    }
    return nullptr;
}

void WidgetPreviewPresenter::showBlankPreview(output::ReportPreview &preview)
{
    frmVSPBlank *window = windowOf(preview);
    if (!window)
        return;
    // A window already on screen keeps its place; only a first show is positioned.
    if (!window->isVisible()) {
        // Below and right of the newest list still open.
        std::optional<QPoint> last;
        // Scans newest first and skips the window itself, so the new list cascades from the latest
        // visible one, or from no position when none is visible.
        for (auto other = m_blank.rbegin(); other != m_blank.rend(); ++other) {
            if (*other && other->data() != window && (*other)->isVisible()) {
                last = (*other)->pos();
                break;
            }
        }
        const QScreen *screen = m_owner && m_owner->screen() ? m_owner->screen()
                                                             : QGuiApplication::primaryScreen();
        if (screen) {
            window->move(frmVSPBlank::cascadePosition(screen->availableGeometry(),
                                                      window->frameGeometry().size(), last));
        }
    }
    window->showModeless();
}

} // namespace rzt::ui
