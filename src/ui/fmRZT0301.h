#pragma once

#include "startup/ButtonHost.h"
#include "ui/MainForm.h"

#include <QDate>
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

namespace rzt {
struct RunProgress;
}

namespace rzt::reports {
class CriteriaMemory;
class ReportCriteria;
class Session;
enum class ReportId;
enum class RunOutcome;
} // namespace rzt::reports

namespace rzt::ui {

class GridTableModel;
class fmStoreDisp;
class frmFgDate;

// The main window: the criteria of the reports, the selected stores, the
// report buttons, the status line and the exit button. MainForm lays it
// out, with a button for each report of the report table; its criteria
// controls are bound to a ReportCriteria, which holds what the reports
// read; a FieldCheckFilter holds clicks and page turns back while a
// criteria field refuses its text.
//
// Closing it in any way asks "確定要離開嗎?" first; Yes ends the program.
class fmRZT0301 : public QWidget, public ButtonHost, public MainFormControls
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

    // Where the window keeps the user's criteria: the last ones, restored by
    // InitForm and kept whenever a report runs, the stores change or the
    // program ends, and the named sets of cboPreset. Without one (the
    // default) nothing is remembered and the preset controls are hidden.
    // The memory must outlive the window.
    void setCriteriaMemory(reports::CriteriaMemory *memory);

    // The dialogs, created on first use and kept.
    fmStoreDisp &storeDialog();
    frmFgDate &calendar();

    // What a report button does: runs its report on the window's criteria
    // and shows its preview through the presenter. While it runs, the
    // window goes on painting and shows the run's progress with 取消; the
    // report buttons, the store button and the criteria are out of use, and
    // a press that reaches the window meanwhile (also one that waited in
    // the event queue) is refused, not run afterwards.
    reports::RunOutcome runReport(reports::ReportId id);
    // The report's caption and the period it covers on the criteria as
    // they stand: "區間營業額統計表(F) 95/03/01 至 95/03/31",
    // "年營收統計表(B) 95年度".
    QString reportCaption(reports::ReportId id) const;
    // Whether a report runs from this window.
    bool isRunning() const { return m_running; }
    // A running report tells where it is: shown on the progress panel,
    // and the window's pending events run (at each new store and wait at
    // once, between days and rows every 50 ms). Answers false once 取消 was
    // pressed; true when no report runs from this window.
    bool showProgress(const RunProgress &progress);
    // Stops the running report at its next store or day.
    void cancelRun();

Q_SIGNALS:
    // A report run starts; caption names the report and its period
    // (reportCaption), for the titles of the windows the run shows.
    void reportStarting(const QString &caption);

    // The user confirmed the exit: the program ends with status 0 at once,
    // whatever other windows are open.
    void programEnd(int exitStatus);

public Q_SLOTS:
    void cmdSelectStore_Click();
    void cmdExit_Click();
    void txtDateB_DblClick();
    void txtDateE_DblClick();
    // Saves the criteria under a name the user gives (asked with the name
    // on view as the proposal); a name in use is replaced once confirmed.
    void cmdSavePreset_Click();
    // Deletes the set on view, once confirmed.
    void cmdDeletePreset_Click();
    // Puts the set chosen in cboPreset into the criteria.
    void cboPreset_Activated(int index);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showSpecialDates();
    void restoreCriteria();
    void rememberCriteria();
    // Fills cboPreset with the saved names, the one given on view.
    void showPresets(const QString &onView = {});
    // The report buttons, the store button and the criteria in or out of
    // use, and the progress panel shown while they are out.
    void setRunning(bool running);

    reports::Session &m_session;
    reports::CriteriaMemory *m_memory = nullptr;
    reports::ReportCriteria &m_criteria;
    GridTableModel *m_storeModel = nullptr;
    QPointer<fmStoreDisp> m_storeDialog;
    QPointer<frmFgDate> m_calendar;
    QSet<QString> m_hiddenByRights;
    bool m_loaded = false;
    bool m_ending = false;
    bool m_running = false;
    bool m_cancelled = false;
    QElapsedTimer m_sinceEvents; // since the running report last let events run
};

// Puts window at the bottom right of its screen, leaving 375 twips below it
// for the task bar.
void PlaceMainWindow(QWidget &window);

// Brings the program forward, as a second start of it asks: the modal
// window the user has to answer first when there is one (a box of the
// start-up, a dialog, the preview), else mainWindow, restored if minimised,
// raised and made active. Nothing while neither is shown.
void bringForward(QWidget *mainWindow);

} // namespace rzt::ui
