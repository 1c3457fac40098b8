#pragma once

#include <juce_core/juce_core.h>

namespace tsr::test
{

/** A program of tools/ built beside the tests, e.g. toolFile ("tsr_analyse"). */
juce::File toolFile (const char* name);

} // namespace tsr::test
