#include "ui/frmVSPBlank.h"

#include <QGuiApplication>
#include <QScreen>

namespace rzt::ui {

frmVSPBlank::frmVSPBlank(QWidget *owner)
    : PreviewWindow(output::ReportPreview::Kind::Blank, owner)
{
    setObjectName(QStringLiteral("frmVSPBlank"));
    setModal(false);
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
