#pragma once

#include "engine/model/PadRecord.h"

#include <juce_core/juce_core.h>

namespace tsr::ui
{

/** What the display's information line says of a pad's sample. */
struct SampleFacts
{
    double sampleRate = 44100.0;
    int channels = 1;
    int bits = 0; // 0: unknown
    int regionFrames = 0;
    float sourceBpm = 0.0f;    // the pad's SRC BPM; used above 1
    double detectedBpm = 0.0;  // the analysis' tempo times the sample's tempo factor
    int slice = -1;            // -1: the whole sample
    juce::String keyText;      // empty without a detected key
    juce::String bankTuneText; // empty when the bank is not retuned
};

/** "44.1 kHz  STEREO  24-BIT  1.250 s  ~120.00 BPM  SLICE 3  KEY ...  BANK ...": the rate, the
    channels, the bits when known, the region's length (ms below 1 s, three decimals below 10 s,
    two from there), the tempo (the pad's own, else "~" and the detected one), the slice, key
    and bank tune when there are some. */
juce::String sampleInfoLine (const SampleFacts& facts);

/** The name the display's header shows for a pad: "LOADING..." while a load for the pad is
    pending (loadPending, the loader's flag) or its record says loading, "MISSING: " and the
    file's name, "ERROR: " and the load error, "- EMPTY PAD -", else the display name. alert is
    set for the missing and failed states. */
juce::String padHeaderText (const PadRecord& record, bool loadPending, bool& alert);

/** True while a status line taken at shownAt (ms) still shows at now: for 5 s, when it has text. */
bool statusLineShowing (const juce::String& text, double shownAt, double now) noexcept;

} // namespace tsr::ui
