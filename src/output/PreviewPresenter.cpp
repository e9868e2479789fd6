/*
 * Keeps the batch previews as plain objects: the report preview is made on first request and then
 * reused, each blank preview is appended and kept, and each takes the presenter's layout switch
 * when it is made.
 */
#include "output/PreviewPresenter.h"

namespace rzt::output {

PreviewPresenter::~PreviewPresenter() = default;

ReportPreview &BatchPreviewPresenter::reportPreview()
{
    if (!m_report) {
        m_report = std::make_unique<ReportPreview>(ReportPreview::Kind::Report);
        m_report->document().setLaysOutPages(m_laysOutPages);
    }
    return *m_report;
}

ReportPreview &BatchPreviewPresenter::newBlankPreview()
{
    m_blank.push_back(std::make_unique<ReportPreview>(ReportPreview::Kind::Blank));
    m_blank.back()->document().setLaysOutPages(m_laysOutPages);
    return *m_blank.back();
}

void BatchPreviewPresenter::setLaysOutPages(bool laysOut)
{
    m_laysOutPages = laysOut;
    // Blank previews made earlier keep the setting they were made with.
    if (m_report)
        m_report->document().setLaysOutPages(laysOut);
}

} // namespace rzt::output
