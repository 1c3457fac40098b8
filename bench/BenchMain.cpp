#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/dsp/WideVectors.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string_view>

// The processor runs every block with flush-to-zero and denormals-are-zero on; the
// benchmarks measure the code the same way. Set once here, for the thread that runs them.
// TSR_VECTOR_FORM=plain or wide holds the loops with AVX2 forms to that form, to compare
// them on one machine; by default each runs the most capable form the processor has.
int main (int argc, char** argv)
{
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (true);
    if (const char* form = std::getenv ("TSR_VECTOR_FORM"))
    {
        const std::string_view name (form);
        if (name == "plain")
            tsr::dsp::allowWideVectors (false);
        else if (name == "wide")
            tsr::dsp::allowFusedVectors (false);
    }
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
