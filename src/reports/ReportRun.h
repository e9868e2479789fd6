#pragma once

#include "db/Recordset.h"
#include "output/ReportChart.h"
#include "reports/ReportCriteria.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace rzt::output {
class PreviewDocument;
class ReportPreview;
} // namespace rzt::output

namespace rzt::reports {

class Session;

// How a run of a report ended.
enum class RunOutcome {
    Produced, // the document was finished and shown
    Stopped, // a check refused the criteria; its message is on the status line
    Failed, // a run-time failure, logged under the report's label
    Cancelled, // the user stopped it ("已取消報表"): nothing shown, nothing logged
};

// Yellow, the shade of the title rows.
inline constexpr int kTitleShade = 0xFFFF;

// What one report sets within the run frame.
struct FrameSettings
{
    QString label; // error-log label, "fmRZT0301_cmdPrintRptF_Click"
    QString title; // fvHeader, the first export line
    QString tag; // after the program id in the page footer: "(F)"; "" for none
    int exportColumns = 10; // the export grid's column count given to ResetPage
    int orientation = 0; // PageOrientation: 0 portrait, 1 landscape
    std::optional<int> leftMargin; // twips; the document keeps its own when empty
    std::optional<int> rightMargin;
    int headingGap = 200; // CursorY moves down by this after the heading lines
    double tableFontPoints = 10;
    std::optional<int> tableAlignment; // TextAlignment of the table; empty: stays left
    QString noStoreMessage; // the store check's message
    bool byYear = false; // the report covers the year field, not the dates
};

// The report run frame: the steps every report button of the main window
// follows, from the criteria to the shown preview, each one a member. A
// report states its FrameSettings and calls the steps in its own order:
//
//     return runReport(session, criteria, settings, [&](ReportRun &run) {
//         if (!run.checkDateRange() || !run.checkStores())
//             return;                              // stopped at a check
//         run.enterBusy();
//         run.preparePreview();
//         run.writeHeading({...});
//         run.beginTable(format, titles);
//         ... run.addRow(line) for each row ...
//         run.finish();
//     });
//
// The run talks to the user through the session's user interface and shows
// its document through the session's preview presenter; it reads the criteria, the stores and the
// work tables from the ReportCriteria. Nothing here knows of widgets.
class ReportRun
{
public:
    ReportRun(Session &session, ReportCriteria &criteria, const FrameSettings &settings);
    Q_DISABLE_COPY_MOVE(ReportRun)

    Session &session() const { return m_session; }
    ReportCriteria &criteria() const { return m_criteria; }
    const FrameSettings &settings() const { return m_settings; }
    // For a report that knows some settings (export columns, orientation)
    // only once its work tables are loaded; changed before preparePreview.
    FrameSettings &settings() { return m_settings; }
    output::ReportPreview &preview() const;
    output::PreviewDocument &document() const;

    // --- The criteria and their checks -----------------------------------------

    // Both date fields in storage form; empty ones, or a begin date later
    // than the end date, stop the run with "請輸入統計日期" or "日期輸入錯誤".
    // Answers false when the run stopped.
    bool checkDateRange();
    // No store selected stops the run with the report's own message.
    bool checkStores();
    // Ends the run at a check: message on the status line (default beeps);
    // the exit steps leave the pointer normal and the main window enabled.
    // The outcome becomes Stopped; the body returns after it.
    void stop(const QString &message);

    const QString &dateB() const { return m_dateB; } // storage form, after checkDateRange
    const QString &dateE() const { return m_dateE; }

    // The selected store codes: column 0 of rows 1 to last of fgStore.
    QStringList storeCodes() const;
    // The store codes as text literals joined by ",": 'S01','S02'.
    QString storeListText() const;
    // The heading of the lists over a date range and the selected stores:
    // "統計日期:" with the date fields as shown, "分店名稱:" with the codes.
    QStringList dateAndStoreHeading() const;

