#pragma once

#include <juce_core/juce_core.h>

namespace tsr::tools
{

/** A tool's arguments without its own name, read as UTF-8. */
inline juce::StringArray toolArguments (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return args;
}

/** Whether the tool should print its usage instead of running: no arguments, or --help. */
inline bool wantsUsage (const juce::StringArray& args)
{
    return args.isEmpty() || args.contains ("--help");
}

} // namespace tsr::tools
