#pragma once

#include "db/HeadOffice.h"

#include <QStringList>

namespace rzt {
struct ProgramLocation;
}

namespace rzt::batch {

// Exit statuses of the program: the batch mode's contract.
enum ExitStatus {
    Produced = 0, // the report was produced (or the desktop program ended normally)
    UsageError = 2, // the command line cannot be used
    StoppedAtCheck = 3, // a check refused the criteria; its message was written
    RunFailed = 4, // the run failed; the error log tells why
    StartupEnded = kStartupEndStatus, // start-up ended the program (connection, rights)
    StoresLeftOut = 6, // the outputs were written; some stores could not be read
};

// rzt0301 report ID [options]: arguments are those after "report". Runs the
// start-up without windows, fills the criteria from the options, runs the
// report through the same code as its button and writes the document and
// the export grid to the files asked for. Messages go to standard error.
// Answers the exit status.
int runBatch(const QStringList &arguments, const ProgramLocation &where);

} // namespace rzt::batch
