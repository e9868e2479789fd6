#pragma once

#include "ui/PreviewWindow.h"

namespace rzt::ui {

// The report preview: one window for every report but the invoice list,
// created on first use and kept, shown maximised and modal. Finishing its
// document stamps the page header and footer on every page.
class frmPrint : public PreviewWindow
{
    Q_OBJECT

public:
    explicit frmPrint(QWidget *owner = nullptr);
    ~frmPrint() override;

    // Shows the document maximised and waits until the user closes the
    // window; answers QDialog's result (Rejected once hidden).
    int showModal();
};

} // namespace rzt::ui