    // --- Busy ------------------------------------------------------------------

    // Hourglass pointer, main window disabled. The run's exit steps
    // (runReport) set the pointer to normal and enable the window again.
    void enterBusy();

    // --- Preview, page, heading, table -------------------------------------------

    // ResetPage with the export columns, fvHeader and the title as the first
    // export line, fvProgID, then orientation, margins, the separators
    // "|;" and BeginDocument.
    void preparePreview();
    // Each line written as a paragraph (12 points, left) and added to the
    // export grid; then CursorY moves down by the heading gap.
    void writeHeading(const QStringList &lines);
    // The table's font and alignment, then the title row: the format, an
    // empty header, titles as body with the given shade, continuing; and
    // the titles as an export line. Later rows use the same format and
    // titles.
    void beginTable(const QString &format, const QString &titles,
                    std::optional<int> titleShade = std::nullopt);
    // A row: the format, the titles as header (with headerShade when the
    // header is repeated on a further page), line as body, continuing; and
    // line as an export line.
    void addRow(const QString &line, std::optional<int> headerShade = std::nullopt);

    // The export grid row the next export line goes to.
    int exportRow() const;
    // A chart of the export grid: the workbook draws it, and with 附圖表
    // (chkCharts) the document gets a page of it after the table.
    void addChart(output::ReportChart chart);

    // --- Finish ------------------------------------------------------------------

    // With 附圖表 ticked, a page per chart; then FinishDocument: the
    // preview stamps its pages.
    void finishDocument();
    // Shows the report preview modally and returns once it is closed; the
    // outcome becomes Produced.
    void showPreview();
    // The finish as report F takes it: finishDocument, pointer normal, the
    // preview shown; the exit steps then leave the pointer normal and the
    // main window enabled.
    void finish();

    // --- Progress -------------------------------------------------------------

    // Tells the user interface that the run reads store (and day, in
    // display form): the window shows it and lets its events run. A
    // RunCancelled when the user stopped the run.
    void atStore(const QString &store, const QString &day = QString());

    // --- Statements --------------------------------------------------------

    // Puts sql into gSQL and runs it on the head-office connection gCnn.
    db::Recordset execute(const QString &sql);

    RunOutcome outcome() const { return m_outcome; }

private:
    Session &m_session;
    ReportCriteria &m_criteria;
    FrameSettings m_settings;
    QString m_dateB;
    QString m_dateE;
    QString m_format;
    QString m_titles;
    int m_rows = 0;
    RunOutcome m_outcome = RunOutcome::Failed;
};

// Runs body as one run of a report under the failure rule (trapRun): the
// head-office session is checked first and opened again when it went away
// while the program was idle; a failure is logged by ShowErrMsg under the
// settings' label, also one that a procedure of the run would go on after
// when it lost a database session; on both paths the exit
// steps set the pointer to normal and enable the main window. Answers how
// the run ended; a body that returns without showing the preview and
// without stopping counts as stopped when it put a message on the status
// line through stop(), else as failed. A run its user stopped ends with a
// RunCancelled after the exit steps (see Reports.h's runReport).
RunOutcome runReport(Session &session, ReportCriteria &criteria, const FrameSettings &settings,
                     const std::function<void(ReportRun &)> &body);

// The number text of a result field: its leading numeric part (NULL and
// empty give 0).
double fieldNumber(const db::Recordset &rs, const QString &field);

// A text read from a database as one cell of a table line under the
// separators (column separator, row end: "#;" or "|;"): each separator
// character in it becomes its full-width form ("＃", "；", "｜"), so that a
// note holding one neither moves the cells after it nor starts a row.
QString tableCell(const QString &text, const QString &separators);

// The separators of the frame's tables, which preparePreview() sets; for
// the cells of a table line made before the document is set up.
inline const QString kFrameSeparators = QStringLiteral("|;");

} // namespace rzt::reports
