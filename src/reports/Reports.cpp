#include "reports/Reports.h"

#include "reports/Session.h"
#include "shell/RunJournal.h"
#include "shell/UserInterface.h"

#include <QStringList>

#include <array>

namespace rzt::reports {

namespace {

// Each report by its id and its text, with its button on the main window
// and the code that button runs.
struct Entry
{
    ReportId id;
    const char *text;
    const char *button; // its button on the main window
    const char *caption; // UTF-8
    int page;
    int row;
    int column;
    int tabOrder;
    RunOutcome (*run)(Session &, ReportCriteria &);
};

RunOutcome printAnnualNet(Session &session, ReportCriteria &criteria)
{
    return printAnnualRevenue(session, criteria, AnnualAmount::Net);
}

RunOutcome printAnnualGross(Session &session, ReportCriteria &criteria)
{
    return printAnnualRevenue(session, criteria, AnnualAmount::Gross);
}

// The first page holds the reports over a date range, two buttons a row;
// the second the annual reports, the fourth the MVP list.
constexpr std::array<Entry, 10> kReports {{
    {ReportId::A, "A", "cmdPrintRptA", "營收彙總表(A)", 0, 0, 0, 3, printRevenueSummary},
    {ReportId::B, "B", "cmdPrintRptB", "年營收統計表(B)", 1, 0, 0, 13, printAnnualNet},
    {ReportId::C, "C", "cmdPrintRptC", "年營收總額統計表(C)", 1, 1, 0, 14, printAnnualGross},
    {ReportId::D, "D", "cmdPrintRptD", "部門彙總表(D)", 0, 0, 1, 4, printDepartmentSummary},
    {ReportId::E, "E", "cmdPrintRptE", "單店營業額統計表(E)", 0, 1, 0, 5, printShiftTurnover},
    {ReportId::F, "F", "cmdPrintRptF", " 區間營業額統計表(F)", 0, 1, 1, 6, printPeriodRevenue},
    {ReportId::G, "G", "cmdPrintRptG", "折扣統計表(G)", 0, 2, 0, 7, printDiscountStatistics},
    {ReportId::H, "H", "cmdPrintRptH", "收銀機發票明細表(H)", 0, 2, 1, 8, printInvoiceDetailList},
    {ReportId::QCard, "QCARD", "cmdPrintRptQCard", "Q卡未消費明細表", 0, 3, 0, 9,
     printDormantQCardMembers},
    {ReportId::MVP, "MVP", "cmdMVP_DOTKList", "MVP未核銷票券報表", 3, 0, 0, 15, printMvpTickets},
}};

// The table is in the enum's order, so an id is its index.
constexpr bool inEnumOrder()
{
    for (size_t i = 0; i < kReports.size(); ++i) {
        if (static_cast<size_t>(kReports[i].id) != i)
            return false;
    }
    return true;
}
static_assert(inEnumOrder());

const Entry &entry(ReportId id)
{
    return kReports[static_cast<size_t>(id)];
}

} // namespace

std::optional<ReportId> reportIdFromText(const QString &text)
{
    for (const Entry &entry : kReports) {
        if (text.compare(QLatin1String(entry.text), Qt::CaseInsensitive) == 0)
            return entry.id;
    }
    return std::nullopt;
}

QString reportIdText(ReportId id)
{
    return QLatin1String(entry(id).text);
}

QString reportButtonName(ReportId id)
{
    return QLatin1String(entry(id).button);
}

QList<ReportButton> reportButtons()
{
    QList<ReportButton> buttons;
    buttons.reserve(static_cast<qsizetype>(kReports.size()));
    for (const Entry &entry : kReports)
        buttons.append({entry.id, QLatin1String(entry.button), QString::fromUtf8(entry.caption),
                        entry.page, entry.row, entry.column, entry.tabOrder});
    return buttons;
}

RunOutcome runReport(ReportId id, Session &session, ReportCriteria &criteria, RunJournal &journal)
{
    RunOutcome outcome = RunOutcome::Failed;
    try {
        const RunJournal::Scope open(journal);
        outcome = entry(id).run(session, criteria);
    } catch (const RunCancelled &) {
        // Stopped by its user at a store or day: the run's exit steps have
        // run, nothing was shown or logged.
        DispElaMsg(session.ui(), kCancelledMessage, 0);
        return RunOutcome::Cancelled;
    }
    if (outcome == RunOutcome::Produced) {
        if (const QString message = journalMessage(journal); !message.isEmpty())
            DispElaMsg(session.ui(), message);
    }
    return outcome;
}

RunOutcome runReport(ReportId id, Session &session, ReportCriteria &criteria)
{
    RunJournal journal;
    return runReport(id, session, criteria, journal);
}

QString journalMessage(const RunJournal &journal)
{
    QStringList parts;
    if (!journal.failures().isEmpty())
        parts << QStringLiteral("報表不完整: 執行中有 %1 個錯誤, 請查看錯誤記錄")
                     .arg(journal.failures().size());
    if (!journal.storesLeftOut().isEmpty()) {
        QStringList stores;
        for (const RunJournal::StoreLeftOut &store : journal.storesLeftOut())
            stores << store.store;
        parts << QStringLiteral("無法讀取的分店未列入報表: ") + stores.join(QStringLiteral(", "));
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace rzt::reports
