#include "reports/Reports.h"

#include <array>

namespace rzt::reports {

namespace {

// Each report by its id and its text, with the code its button runs.
struct Entry
{
    ReportId id;
    const char *text;
    const char *button; // its button on the main window
    RunOutcome (*run)(ReportCriteria &);
};

RunOutcome printAnnualNet(ReportCriteria &criteria)
{
    return printAnnualRevenue(criteria, AnnualAmount::Net);
}

RunOutcome printAnnualGross(ReportCriteria &criteria)
{
    return printAnnualRevenue(criteria, AnnualAmount::Gross);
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

RunOutcome runReport(ReportId id, ReportCriteria &criteria)
{
    const Entry &report = entry(id);
    return report.run(criteria);
}

} // namespace rzt::reports
