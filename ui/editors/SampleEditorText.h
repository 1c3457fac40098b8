#pragma once

#include <juce_core/juce_core.h>

namespace tsr::ui
{

/** What decides whether entering CHOP slices a sample by itself. */
struct AutoSliceFacts
{
    bool chop = false;
    bool hasAsset = false;
    bool hasMarkers = false;
    bool hasProposal = false;
    double sampleRate = 0.0;
    int length = 0;
    bool slicedBefore = false; // this editor already sliced the sample once
};

/** A sample is sliced by itself once per editor, only in CHOP, only while it has neither
    markers nor a proposal, and only when it lasts longer than 0.3 seconds. */
bool shouldAutoSlice (const AutoSliceFacts& facts) noexcept;

/** The status line after a mode switch or an opening. found: the automatic slicing gave two
    slices or more. */
juce::String modeStatusText (bool hasAsset, int mode, bool found, int sliceCount,
                             const juce::String& padCode);

/** The step guide over control row 0, 1 or 2 in a mode. */
juce::String stepGuideText (int mode, int row);

/** The facts of the sample the info line shows. */
struct InfoFacts
{
    bool hasAsset = false;
    int mode = 1;
    juce::String padCode;  // the shown pad
    juce::String slotName; // the pool slot holding the sample; empty for none
    juce::String name;
    double sampleRate = 0.0;
    int numChannels = 1;
    int length = 0;
    juce::String keyText; // empty when the key estimate is not valid
    int sliceCount = 0;
    bool proposed = false;
    juce::String selectedPadCode;
};

juce::String infoLeftText (const InfoFacts& facts);
juce::String infoRightText (const InfoFacts& facts);

} // namespace tsr::ui
