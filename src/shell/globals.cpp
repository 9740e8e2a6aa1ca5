/*
 * Hands out one shared Globals, built on the first call.
 */
#include "globals.h"

namespace shell {

Globals& globals()
{
    static Globals g;
    return g;
}

} // namespace shell
