#include "ui/frmPrint.h"

namespace rzt::ui {

frmPrint::frmPrint(QWidget *owner)
    : PreviewWindow(output::ReportPreview::Kind::Report, owner)
{
    setObjectName(QStringLiteral("frmPrint"));
    // A fixed border: a title and a close box, no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
}

frmPrint::~frmPrint() = default;

int frmPrint::showModal()
{
    // The run before left its search and its print notice here.
    startOver();
    // Showing the window draws its page (showEvent).
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec();
}

} // namespace rzt::ui
