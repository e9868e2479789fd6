#include "ui/WidgetPreviewPresenter.h"

#include "ui/frmPrint.h"
#include "ui/frmVSPBlank.h"

namespace rzt::ui {

WidgetPreviewPresenter::WidgetPreviewPresenter(QWidget *owner)
    : m_owner(owner)
{ }

WidgetPreviewPresenter::~WidgetPreviewPresenter()
{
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
    report().showModal();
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
    m_blank.emplace_back(window);
    return window->preview();
}

frmVSPBlank *WidgetPreviewPresenter::windowOf(const output::ReportPreview &preview) const
{
    for (const QPointer<frmVSPBlank> &window : m_blank) {
        if (window && &window->preview() == &preview)
            return window.data();
    }
    return nullptr;
}

void WidgetPreviewPresenter::showBlankPreview(output::ReportPreview &preview)
{
    if (frmVSPBlank *window = windowOf(preview))
        window->showModeless();
}

} // namespace rzt::ui
