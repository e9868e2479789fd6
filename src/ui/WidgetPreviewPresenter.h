#pragma once

#include "output/PreviewPresenter.h"
#include "ui/frmPrint.h"
#include "ui/frmVSPBlank.h"

#include <QPointer>

#include <vector>

namespace rzt::ui {

// Shows the previews in their windows: frmPrint is created on first use
// and kept, shown modally; each second preview is a frmVSPBlank of its own,
// shown modeless. The windows are children of the given parent (the main
// window), so they close with it.
class WidgetPreviewPresenter : public output::PreviewPresenter
{
public:
    explicit WidgetPreviewPresenter(QWidget *parent = nullptr);
    ~WidgetPreviewPresenter() override;

    output::ReportPreview &reportPreview() override;
    void showReportPreview() override;
    output::ReportPreview &newBlankPreview() override;
    void showBlankPreview(output::ReportPreview &preview) override;

    frmPrint *reportWindow() const { return m_report; }

private:
    frmPrint &report();
    frmVSPBlank *windowOf(const output::ReportPreview &preview) const;

    QPointer<QWidget> m_parent;
    QPointer<frmPrint> m_report;
    std::vector<QPointer<frmVSPBlank>> m_blank;
};

} // namespace rzt::ui
