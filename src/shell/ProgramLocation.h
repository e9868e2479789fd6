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

// Makes the folders that the environment names for the suite
// (RZT_PROGRAM_DIR, RZT_SETTINGS_DIR) absolute, against the working folder
// as the program finds it, so that a relative one means the same folder in
// every program of the suite and after the program changes into its own
// folder. Every program calls it first thing in main().
void makeEnvironmentPathsAbsolute();

// path made absolute against the working folder ("" stays "").
QString absolutePath(const QString &path);

} // namespace rzt
