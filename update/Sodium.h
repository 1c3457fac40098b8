#pragma once

namespace tsr
{

/** Initialises libsodium once for the process; false when it cannot run here, and then
    nothing may be verified, hashed or signed with it. Safe from any thread. */
bool sodiumReady();

} // namespace tsr
