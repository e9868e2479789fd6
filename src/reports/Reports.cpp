#include "reports/Reports.h"

#include "reports/Session.h"
#include "shell/RunJournal.h"
#include "shell/UserInterface.h"

#include <QStringList>

#include <array>

namespace rzt::reports {

namespace {

// Each report by its id and its text, with the code its button runs.
struct Entry
{
    ReportId id;
    const char *text;
    const char *button; // its button on the main window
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

constexpr std::array<Entry, 10> kReports {{
    {ReportId::A, "A", "cmdPrintRptA", printRevenueSummary},
    {ReportId::B, "B", "cmdPrintRptB", printAnnualNet},
    {ReportId::C, "C", "cmdPrintRptC", printAnnualGross},
    {ReportId::D, "D", "cmdPrintRptD", printDepartmentSummary},
    {ReportId::E, "E", "cmdPrintRptE", printShiftTurnover},
    {ReportId::F, "F", "cmdPrintRptF", printPeriodRevenue},
    {ReportId::G, "G", "cmdPrintRptG", printDiscountStatistics},
    {ReportId::H, "H", "cmdPrintRptH", printInvoiceDetailList},
    {ReportId::QCard, "QCARD", "cmdPrintRptQCard", printDormantQCardMembers},
    {ReportId::MVP, "MVP", "cmdMVP_DOTKList", printMvpTickets},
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

RunOutcome runReport(ReportId id, Session &session, ReportCriteria &criteria, RunJournal &journal)
{
    RunOutcome outcome = RunOutcome::Failed;
    {
        const RunJournal::Scope open(journal);
        outcome = entry(id).run(session, criteria);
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
