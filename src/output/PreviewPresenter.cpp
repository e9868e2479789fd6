#include "output/PreviewPresenter.h"

namespace rzt::output {

PreviewPresenter::~PreviewPresenter() = default;

ReportPreview &BatchPreviewPresenter::reportPreview()
{
    if (!m_report) {
        m_report = std::make_unique<ReportPreview>(ReportPreview::Kind::Report);
    }
    return *m_report;
}

ReportPreview &BatchPreviewPresenter::newBlankPreview()
{
    m_blank.push_back(std::make_unique<ReportPreview>(ReportPreview::Kind::Blank));
    return *m_blank.back();
}

} // namespace rzt::output
