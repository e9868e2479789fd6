#pragma once

#include <QString>

namespace rzt::batch {

// The text of "rzt0301 --help": the ways to start the program, every
// option with its description, the reports, the date forms, the
// environment, the files and the exit statuses, and examples. The man page
// rzt0301(1) is made from it.
QString programHelp();

} // namespace rzt::batch
