#include "ui/frmVSPBlank.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace rzt::ui {

frmVSPBlank::frmVSPBlank(QWidget *owner)
    : PreviewWindow(output::ReportPreview::Kind::Blank, owner)
{
    setObjectName(QStringLiteral("frmVSPBlank"));
    // A window, not a dialog: window managers keep a dialog above the
    // program's other windows even without an owner.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setModal(false);
    // No run comes back to a list once it is closed: it goes with its
    // document instead of staying hidden for the rest of the session.
    setAttribute(Qt::WA_DeleteOnClose);
    // Sized to leave room for a second list beside it, not maximised.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 3 / 4);
}

frmVSPBlank::~frmVSPBlank() = default;

void frmVSPBlank::showModeless()
{
    // A hidden window draws its page as it is shown (showEvent).
    if (isVisible())
        refresh();
    show();
    raise();
    activateWindow();
}

void frmVSPBlank::showEvent(QShowEvent *event)
{
    PreviewWindow::showEvent(event);
    // The preview windows are kept above their owner; a list is not, so
    // that the main window can be brought forward over it.
    if (QWindow *own = windowHandle())
        own->setTransientParent(nullptr);
}

QPoint frmVSPBlank::cascadePosition(const QRect &area, const QSize &size,
                                    const std::optional<QPoint> &last)
{
    if (!last)
        return area.topLeft();
    const QPoint next = *last + QPoint(CascadeStep, CascadeStep);
    return area.contains(QRect(next, size)) ? next : area.topLeft();
}

} // namespace rzt::ui
