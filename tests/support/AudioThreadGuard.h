#pragma once

#include <utility>

namespace tsr::test
{

/** Marks the calling thread as an audio thread for the scope's lifetime. Inside it, a heap
    allocation or free ends the test process with a "Real-time violation" report; where the
    real-time sanitizer runtime is linked, so do locks and blocking system calls.

        {
            AudioThreadGuard guard;
            module.process (buffer);
        }
*/
class AudioThreadGuard
{
public:
    AudioThreadGuard();
    ~AudioThreadGuard();

    AudioThreadGuard (const AudioThreadGuard&) = delete;
    AudioThreadGuard& operator= (const AudioThreadGuard&) = delete;

    /** Whether locks and system calls are caught too, not only heap use. */
    static bool catchesLocksAndSystemCalls() noexcept;
};

/** Runs a callable as the audio thread would. */
template <typename Fn>
decltype (auto) runOnAudioThread (Fn&& fn)
{
    AudioThreadGuard guard;
    return std::forward<Fn> (fn)();
}

} // namespace tsr::test
