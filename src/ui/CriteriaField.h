#pragma once

#include <QLineEdit>
#include <QPointer>

#include <functional>

namespace rzt::ui {

// A criteria field of the main window. Enter and the down arrow move the
// focus on as Tab does, the up arrow back as Shift+Tab does; the Enter
// character itself is swallowed. The whole text is selected when the field
// gets the focus. When the user leaves the field for another control of the
// same window, the field's check runs first, unless that control skips
// checks (skipsFieldCheck()); a refused check keeps the focus in the field,
// and the control that was to receive it does not act on that click.
class CriteriaField : public QLineEdit
{
    Q_OBJECT

public:
    // The check: may rewrite the field's text; false refuses it.
    using Check = std::function<bool(CriteriaField &field)>;

    explicit CriteriaField(QWidget *parent = nullptr);

    void setCheck(Check check) { m_check = std::move(check); }
    // Runs the check now; true when the text is accepted (or there is none).
    bool runCheck();

    // Marks control as one that leaves a criteria field without its check.
    static void setSkipsFieldCheck(QWidget *control, bool skips = true);
    static bool skipsFieldCheck(const QWidget *control);

    // The control a refused check kept the focus from, until the next check.
    QWidget *refusedTarget() const { return m_refusedTarget; }

Q_SIGNALS:
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool checkBeforeLeavingFor(QWidget *target);

    Check m_check;
    QPointer<QWidget> m_refusedTarget;
    bool m_keepingFocus = false;
};

} // namespace rzt::ui
