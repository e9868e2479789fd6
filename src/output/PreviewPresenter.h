#pragma once

#include "output/ReportPreview.h"

#include <memory>
#include <vector>

namespace rzt::output {

// How a report shows its document: the report preview (one, created on
// first use and shown modally) and the second preview (a new one for each
// run, shown modeless). The windows implement it; the batch mode and the
// tests use BatchPreviewPresenter, which keeps the documents without
// showing anything. The session of the program (reports::Session) holds
// the one in use.
class PreviewPresenter
{
public:
    virtual ~PreviewPresenter();

    // The report preview; the same object on every call.
    virtual ReportPreview &reportPreview() = 0;
    // Shows the report preview modally; returns once the user closed it.
    virtual void showReportPreview() = 0;
    // A new second preview for one run.
    virtual ReportPreview &newBlankPreview() = 0;
    // Shows a second preview made by newBlankPreview, modeless.
    virtual void showBlankPreview(ReportPreview &preview) = 0;
};

// Keeps the previews as plain objects; showing does nothing.
class BatchPreviewPresenter : public PreviewPresenter
{
public:
    ReportPreview &reportPreview() override;
    void showReportPreview() override { }
    ReportPreview &newBlankPreview() override;
    void showBlankPreview(ReportPreview &) override { }

    // The second previews made so far, oldest first.
    const std::vector<std::unique_ptr<ReportPreview>> &blankPreviews() const { return m_blank; }

    // Whether the documents of the previews lay out pages (the default).
    // Whoever asks only for the export grid (CSV, workbook) switches it off:
    // the reports write as ever, the export grid and its charts are the
    // same, and no page is made. Applies to the report preview and to the
    // second previews made from now on.
    void setLaysOutPages(bool laysOut);
    bool laysOutPages() const { return m_laysOutPages; }

private:
    bool m_laysOutPages = true;
    std::unique_ptr<ReportPreview> m_report;
    std::vector<std::unique_ptr<ReportPreview>> m_blank;
};

} // namespace rzt::output
