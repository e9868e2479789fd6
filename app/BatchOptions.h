#pragma once

#include "reports/Reports.h"
#include "shell/Codepage.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace rzt::batch {

// The options of "rzt0301 report ID [options]".
struct BatchOptions
{
    reports::ReportId report = reports::ReportId::F;
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<QString> year;
    std::optional<QStringList> stores; // an empty list: "all"
    bool addFree = false;
    bool withHeadOffice = false;
    QString pdf;
    QString csv;
    QString xlsx;
    std::optional<TextEncoding> csvEncoding;
    // With --help: the parser's text of the options above, and nothing else set.
    QString helpText;
};

// Reads the options; answers an error text, or "" when they can be used.
// Output paths become absolute here, before start-up changes the current
// folder to the program folder.
QString parseBatchOptions(const QStringList &arguments, BatchOptions &options);

} // namespace rzt::batch
