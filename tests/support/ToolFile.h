#pragma once

#include <juce_core/juce_core.h>

namespace tsr::test
{

/** A program of tools/ built beside the tests, e.g. toolFile ("tsr_analyse"). */
inline juce::File toolFile (const char* name)
{
#if JUCE_WINDOWS
    return juce::File (TSR_TOOLS_DIR).getChildFile (juce::String (name) + ".exe");
#else
    return juce::File (TSR_TOOLS_DIR).getChildFile (name);
#endif
}

} // namespace tsr::test
