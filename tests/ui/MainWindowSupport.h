#pragma once

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Encrypt.h"
#include "db/Schema.h"
#include "output/ReportPreview.h"
#include "reports/CriteriaMemory.h"
#include "reports/ReportCriteria.h"
#include "reports/Session.h"
#include "shell/GlobalSettings.h"
#include "shell/UserInterface.h"
#include "ui/WidgetPreviewPresenter.h"
#include "ui/WidgetUserInterface.h"
#include "ui/fmRZT0301.h"
#include "ui/frmVSPBlank.h"

#include "DbTestSupport.h"
#include "SessionSupport.h"

#include <QApplication>
#include <QDate>
#include <QList>
#include <QPushButton>
#include <QStringList>

#include <initializer_list>
#include <memory>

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

// Whether the main window's report buttons can be pressed: not while a
// report runs (its preview shown or its failure box up), when the window
// goes on painting but takes no second run.
inline bool reportButtonsInUse(const ui::fmRZT0301 &window)
{
    for (QPushButton *button : window.reportButtons) {
        if (!button->isEnabled())
            return false;
    }
    return true;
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

// The stores' own databases of a head office in folder: each store's
// database is DAT/STORE_<company number>.db, opened with the password "pw".
inline void addStoreDatabases(const SuiteFolder &folder)
{
    globals().gCnn->execute(
        QStringLiteral("insert into id_apsys (APID, ADOCntStr, DBPWD) values ('AP01', %1, %2)")
            .arg(QuotStr(QStringLiteral("Provider=SQLite;Data Source=")
                         + folder.path(QStringLiteral("DAT/STORE_[DBNAME].db"))),
                 QuotStr(Encrypt(QStringLiteral("pw"), kPasswordKey))));
}

// Makes the database of the store with company number companyNo, with the
// store tables and statements run on it; answers its path.
inline QString makeStoreDatabase(const SuiteFolder &folder, const QString &companyNo,
                                 std::initializer_list<QString> statements)
{
    const QString path = folder.path(QStringLiteral("DAT/STORE_%1.db").arg(companyNo));
    makeSqliteFile(path, db::schemaScript(QStringLiteral("store"), db::Backend::Sqlite));
    db::Connection cnn(QStringLiteral("Provider=SQLite;Data Source=") + path);
    cnn.open();
    for (const QString &sql : statements)
        cnn.execute(sql);
    return path;
}

// The main window as the desktop program shows it, on a suite folder of
// its own: a SQLite head office holding rows, dates in the ROC calendar
// with "/", the real user interface and preview windows, loaded on
// 2006/03/15 and shown. With a memory the window remembers its criteria
// there, as the desktop program does.
class ShownMainWindow
{
public:
    explicit ShownMainWindow(std::initializer_list<const char *> rows = {},
                             reports::CriteriaMemory *memory = nullptr)
        : window(*session, criteria)
        , previews(&window)
    {
        GlobalSettings &g = globals();
        g.gCalendar = QStringLiteral("CC/MM/DD");
        g.gDateSep = QStringLiteral("/");
        g.gAmtFmt = QStringLiteral("#,##0");
        g.program.executableName = QStringLiteral("rzt0301");
        openSqliteHeadOffice(folder.path(QStringLiteral("DAT/HQ.db")));
        for (const char *sql : rows)
            g.gCnn->execute(QString::fromUtf8(sql));

        widgets.setMainWindow(&window);
        setUserInterface(&widgets);
        session->setPreviews(previews);
        window.setCriteriaMemory(memory);
        window.Form_Load(QDate(2006, 3, 15));
        window.show();
    }
    ~ShownMainWindow()
    {
        setUserInterface(nullptr);
        widgets.setMainWindow(nullptr);
        releaseConnections();
    }
    Q_DISABLE_COPY_MOVE(ShownMainWindow)

    // The main window's own pointer is the hourglass, or anything on the
    // screen is.
    bool busyPointer() const
    {
        return QApplication::overrideCursor() != nullptr
            || (window.testAttribute(Qt::WA_SetCursor)
                && window.cursor().shape() == Qt::WaitCursor);
    }
    output::ReportPreview &preview() { return previews.reportPreview(); }

    SuiteFolder folder;
    reports::ReportCriteria criteria;
    ui::WidgetUserInterface widgets;
    std::unique_ptr<reports::Session> session = makeSession(widgets);
    ui::fmRZT0301 window;
    ui::WidgetPreviewPresenter previews;
};

} // namespace rzt::test
