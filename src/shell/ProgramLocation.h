#pragma once

#include <QString>

namespace rzt {

// Where the program runs from: its folder and its executable's file name as
// it stands ("rzt0301"). The settings file and the logs are found from here.
struct ProgramLocation
{
    QString folder;
    QString executableName;

    // The program folder, in this order: $RZT_PROGRAM_DIR when set; for a
    // program installed in the system's program folder (/usr/bin), the BIN
    // folder of the suite that the suite file (/etc/qm-suite/suite.conf,
    // key SuiteDir) names, or of /srv/qm-suite; else the folder of the
    // running executable, where it stands in the suite's BIN.
    static ProgramLocation current();

    // The same rule over given values, for the tests: executable is the
    // executable's resolved path, programDir the value of $RZT_PROGRAM_DIR,
    // installedBinDir the system's program folder and suiteConfig the
    // suite file's path.
    static ProgramLocation locate(const QString &executable, const QString &programDir,
                                  const QString &installedBinDir, const QString &suiteConfig);
};

// The suite folder that the suite file names (its key SuiteDir, made
// absolute against the file's folder), or the default /srv/qm-suite when
// the file is missing or names none.
QString installedSuiteDir(const QString &suiteConfig);

// Makes the folders that the environment names for the suite
// (RZT_PROGRAM_DIR, RZT_SETTINGS_DIR) absolute, against the working folder
// as the program finds it, so that a relative one means the same folder in
// every program of the suite and after the program changes into its own
// folder. Every program calls it first thing in main().
void makeEnvironmentPathsAbsolute();

// path made absolute against the working folder ("" stays "").
QString absolutePath(const QString &path);

} // namespace rzt
