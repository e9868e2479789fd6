#include "ui/frmVSPBlank.h"

#include <QGuiApplication>
#include <QScreen>

namespace rzt::ui {

frmVSPBlank::frmVSPBlank(QWidget *owner)
    : PreviewWindow(output::ReportPreview::Kind::Blank, owner)
{
    setObjectName(QStringLiteral("frmVSPBlank"));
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

} // namespace rzt::ui
