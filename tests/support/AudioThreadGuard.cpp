#include "AudioThreadGuard.h"

#if TSR_HAVE_RTSAN

extern "C" void __rtsan_init();
extern "C" void __rtsan_realtime_enter();
extern "C" void __rtsan_realtime_exit();

namespace tsr::test
{
AudioThreadGuard::AudioThreadGuard()
{
    __rtsan_init();
    __rtsan_realtime_enter();
}

AudioThreadGuard::~AudioThreadGuard() { __rtsan_realtime_exit(); }

bool AudioThreadGuard::catchesLocksAndSystemCalls() noexcept { return true; }
} // namespace tsr::test

#else

// Without the sanitizer runtime the guard replaces the global allocation functions, so it
// catches every C++ heap allocation and free made inside the scope.

#include <cstdio>
#include <cstdlib>
#include <new>

#if !defined(_WIN32) && __has_include(<execinfo.h>)
#include <execinfo.h>
#include <unistd.h>
#define TSR_GUARD_BACKTRACE 1
#endif

namespace
{
thread_local int guardDepth = 0;

[[noreturn]] void violation (const char* what)
{
    std::fprintf (stderr, "Real-time violation: %s called in real-time context\n", what);
    std::fflush (stderr);
#if TSR_GUARD_BACKTRACE
    // Where it happened is what makes a rare violation worth reporting; the frames are written
    // straight to the descriptor, so printing them allocates nothing through operator new.
    void* frames[64];
    backtrace_symbols_fd (frames, backtrace (frames, 64), STDERR_FILENO);
#endif
    std::_Exit (1);
}

void* allocate (std::size_t size)
{
    if (guardDepth > 0)
        violation ("operator new");

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    if (p != nullptr && guardDepth > 0)
        violation ("operator delete");

    std::free (p);
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }

namespace tsr::test
{
AudioThreadGuard::AudioThreadGuard() { ++guardDepth; }
AudioThreadGuard::~AudioThreadGuard() { --guardDepth; }
bool AudioThreadGuard::catchesLocksAndSystemCalls() noexcept { return false; }
} // namespace tsr::test

#endif
