/*
 * Keeps the main form's criteria controls and a ReportCriteria record in step. Each edit or toggle
 * writes straight into the record, showCriteria copies the record back into the controls, and each
 * date and year field gets a check. The lambdas hold criteria and session by reference, so both
 * must outlive the context object that ends the connections.
 */
#include "ui/CriteriaBinding.h"

#include "reports/ReportCriteria.h"
#include "reports/Session.h"
#include "ui/CriteriaField.h"
#include "ui/MainForm.h"

#include <QCheckBox>

namespace rzt::ui {

namespace {

// A date field's check: blank or a date of the display form, with its
// separators put in; label names the field in the error log.
CriteriaField::Check dateCheck(const reports::Session &session, const QString &label)
{
    // label is copied into the check, while session is only referenced. checkDateField may rewrite
    // the text in place, e.g. to put separators into a typed date. The field is set only when the
    // text changed, which fires textChanged and stores the new text in the record.
    return [&session, label](CriteriaField &field) {
        QString text = field.text();
        const bool accepted = reports::ReportCriteria::checkDateField(session, text, label);
        if (text != field.text())
            field.setText(text);
        if (!accepted)
            field.deselect();
        return accepted;
    };
}

} // namespace

void bindCriteria(const MainFormControls &form, const reports::Session &session,
                  reports::ReportCriteria &criteria, QObject *context)
{
    QObject::connect(form.txtDateB, &QLineEdit::textChanged, context,
                     [&criteria](const QString &text) { criteria.txtDateB = text; });
    QObject::connect(form.txtDateE, &QLineEdit::textChanged, context,
                     [&criteria](const QString &text) { criteria.txtDateE = text; });
    QObject::connect(form.txtYear, &QLineEdit::textChanged, context,
                     [&criteria](const QString &text) { criteria.txtYear = text; });
    QObject::connect(form.chkAddFree, &QCheckBox::toggled, context,
                     [&criteria](bool on) { criteria.chkAddFree = on; });
    QObject::connect(form.chkInvDetailWithRZT, &QCheckBox::toggled, context,
                     [&criteria](bool on) { criteria.chkInvDetailWithRZT = on; });
    QObject::connect(form.chkCharts, &QCheckBox::toggled, context,
                     [&criteria](bool on) { criteria.chkCharts = on; });
    showCriteria(form, criteria);

    form.txtDateB->setCheck(dateCheck(session, QStringLiteral("txtDateB_Validate")));
    form.txtDateE->setCheck(dateCheck(session, QStringLiteral("txtDateE_Validate")));
    // A rejected year selects its whole text, whereas a rejected date is deselected.
    form.txtYear->setCheck([&session](CriteriaField &field) {
        const bool accepted = reports::ReportCriteria::checkYearField(session, field.text());
        if (!accepted)
            field.selectAll();
        return accepted;
    });
}

void showCriteria(const MainFormControls &form, const reports::ReportCriteria &criteria)
{
    form.txtDateB->setText(criteria.txtDateB);
    form.txtDateE->setText(criteria.txtDateE);
    form.txtYear->setText(criteria.txtYear);
    form.chkAddFree->setChecked(criteria.chkAddFree);
    form.chkInvDetailWithRZT->setChecked(criteria.chkInvDetailWithRZT);
    form.chkCharts->setChecked(criteria.chkCharts);
}

} // namespace rzt::ui
