#pragma once

#include "output/PreviewPresenter.h"
#include "ui/frmPrint.h"
#include "ui/frmVSPBlank.h"

#include <QPointer>

#include <vector>

namespace rzt::ui {

// Shows the previews in their windows: frmPrint is created on first use
// and kept, shown modally; each second preview is a frmVSPBlank of its own,
// shown modeless. The windows belong to the given owner (the main window):
// they stay above it and usable while it is disabled, and go with it; the
// presenter deletes those still there when it goes.
class WidgetPreviewPresenter : public output::PreviewPresenter
{
public:
    explicit WidgetPreviewPresenter(QWidget *owner = nullptr);
    ~WidgetPreviewPresenter() override;

    output::ReportPreview &reportPreview() override;
    void showReportPreview() override;
    output::ReportPreview &newBlankPreview() override;
    void showBlankPreview(output::ReportPreview &preview) override;

    frmPrint *reportWindow() const { return m_report; }

private:
    frmPrint &report();
    frmVSPBlank *windowOf(const output::ReportPreview &preview) const;

    QPointer<QWidget> m_owner;
    QPointer<frmPrint> m_report;
    std::vector<QPointer<frmVSPBlank>> m_blank;
};

} // namespace rzt::ui
