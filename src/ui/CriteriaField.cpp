/*
 * Gives the criteria field its keys, its select-all on entry and its check on leaving. The check
 * lives in m_check and runs from runCheck(); checkBeforeLeavingFor decides whether a given target
 * may take the focus and records a refused one, which FieldCheckFilter reads through
 * refusedTarget() to swallow that control's click. focusOutEvent pulls the focus back on refusal,
 * with m_keepingFocus set so that the return neither selects the text nor checks again.
 */
#include "ui/CriteriaField.h"

#include "shell/FailureRule.h"

#include <QApplication>
#include <QKeyEvent>

namespace rzt::ui {

namespace {
// A dynamic property name stored on the controls themselves, so any widget can be marked without
// subclassing.
const char *const kSkipsFieldCheck = "rztSkipsFieldCheck";
} // namespace

CriteriaField::CriteriaField(QWidget *parent)
    : QLineEdit(parent)
{ }

void CriteriaField::setSkipsFieldCheck(QWidget *control, bool skips)
{
    control->setProperty(kSkipsFieldCheck, skips);
}

bool CriteriaField::skipsFieldCheck(const QWidget *control)
{
    // A null control, or one never marked, counts as not skipping.
    return control && control->property(kSkipsFieldCheck).toBool();
}

bool CriteriaField::runCheck()
{
    // With no check set, every text is accepted.
    return !m_check || m_check(*this);
}

void CriteriaField::keyPressEvent(QKeyEvent *event)
{
    // Keypad keys carry KeypadModifier, so the arrows on the keypad still count as plain.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Moves on, and no character reaches the text.
        skip([&] { focusNextPrevChild(true); });
        event->accept();
        return;
    case Qt::Key_Down:
        if (plain) {
            skip([&] { focusNextPrevChild(true); });
            event->accept();
            return;
        }
        break;
    case Qt::Key_Up:
        if (plain) {
            skip([&] { focusNextPrevChild(false); });
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

void CriteriaField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (!m_keepingFocus)
        skip([&] { selectAll(); });
}

bool CriteriaField::checkBeforeLeavingFor(QWidget *target)
{
    m_refusedTarget = nullptr;
    // Leaving to nothing, to itself, to another window or to a marked control passes without the
    // check.
    if (!target || target == this || target->window() != window() || skipsFieldCheck(target))
        return true;
    if (runCheck())
        return true;
    m_refusedTarget = target;
    return false;
}

void CriteriaField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    switch (event->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        // The user went to another window; the field is not left.
        return;
    default:
        break;
    }
    if (m_keepingFocus || !isVisible())
        return;
    if (checkBeforeLeavingFor(QApplication::focusWidget()))
        return;
    // Refused: the focus comes back, the text as the check left it.
    m_keepingFocus = true;
    setFocus(Qt::OtherFocusReason);
    m_keepingFocus = false;
}

void CriteriaField::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    Q_EMIT doubleClicked();
}

} // namespace rzt::ui
