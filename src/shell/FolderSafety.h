#pragma once

#include <QString>

namespace rzt {

// What the program asks of a folder before it keeps files there that others
// must not change or replace.
enum class FolderRule {
    // Only the user may add, remove or rename names in it: the user's own
    // folder that neither group nor others may write, or one they may write
    // whose sticky bit keeps the user's names the user's.
    NoOtherWriters,
    // The user's own folder that nobody else may even enter (mode 0700).
    Private,
};

// "" when folder exists and keeps rule, else a sentence naming the folder
// and saying what is wrong with it ("/srv/x is writable by other users").
QString folderFault(const QString &folder, FolderRule rule);

// Creates folder with mode 0700 when it is missing (missing folders above it
// get the umask's mode). An existing folder is left as it is. Throws Failure
// naming the folder when it cannot be made.
void makePrivateFolder(const QString &folder);

// The user's own folder under the cache folder ($XDG_CACHE_HOME, else
// ~/.cache) for files of the running programs, e.g. "~/.cache/qm-suite/run".
// Not created here.
QString userCacheFolder(const QString &name);

} // namespace rzt
