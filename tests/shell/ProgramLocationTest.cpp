/*
 * Tests ProgramLocation::locate, which picks the program folder and executable name. It uses the
 * executable's path, an optional folder given directly, the system binary folder and a
 * configuration file. An executable outside the system folder uses its own folder. One inside it
 * uses the SuiteDir setting plus BIN, or /srv/qm-suite/BIN when the setting is empty or the file
 * is missing. A folder given directly always wins.
 */
#include "shell/ProgramLocation.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rzt;

namespace {

// The program folder of an executable in the build folder, in a suite's
// BIN, and installed in /usr/bin with and without the suite file.
TEST(ProgramLocationTest, FindsTheProgramFolder)
{
    QTemporaryDir etc;
    ASSERT_TRUE(etc.isValid());
    const QString named = etc.filePath(QStringLiteral("named.conf"));
    const QString relative = etc.filePath(QStringLiteral("relative.conf"));
    const QString empty = etc.filePath(QStringLiteral("empty.conf"));
    const QString missing = etc.filePath(QStringLiteral("missing.conf"));
    // Only three files are written; missing.conf stays absent. relative.conf adds a '#' line and
    // blanks around '=', and the trailing slash of "/opt/qm/" still gives "/opt/qm/BIN" with a
    // single slash.
    for (const auto &[file, text] :
         {std::pair {named, QByteArray("SuiteDir=/opt/qm/\n")},
          std::pair {relative, QByteArray("# the suite beside this file\nSuiteDir = suite\n")},
          std::pair {empty, QByteArray("SuiteDir=\n")}}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

    const struct
    {
        const char *executable;
        const char *programDir;
        QString config;
        QString folder;
    } cases[] = {
        {"/home/me/rzt/build/rzt0301", "", named, QStringLiteral("/home/me/rzt/build")},
        {"/srv/qm/BIN/rzt0301", "", named, QStringLiteral("/srv/qm/BIN")},
        {"/usr/bin/rzt0301", "", named, QStringLiteral("/opt/qm/BIN")},
        {"/usr/bin/rzt0301", "", relative, etc.filePath(QStringLiteral("suite/BIN"))},
        {"/usr/bin/rzt0301", "", empty, QStringLiteral("/srv/qm-suite/BIN")},
        {"/usr/bin/rzt0301", "", missing, QStringLiteral("/srv/qm-suite/BIN")},
        {"/usr/bin/rzt0301", "/data/demo/BIN", named, QStringLiteral("/data/demo/BIN")},
        {"/home/me/rzt/build/rzt0301", "/data/demo/BIN/", named, QStringLiteral("/data/demo/BIN")},
    };
    for (const auto &c : cases) {
        // "/usr/bin" is passed as the system binary folder, so only executables there look at the
        // configuration file.
        const ProgramLocation where
            = ProgramLocation::locate(QString::fromUtf8(c.executable),
                                      QString::fromUtf8(c.programDir), QStringLiteral("/usr/bin"),
                                      c.config);
        EXPECT_EQ(where.folder, c.folder) << c.executable << " " << c.programDir << " "
                                          << c.config.toStdString();
        // The name is the executable path's last component in every case, whatever folder is
        // chosen.
        EXPECT_EQ(where.executableName, QStringLiteral("rzt0301"));
    }
}

} // namespace
