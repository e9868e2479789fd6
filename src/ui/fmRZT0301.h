#pragma once

#include "startup/ButtonHost.h"

#include <QDate>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace rzt::reports {
class ReportCriteria;
class Session;
enum class ReportId;
} // namespace rzt::reports

namespace rzt::ui {

class CriteriaField;
class GridTableModel;
class StatusLine;
class fmStoreDisp;
class frmFgDate;

// The main window: the criteria of the reports, the selected stores, the
// report buttons, the status line and the exit button. Its controls are
// bound to a ReportCriteria, which holds what the reports read.
//
// Closing it in any way asks "確定要離開嗎?" first; Yes ends the program.
class fmRZT0301 : public QWidget, public ButtonHost
{
    Q_OBJECT

public:
    // Designed size, in twips.
    static constexpr int WidthTwips = 8775;
    static constexpr int HeightTwips = 6795;

    fmRZT0301(reports::Session &session, reports::ReportCriteria &criteria,
              QWidget *parent = nullptr);
    ~fmRZT0301() override;

    // The window's load step: tooltips of the header and of the connection
    // label, today's date, the version on the status line, then InitForm.
    // Runs once; showing the window runs it when it has not run yet.
    // Failures follow the failure rule under "Form_Load".
    void Form_Load(const QDate &today = QDate::currentDate());
    // Start values of the criteria for a run on day today; always ends with
    // the first tab selected. Failures follow the failure rule under
    // "InitForm".
    void InitForm(const QDate &today = QDate::currentDate());

    // The exit confirmation: clears the status line and asks; answers true
    // when the user chose to end the program, and then emits programEnd.
    bool confirmExit();

    // The rights check hides the buttons the user may not use.
    bool hideButton(const QString &name) override;

    // --- Controls ----------------------------------------------------------

    std::array<QLabel *, 3> lblHead {};
    QTabWidget *tabPage = nullptr;
    CriteriaField *txtDateB = nullptr;
    CriteriaField *txtDateE = nullptr;
    CriteriaField *txtYear = nullptr;
    QPushButton *cmdPrintRptA = nullptr;
    QPushButton *cmdPrintRptB = nullptr;
    QPushButton *cmdPrintRptC = nullptr;
    QPushButton *cmdPrintRptD = nullptr;
    QPushButton *cmdPrintRptE = nullptr;
    QPushButton *cmdPrintRptF = nullptr;
    QPushButton *cmdPrintRptG = nullptr;
    QPushButton *cmdPrintRptH = nullptr;
    QPushButton *cmdPrintRptQCard = nullptr;
    QPushButton *cmdMVP_DOTKList = nullptr;
    QCheckBox *chkAddFree = nullptr;
    QCheckBox *chkInvDetailWithRZT = nullptr;
    QTableView *fgStore = nullptr;
    QPushButton *cmdSelectStore = nullptr;
    StatusLine *elaMsg = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *cmdExit = nullptr;

    // The dialogs, created on first use and kept.
    fmStoreDisp &storeDialog();
    frmFgDate &calendar();

Q_SIGNALS:
    // The user confirmed the exit: the program ends with status 0 at once,
    // whatever other windows are open.
    void programEnd(int exitStatus);

public Q_SLOTS:
    void cmdSelectStore_Click();
    void cmdExit_Click();
    void txtDateB_DblClick();
    void txtDateE_DblClick();

    // One entry point per report.
    void cmdPrintRptA_Click();
    void cmdPrintRptB_Click();
    void cmdPrintRptC_Click();
    void cmdPrintRptD_Click();
    void cmdPrintRptE_Click();
    void cmdPrintRptF_Click();
    void cmdPrintRptG_Click();
    void cmdPrintRptH_Click();
    void cmdPrintRptQCard_Click();
    void cmdMVP_DOTKList_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runReport(reports::ReportId id);
    void buildBands();
    QWidget *buildCriteriaTab();
    QWidget *buildYearTab();
    QWidget *buildSpecialTab();
    QPushButton *reportButton(const QString &name, const QString &caption);
    void bindCriteria();
    void showCriteria();
    void setTabOrders();
    void watchClicks();
    // Shows the next (step 1) or previous (step -1) page that can be shown.
    void turnPage(int step);
    CriteriaField *focusedField() const;

    reports::Session &m_session;
    reports::ReportCriteria &m_criteria;
    GridTableModel *m_storeModel = nullptr;
    QPointer<fmStoreDisp> m_storeDialog;
    QPointer<frmFgDate> m_calendar;
    QSet<QString> m_hiddenByRights;
    bool m_loaded = false;
    bool m_ending = false;
};

// Puts window at the bottom right of its screen, leaving 375 twips below it
// for the task bar.
void PlaceMainWindow(QWidget &window);

} // namespace rzt::ui
