#pragma once

#include "reports/Reports.h"
#include "shell/Codepage.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace rzt::batch {

// A period named relative to today; weeks start on Monday.
enum class Period {
    Today,
    Yesterday,
    ThisWeek,
    LastWeek,
    ThisMonth,
    LastMonth,
    ThisYear,
    LastYear,
};

// The first and last day of period, counted from today.
std::pair<QDate, QDate> periodDays(Period period, const QDate &today);
// Whether period spans a whole calendar year (this-year, last-year).
bool isYearPeriod(Period period);

// The options of "rzt0301 report ID [options]".
struct BatchOptions
{
    reports::ReportId report = reports::ReportId::F;
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<QString> year; // the field's text, or "this" or "last"
    std::optional<Period> period;
    std::optional<QStringList> stores; // an empty list: "all"
    // A named criteria set of the desktop program; the options above
    // override its values.
    std::optional<QString> preset;
    bool addFree = false;
    bool withHeadOffice = false;
    bool charts = false; // 附圖表
    QString pdf;
    QString csv;
    QString xlsx;
    std::optional<TextEncoding> csvEncoding;
    std::optional<QString> printQueue; // "": the default queue
    bool quiet = false;

    bool hasOutput() const
    {
        return !pdf.isEmpty() || !csv.isEmpty() || !xlsx.isEmpty() || printQueue.has_value();
    }
    // Whether an output shows the pages (PDF, printer); the export grid alone
    // (CSV, workbook) needs no page laid out.
    bool needsPages() const { return !pdf.isEmpty() || printQueue.has_value(); }

    // With --help: the parser's text of the options above, and nothing else set.
    QString helpText;
};

// Reads the options; answers an error text, or "" when they can be used.
// Output paths become absolute here, before start-up changes the current
// folder to the program folder.
QString parseBatchOptions(const QStringList &arguments, BatchOptions &options);

// The day the relative periods count from: $RZT_TODAY (YYYY-MM-DD) when
// set, else the system's date. An invalid $RZT_TODAY gives an invalid date.
QDate batchToday();

} // namespace rzt::batch
