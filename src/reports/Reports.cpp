#include "reports/Reports.h"

#include <array>

namespace rzt::reports {

namespace {

struct Entry
{
    ReportId id;
    const char *text;
};

constexpr std::array<Entry, 10> kReports {{
    {ReportId::A, "A"},
    {ReportId::B, "B"},
    {ReportId::C, "C"},
    {ReportId::D, "D"},
    {ReportId::E, "E"},
    {ReportId::F, "F"},
    {ReportId::G, "G"},
    {ReportId::H, "H"},
    {ReportId::QCard, "QCARD"},
    {ReportId::MVP, "MVP"},
}};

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
    for (const Entry &entry : kReports) {
        if (entry.id == id)
            return QLatin1String(entry.text);
    }
    return {};
}

bool isBuilt(ReportId id)
{
    switch (id) {
    case ReportId::B:
    case ReportId::C:
    case ReportId::F:
    case ReportId::G:
    case ReportId::QCard:
        return true;
    default:
        return false;
    }
}

RunOutcome runReport(ReportId id, ReportCriteria &criteria)
{
    switch (id) {
    case ReportId::B:
        return printAnnualRevenue(criteria, AnnualAmount::Net);
    case ReportId::C:
        return printAnnualRevenue(criteria, AnnualAmount::Gross);
    case ReportId::F:
        return printPeriodRevenue(criteria);
    case ReportId::G:
        return printDiscountStatistics(criteria);
    case ReportId::QCard:
        return printDormantQCardMembers(criteria);
    default:
        return RunOutcome::Failed;
    }
}

} // namespace rzt::reports
