#include "ToolFile.h"

namespace tsr::test
{

// The folder's absolute path is compiled into this file alone, so the compiler cache still
// serves every test source to another clone of the project.
juce::File toolFile (const char* name)
{
#if JUCE_WINDOWS
    return juce::File (TSR_TOOLS_DIR).getChildFile (juce::String (name) + ".exe");
#else
    return juce::File (TSR_TOOLS_DIR).getChildFile (name);
#endif
}

} // namespace tsr::test
