// JUCE's message loop on Windows offers every message to the ActiveX controls of the GUI
// modules first. That one reference links the whole GUI into a program that only reads and
// writes files, and with the GUI its imports (DXGI, and through it wine's Direct3D), whose
// start-up takes most of the time of a short run: several times the work of the run itself.
// A command-line tool shows no controls, so it answers for them that a message is not theirs,
// as JUCE's own answer does when no control has the focus.
#include <windows.h>

namespace juce
{
LRESULT juce_offerEventToActiveXControl (::MSG&);

LRESULT juce_offerEventToActiveXControl (::MSG&)
{
    return S_FALSE;
}
} // namespace juce
