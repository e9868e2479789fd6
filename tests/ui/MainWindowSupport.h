#pragma once

#include "reports/ReportCriteria.h"
#include "ui/frmVSPBlank.h"

#include <QApplication>
#include <QList>
#include <QStringList>

namespace rzt::test {

// Makes codes the selected stores (rows 1 to last of fgStore), as the store
// dialog leaves them.
inline void selectStores(reports::ReportCriteria &criteria, const QStringList &codes)
{
    criteria.clearStores();
    for (const QString &code : codes) {
        criteria.fgStore.appendRow(QString());
        criteria.fgStore.setText(criteria.fgStore.rowCount() - 1, 0, code);
    }
}

// The invoice lists on the screen: windows of their own, not children of
// the main window.
inline QList<ui::frmVSPBlank *> shownInvoiceLists()
{
    QList<ui::frmVSPBlank *> shown;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *list = qobject_cast<ui::frmVSPBlank *>(widget);
        if (list && list->isVisible())
            shown << list;
    }
    return shown;
}

} // namespace rzt::test
