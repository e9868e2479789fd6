#pragma once

#include <QFont>
#include <QString>

#include <array>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace rzt::reports {
struct ReportButton;
enum class ReportId;
} // namespace rzt::reports

namespace rzt::ui {

class CriteriaField;
class RunProgressPanel;
class StatusLine;

// The controls of the main window, by the names a reader of the form looks
// for. The report buttons are kept by report; each has its button's name as
// its object name ("cmdPrintRptF", "cmdMVP_DOTKList"...).
struct MainFormControls
{
    std::array<QLabel *, 3> lblHead {};
    QTabWidget *tabPage = nullptr;
    CriteriaField *txtDateB = nullptr;
    CriteriaField *txtDateE = nullptr;
    CriteriaField *txtYear = nullptr;
    QCheckBox *chkAddFree = nullptr;
    QCheckBox *chkInvDetailWithRZT = nullptr;
    QCheckBox *chkCharts = nullptr; // 附圖表
    QTableView *fgStore = nullptr;
    QPushButton *cmdSelectStore = nullptr;
    // The named criteria sets: choose one, save the criteria as one, delete one.
    QComboBox *cboPreset = nullptr;
    QPushButton *cmdSavePreset = nullptr;
    QPushButton *cmdDeletePreset = nullptr;
    // Shown above the bottom bar while a report runs.
    RunProgressPanel *pnlRunProgress = nullptr;
    StatusLine *elaMsg = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *cmdExit = nullptr;
    // The dates the special reports' page reads from the first page.
    QLabel *lblSpecialDates = nullptr;

    // The report's button; null until the form has made it.
    QPushButton *reportButton(reports::ReportId id) const;
    // What sets what a report reads: the criteria fields and boxes, the
    // store list and its button, the criteria sets. Out of use while a
    // report runs; a control added above belongs here when it does.
    std::array<QWidget *, 11> criteriaControls() const;

    std::array<QPushButton *, 10> reportButtons {};
};

// The font the form names by face, mapped to the family that draws it.
QFont formFont(const QString &face, qreal points, bool underline = false);

// Lays out the main window's form into window and fills controls: the
// header band, the tab pages with their criteria, the store panel and the
// bottom bar. The report buttons come from the report table, one by one,
// through addReportButton; setTabOrder then chains every control.
class MainForm
{
public:
    MainForm(QWidget &window, MainFormControls &controls);

    // Colours, font and every control but the report buttons; the store
    // list shows storeModel.
    void build(QAbstractItemModel *storeModel);
    // Makes a report's button on its page, at its row and column.
    QPushButton *addReportButton(const reports::ReportButton &place);
    // The tab order: the fixed controls and the report buttons by their
    // places in it.
    void setTabOrder();

private:
    QWidget *buildCriteriaTab();
    QWidget *buildYearTab();
    QWidget *buildSpecialTab();

    QWidget &m_window;
    MainFormControls &m_controls;
    // The grid of report buttons of each page of tabPage.
    std::array<QGridLayout *, 4> m_buttonGrids {};
};

} // namespace rzt::ui
