#pragma once

#include "ui/PreviewWindow.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace rzt::ui {

// The second preview, for the invoice list: a new window for every run,
// shown modeless so that the main window stays usable and several lists can
// be open side by side. Its pages carry only the title and the page number.
//
// A list is an ordinary window beside the main window, not a dialog kept
// above it: it has its own place in the task bar, can be minimised and
// maximised, and goes behind the main window when that is brought forward.
class frmVSPBlank : public PreviewWindow
{
    Q_OBJECT

public:
    // How far each list opens below and right of the one opened before it.
    static constexpr int CascadeStep = 32;

    explicit frmVSPBlank(QWidget *owner = nullptr);
    ~frmVSPBlank() override;

    // Shows the document and returns at once.
    void showModeless();

    // Where a list of frame size opens in area: CascadeStep below and right
    // of last (the place of the list opened before it, if one is open), or
    // at the area's top left corner when there is none or the list would
    // not fit there.
    static QPoint cascadePosition(const QRect &area, const QSize &size,
                                  const std::optional<QPoint> &last);

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace rzt::ui
