#pragma once

// COM for the Windows build's shell calls: links, and the desktop's shell.

#if JUCE_WINDOWS
 #include <objbase.h>

namespace ovrix::setup
{

/** COM initialised for the calling thread for the object's life, and released again when
    this thread's initialisation was ours. */
struct ComScope
{
    ComScope() : ours (SUCCEEDED (CoInitializeEx (nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope()
    {
        if (ours)
            CoUninitialize();
    }
    ComScope (const ComScope&) = delete;
    ComScope& operator= (const ComScope&) = delete;
    const bool ours;
};

/** One reference to a COM object, released with the object. */
template <typename Interface>
struct ComRef
{
    ComRef() = default;
    ComRef (const ComRef&) = delete;
    ComRef& operator= (const ComRef&) = delete;
    ~ComRef()
    {
        if (p != nullptr)
            p->Release();
    }
    Interface** put() { return &p; }
    void** putVoid() { return reinterpret_cast<void**> (&p); }
    Interface* p = nullptr;
};

} // namespace ovrix::setup
#endif
