#pragma once

namespace rzt {

// Called as soon as the process holds a password: from then on it writes no
// core file and other processes of the same user cannot read its memory
// through /proc or a debugger (prctl PR_SET_DUMPABLE 0). A program it
// starts with exec is dumpable again. Answers whether the change took.
bool protectHeldSecrets();

// Whether the process is kept out of core files and debuggers.
bool secretsProtected();

} // namespace rzt
