#include "ui/FieldCheckFilter.h"

#include "ui/CriteriaField.h"
#include "ui/MainForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

namespace rzt::ui {

namespace {

// The keys of a tab control that turn its page: +1 the next page, -1 the
// previous one, 0 none.
int pageTurn(const QKeyEvent &key)
{
    if (!(key.modifiers() & Qt::ControlModifier) || (key.modifiers() & Qt::AltModifier))
        return 0;
    const bool shift = key.modifiers() & Qt::ShiftModifier;
    switch (key.key()) {
    case Qt::Key_Tab:
        return shift ? -1 : 1;
    case Qt::Key_Backtab:
        return -1;
    case Qt::Key_PageDown:
        return shift ? 0 : 1;
    case Qt::Key_PageUp:
        return shift ? 0 : -1;
    default:
        return 0;
    }
}

} // namespace

FieldCheckFilter::FieldCheckFilter(QWidget &window, const MainFormControls &form)
    : QObject(&window)
    , m_form(form)
{
    for (QWidget *control : window.findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractButton *>(control) || qobject_cast<QTabBar *>(control)
            || qobject_cast<CriteriaField *>(control))
            control->installEventFilter(this);
    }
    m_form.fgStore->viewport()->installEventFilter(this);
    // The keys that turn the page reach the tab control from the focused
    // control inside it.
    m_form.tabPage->installEventFilter(this);
}

void FieldCheckFilter::turnPage(int step)
{
    QTabWidget *tabPage = m_form.tabPage;
    const int count = tabPage->count();
    for (int i = 1; i < count; ++i) {
        const int index = ((tabPage->currentIndex() + step * i) % count + count) % count;
        if (tabPage->isTabEnabled(index) && tabPage->isTabVisible(index)) {
            tabPage->setCurrentIndex(index);
            break;
        }
    }
    if (!QApplication::focusWidget())
        tabPage->tabBar()->setFocus(Qt::TabFocusReason);
}

CriteriaField *FieldCheckFilter::focusedField() const
{
    for (CriteriaField *field : {m_form.txtDateB, m_form.txtDateE, m_form.txtYear}) {
        if (field->hasFocus())
            return field;
    }
    return nullptr;
}

bool FieldCheckFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form.tabPage && event->type() == QEvent::KeyPress) {
        const int step = pageTurn(*static_cast<QKeyEvent *>(event));
        if (!step)
            return false;
        // The page turns only once the focused field accepts its text.
        CriteriaField *field = focusedField();
        if (!field || field->runCheck())
            turnPage(step);
        return true;
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    auto *control = qobject_cast<QWidget *>(watched);
    CriteriaField *field = focusedField();
    if (!control || !field)
        return false;
    QWidget *target = control == m_form.fgStore->viewport() ? m_form.fgStore : control;
    // The field refused to let the focus go to this control: the click
    // does not reach it.
    if (field->refusedTarget() == target)
        return true;
    // A control that takes no focus on a click (the tabs) still waits for
    // the field's check.
    return !(target->focusPolicy() & Qt::ClickFocus) && !CriteriaField::skipsFieldCheck(target)
        && !field->runCheck();
}

} // namespace rzt::ui
