/*
 * Implements the program's user interface calls with Qt widgets: message boxes, beeps, busy
 * cursors, status messages, the message dialog and run progress. It tracks whether it has pushed
 * the application-wide wait cursor, so a message box can put an arrow over it and the destructor
 * can pop it. Status messages and progress go to the main window once one is set. While none is
 * set, or after it is deleted, status messages go to the console interface and progress is
 * ignored.
 */
#include "ui/WidgetUserInterface.h"

#include "ui/StatusLine.h"
#include "ui/fmRZT0301.h"
#include "ui/frmSure.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace rzt::ui {

WidgetUserInterface::WidgetUserInterface() = default;

WidgetUserInterface::~WidgetUserInterface()
{
    // Otherwise the wait cursor pushed by setBusyPointer(true) would stay on the override stack
    // after this object is gone.
    if (m_busy)
        QApplication::restoreOverrideCursor();
}

void WidgetUserInterface::setMainWindow(fmRZT0301 *window)
{
    m_mainWindow = window;
}

frmSure &WidgetUserInterface::messageDialogWindow()
{
    // Made without a parent; the unique_ptr owns it and deletes it with this object.
    if (!m_sure)
        m_sure = std::make_unique<frmSure>();
    return *m_sure;
}

void WidgetUserInterface::beep()
{
    QApplication::beep();
}

MessageAnswer WidgetUserInterface::messageBox(const QString &text, const QString &title,
                                              MessageIcon icon, MessageButtons buttons)
{
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MessageIcon::None:
        break;
    case MessageIcon::Information:
        boxIcon = QMessageBox::Information;
        break;
    case MessageIcon::Warning:
        boxIcon = QMessageBox::Warning;
        break;
    case MessageIcon::Error:
        boxIcon = QMessageBox::Critical;
        break;
    case MessageIcon::Question:
        boxIcon = QMessageBox::Question;
        break;
    }
    QString shown = text;
    // Windows line breaks become single newlines so the plain-text box shows no stray carriage
    // returns.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QMessageBox::StandardButtons choice
        = buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    QMessageBox box(boxIcon, title, shown, choice, m_mainWindow);
    box.setTextFormat(Qt::PlainText);
    // A busy pointer would hide that the box waits for the user.
    if (m_busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int pressed = box.exec();
    if (m_busy)
        QApplication::restoreOverrideCursor();
    switch (pressed) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        // A box closed without a button, for instance by Escape or the close box, counts as No for
        // a yes/no question and Ok otherwise.
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
}

void WidgetUserInterface::setBusyPointer(bool busy)
{
    // Repeated calls with the same value do nothing, which keeps each set paired with one restore
    // on the override stack.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void WidgetUserInterface::setMainWindowBusy(bool busy)
{
    if (!m_mainWindow)
        return;
    // Unlike setBusyPointer, this sets the cursor on the main window alone, so other windows and
    // the progress panel keep their own.
    if (busy)
        m_mainWindow->setCursor(Qt::WaitCursor);
    else
        m_mainWindow->unsetCursor();
}

void WidgetUserInterface::processEvents()
{
    QCoreApplication::processEvents();
}

void WidgetUserInterface::statusMessage(const QString &text, int beeps)
{
    if (m_mainWindow)
        DispElaMsg(*this, *m_mainWindow->elaMsg, text, beeps);
    else
        m_console.statusMessage(text, beeps);
}

bool WidgetUserInterface::messageDialog(const QString &text, const QString &title, bool onlyOk,
                                        const QString &okCaption, const QString &cancelCaption)
{
    // Passes "N" when only OK is wanted and "Y" otherwise, with no parent; any nonzero result
    // counts as true.
    return messageDialogWindow().SHOWMSG(text, title,
                                         onlyOk ? QStringLiteral("N") : QStringLiteral("Y"),
                                         nullptr, okCaption, cancelCaption, false)
        != 0;
}

void WidgetUserInterface::setMainWindowEnabled(bool enabled)
{
    // A report started from the main window keeps the window in use for
    // its tabs, its progress and 取消; its report buttons and criteria are
    // out of use already (fmRZT0301::runReport).
    if (m_mainWindow && !m_mainWindow->isRunning())
        m_mainWindow->setEnabled(enabled);
}

bool WidgetUserInterface::progress(const RunProgress &progress)
{
    // The windows belong to the thread that made them; a wait on another
    // thread goes on unseen.
    if (!m_mainWindow || QThread::currentThread() != m_mainWindow->thread())
        return true;
    return m_mainWindow->showProgress(progress);
}

} // namespace rzt::ui
