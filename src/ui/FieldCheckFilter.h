#pragma once

#include <QObject>

namespace rzt::ui {

class CriteriaField;
struct MainFormControls;

// What the main window lets through while a criteria field has the focus:
// a click on another control waits for the field's check, and a control the
// refused check kept the focus from gets no click at all; the keys that turn
// the page of tabPage (Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown, Ctrl+PageUp)
// turn it only once the field accepts its text. Buttons that skip the field
// check (CriteriaField::setSkipsFieldCheck) are not held up.
class FieldCheckFilter : public QObject
{
    Q_OBJECT

public:
    // Watches the buttons, tab bars and criteria fields of window, the store
    // list and the tab control of form.
    FieldCheckFilter(QWidget &window, const MainFormControls &form);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Shows the next (step 1) or previous (step -1) page that can be shown.
    void turnPage(int step);
    CriteriaField *focusedField() const;

    const MainFormControls &m_form;
};

} // namespace rzt::ui
