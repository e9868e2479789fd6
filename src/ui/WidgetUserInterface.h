#pragma once

#include "shell/UserInterface.h"

#include <QPointer>

#include <memory>

namespace rzt::ui {

class fmRZT0301;
class frmSure;

// The user interface of the desktop program: message boxes with their
// icons, the desktop's beep, the hourglass over the whole application, the
// main window's status line and the program's message dialog. Until the main
// window is there, status messages go to standard error.
class WidgetUserInterface : public UserInterface
{
public:
    WidgetUserInterface();
    ~WidgetUserInterface() override;

    // The window whose status line shows the notices (not owned).
    void setMainWindow(fmRZT0301 *window);

    // The message dialog, created on first use and kept.
    frmSure &messageDialogWindow();

    void beep() override;
    MessageAnswer messageBox(const QString &text, const QString &title, MessageIcon icon,
                             MessageButtons buttons) override;
    void setBusyPointer(bool busy) override;
    void setMainWindowBusy(bool busy) override;
    void processEvents() override;
    void statusMessage(const QString &text, int beeps) override;
    bool messageDialog(const QString &text, const QString &title, bool onlyOk,
                       const QString &okCaption, const QString &cancelCaption) override;
    void setMainWindowEnabled(bool enabled) override;
    bool progress(const RunProgress &progress) override;

private:
    QPointer<fmRZT0301> m_mainWindow;
    std::unique_ptr<frmSure> m_sure;
    ConsoleUserInterface m_console;
    bool m_busy = false;
};

} // namespace rzt::ui
