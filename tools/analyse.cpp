// Prints what the sample analysis finds in an audio file, so that it can be set beside other
// analysers' answers on the same file:
//
//   tsr_analyse <file>
//
// Output, one item per line: "rate <Hz>", "frames <n>", "tempo <bpm>", "confidence <0..1>",
// "key <text>", "transients <count>", then one "<frame> <seconds>" line per transient.
#include "engine/analysis/KeyDetection.h"
#include "engine/sample/AssetPool.h"

#include <cstdio>

// The file is loaded exactly as the instrument loads a sample (the asset pool's load step, with
// its decoders, limits and analysis); a file it refuses is refused here with the same sentence,
// on stderr, and exit code 1.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: tsr_analyse <audio file>\n");
        return 2;
    }

    const auto file =
        juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto loaded = tsr::AssetPool::loadJob (file);
    if (loaded.asset == nullptr)
    {
        std::fprintf (stderr, "%s\n", loaded.error.toRawUTF8());
        return 1;
    }
    const auto& asset = loaded.asset;

    std::printf ("rate %.0f\n", asset->sampleRate);
    std::printf ("frames %d\n", asset->length);
    std::printf ("tempo %.2f\n", asset->bpm);
    std::printf ("confidence %.3f\n", (double)asset->bpmConfidence);
    std::printf ("key %s\n", tsr::keyDisplayText (asset->key, 0.0f).toRawUTF8());
    std::printf ("transients %d\n", (int)asset->transients.size());
    for (const auto frame : asset->transients)
        std::printf ("%d %.6f\n", frame, frame / asset->sampleRate);
    return 0;
}
