#pragma once

namespace rzt::reports {

// How reports D and E fetch their figures from the head office.
//
// Both plans give the same document and the same export lines; they differ
// in the number of statements, which decides how long a run waits for a
// database that is far away.
enum class StatementPlan {
    // A few grouped statements per store, whatever the length of the range
    // or the number of departments: report E two (the sums per day and
    // shift, and the day totals), report D four.
    Grouped,
    // One statement per store and day (report E: two on a day with sales),
    // or two per store and department (report D): the plan the figures were
    // first defined by, kept to check the grouped one against.
    PerDay,
};

// The plan the environment variable RZT_STATEMENT_PLAN names: "per-day" or
// "grouped"; unset or empty is grouped. Any other value is taken as grouped
// too, and standard error says so once per process.
StatementPlan statementPlan();

} // namespace rzt::reports
