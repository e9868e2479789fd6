/*
 * Sets and reads the process's dumpable flag through prctl; 0 means kept out of dumps.
 */
#include "shell/ProcessSecrets.h"

#include <sys/prctl.h>

namespace rzt {

bool protectHeldSecrets()
{
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
}

bool secretsProtected()
{
    return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
}

} // namespace rzt
