/*
 * Starts libsodium at the first call and keeps the answer.
 */
#include "Sodium.h"

#include <sodium.h>

namespace tsr
{

bool sodiumReady()
{
    // sodium_init gives 0 for a first start, 1 when already started and -1 on failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace tsr
