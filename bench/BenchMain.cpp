#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

// The processor runs every block with flush-to-zero and denormals-are-zero on; the
// benchmarks measure the code the same way. Set once here, for the thread that runs them.
int main (int argc, char** argv)
{
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (true);
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
