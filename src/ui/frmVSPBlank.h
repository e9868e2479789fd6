#pragma once

#include "ui/PreviewWindow.h"

namespace rzt::ui {

// The second preview, for the invoice list: a new window for every run,
// shown modeless so that the main window stays usable and several lists can
// be open side by side. Its pages carry only the title and the page number.
class frmVSPBlank : public PreviewWindow
{
    Q_OBJECT

public:
    explicit frmVSPBlank(QWidget *owner = nullptr);
    ~frmVSPBlank() override;

    // Shows the document and returns at once.
    void showModeless();
};

} // namespace rzt::ui
