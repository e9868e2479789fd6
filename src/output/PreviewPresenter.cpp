#include "output/PreviewPresenter.h"

namespace rzt::output {

namespace {
PreviewPresenter *installed = nullptr;
} // namespace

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

PreviewPresenter &previewPresenter()
{
    static BatchPreviewPresenter batch;
    return installed ? *installed : batch;
}

void setPreviewPresenter(PreviewPresenter *presenter)
{
    installed = presenter;
}

} // namespace rzt::output
