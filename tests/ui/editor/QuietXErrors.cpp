// Every plug-in host installs an X error handler of its own, and JUCE's plug-in code relies on
// that: it asks for window properties whose atoms a server without a window manager (a bare
// Xvfb) has never heard of, and the X library's default handler would end the whole program.
// The test program is the host here, so it installs the handler a host would: errors are
// ignored, as the framework does in a standalone program.
#include <juce_core/juce_core.h>

#if JUCE_LINUX
#include <dlfcn.h>

namespace
{
int ignoreXError (void*, void*)
{
    return 0;
}

struct QuietXErrors
{
    QuietXErrors()
    {
        using Setter = void* (*)(int (*) (void*, void*));
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            if (auto setHandler = reinterpret_cast<Setter> (dlsym (x11, "XSetErrorHandler")))
                setHandler (ignoreXError);
    }
} quietXErrors;
} // namespace
#endif
