#pragma once

#include "reports/ReportRun.h"

#include <QList>
#include <QString>

#include <optional>

namespace rzt {
class RunJournal;
}

namespace rzt::reports {

class ReportCriteria;

// The reports of the main window, by the letter or name of their button.
enum class ReportId { A, B, C, D, E, F, G, H, QCard, MVP };

// "A" … "H", "QCARD", "MVP", in any case; nothing for anything else.
std::optional<ReportId> reportIdFromText(const QString &text);
// "A" … "H", "QCARD", "MVP".
QString reportIdText(ReportId id);
// The report's button on the main window: "cmdPrintRptF", "cmdMVP_DOTKList"...
QString reportButtonName(ReportId id);

// Where a report's button sits on the main window: its name and caption,
// the page of the tab control it is on (from 0), its row and column in that
// page's grid of report buttons, and its place in the window's tab order
// (from 1; the window's other controls take the places in between).
struct ReportButton
{
    ReportId id;
    QString name;
    QString caption;
    int page;
    int row;
    int column;
    int tabOrder;
};

// The buttons of every report, in the order of ReportId.
QList<ReportButton> reportButtons();

// One run of a report on the criteria, as its button runs it, with journal
// open: it holds the failures the run went on after and the stores it left
// out. When the document was made all the same, the status line says that
// the report is incomplete, or which stores it leaves out.
// A run whose user stopped it (RunCancelled, UserInterface::progress)
// ends as Cancelled with "已取消報表" on the status line.
RunOutcome runReport(ReportId id, Session &session, ReportCriteria &criteria, RunJournal &journal);
RunOutcome runReport(ReportId id, Session &session, ReportCriteria &criteria);

// The status-line text of a run its user stopped.
inline const QString kCancelledMessage = QStringLiteral("已取消報表");

// The status-line text for what a journal holds; "" when it holds nothing.
QString journalMessage(const RunJournal &journal);

// --- The reports ------------------------------------------------------------

// Report A: the sums of each selected store's daily summaries over the date
// range, with the stock-count difference and the checks per shift where the
// business uses them, a total line, and the order-delivery analysis.
RunOutcome printRevenueSummary(Session &session, ReportCriteria &criteria);

// Report D: each selected store's sales over the date range by department,
// with cakes sold, other departments, discounts, losses and net revenue.
RunOutcome printDepartmentSummary(Session &session, ReportCriteria &criteria);

// Report E: store by store, the net sales of every day of the range by
// shift, with running totals and the average per day.
RunOutcome printShiftTurnover(Session &session, ReportCriteria &criteria);

// Report F: check amount, net sales, customers and net per customer of each
// selected store over the date range, with a total line.
RunOutcome printPeriodRevenue(Session &session, ReportCriteria &criteria);

// Reports B (net sales) and C (order amount plus service charge): one line
// per selected store with twelve months and the year total, for the year
// of txtYear, with a total line.
enum class AnnualAmount { Net, Gross };
RunOutcome printAnnualRevenue(Session &session, ReportCriteria &criteria, AnnualAmount amount);

// Report G: discounts of the selected stores over the date range, by the
// reason on the checks, store by store, each reason with a sub-total.
RunOutcome printDiscountStatistics(Session &session, ReportCriteria &criteria);

// The Q-card members of the selected stores whose card was used on no
// check of those stores over the date range.
RunOutcome printDormantQCardMembers(Session &session, ReportCriteria &criteria);

// Report H, as its button runs it: the date order check, the store check
// (its message, then the list all the same), then PrintINVDetailList3 under
// the hourglass; the main window stays in use.
RunOutcome printInvoiceDetailList(Session &session, ReportCriteria &criteria);
// The register invoice list of the range pvDateB..pvDateE (storage forms)
// in a new second preview, shown modeless: the head office's invoices first
// when chkInvDetailWithRZT is ticked, then those of each selected store's
// database. A store whose database cannot be opened is logged, noted in the
// run's journal and left out. Answers whether the list was shown; a
// failure is logged under
// "fmQM0214_PrintINVDetailList3" and the list is not shown.
bool PrintINVDetailList3(Session &session, ReportCriteria &criteria, const QString &pvDateB,
                         const QString &pvDateE);

// The tickets written off offline ("離線核銷") over the date range, from the
// database of every store of the head office's table Store in company
// number order, whatever the store list holds; stores whose database
// cannot be opened are left out without a log line, noted in the run's
// journal.
RunOutcome printMvpTickets(Session &session, ReportCriteria &criteria);

} // namespace rzt::reports
