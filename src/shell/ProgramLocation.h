#pragma once

#include <QString>

namespace rzt {

// Where the program runs from: its folder and its executable's file name as
// it stands ("rzt0301"). The settings file and the logs are found from here.
struct ProgramLocation
{
    QString folder;
    QString executableName;

    // The folder of the running executable, or $RZT_PROGRAM_DIR when set.
    static ProgramLocation current();
};

} // namespace rzt
