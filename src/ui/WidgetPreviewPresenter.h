#pragma once

#include "output/PreviewPresenter.h"
#include "ui/frmPrint.h"
#include "ui/frmVSPBlank.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <vector>

namespace rzt::ui {

// Shows the previews in their windows: frmPrint is created on first use
// and kept, shown modally; each second preview is a frmVSPBlank of its own,
// shown modeless, cascaded from the list opened before it. The windows
// belong to the given owner (the main window): they go with it, and the
// presenter deletes those still there when it goes. frmPrint stays above
// the owner and usable while it is disabled; the lists are windows beside
// it.
//
// The windows' titles name the report and its period, as the main window
// gives them when a run starts (fmRZT0301::reportStarting); each list adds
// its running number, so that two lists of one report are told apart.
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

    // The report and period of the run that starts now, for the titles of
    // the windows it shows.
    void setRunCaption(const QString &caption) { m_runCaption = caption; }

private:
    frmPrint &report();
    frmVSPBlank *windowOf(const output::ReportPreview &preview) const;

    QPointer<QWidget> m_owner;
    QPointer<frmPrint> m_report;
    std::vector<QPointer<frmVSPBlank>> m_blank;
    QString m_runCaption;
    int m_listsMade = 0;
    QMetaObject::Connection m_runStarts;
};

} // namespace rzt::ui
