#pragma once

#include "processor/TSRProcessor.h"

#include <cmath>
#include <map>

namespace tsr::test
{

/** An analysed sine of the given length, as a loader would hand it over. */
inline SampleAsset::Ptr makeSine (int frames, const juce::String& name = "sine")
{
    juce::AudioBuffer<float> buffer (1, frames);
    for (int i = 0; i < frames; ++i)
        buffer.setSample (
            0, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * (float)i / 44100.0f));
    SampleAsset::Ptr asset = new SampleAsset (buffer, 44100.0, name, juce::File());
    asset->analyse();
    return asset;
}

/** Puts a sine on the pad directly in the model, as a finished load leaves it. */
inline void loadPad (TSRProcessor& p, int pad, int frames = 4410)
{
    p.padTable.setPadSample (pad, makeSine (frames, "pad" + juce::String (pad)), 0, 0);
    const juce::ScopedLock lock (p.padTable.getLock());
    p.padTable.pad (pad).state = LoadState::loaded;
}

/** A pool slot holding a loaded sine (or only the state given). */
inline void fillSlot (TSRProcessor& p, int slot, const juce::String& name, int state = LoadState::loaded)
{
    SampleSlot s;
    s.name = name;
    // A path of this platform's own form: restoring a project stores paths as the platform
    // writes them, and a Linux path would come back with a drive letter under wine.
    s.filePath = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("samples")
                     .getChildFile (name + ".wav")
                     .getFullPathName();
    s.state = state;
    if (state == LoadState::loaded)
        s.asset = makeSine (4410, name);
    p.sampleBanks.setSlot (slot, s);
}

} // namespace tsr::test

#include "EditorTestSupport.h"

namespace tsr::test
{

/** Runs one block of the real engine and returns the output's peak. */
inline float runBlock (TSRProcessor& p, int frames = 512)
{
    juce::AudioBuffer<float> buffer (2, frames);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    return std::max (buffer.getMagnitude (0, 0, frames), buffer.getMagnitude (1, 0, frames));
}

/** RecordingServices that also writes down the pad grid's calls and answers its questions
    as the test sets them. */
struct GridServices : RecordingServices
{
    using RecordingServices::RecordingServices;

    juce::String padBadge (int pad) override { return badges[pad]; }
    bool interceptPadPress (int pad) override
    {
        calls.add ("interceptPadPress " + juce::String (pad));
        return intercept;
    }
    void dropSliceOnPad (int slice, int pad) override
    {
        calls.add ("dropSliceOnPad " + juce::String (slice) + " " + juce::String (pad));
    }
    void editPadSample (int pad) override { calls.add ("editPadSample " + juce::String (pad)); }
    void dropRegionOnPad (int from, int to) override
    {
        calls.add ("dropRegionOnPad " + juce::String (from) + " " + juce::String (to));
    }
    juce::String instrumentKeyLabel (int key) override { return keyLabels[key]; }
    void noteActivity() override { ++activity; }
    bool sampleBankMode() override { return sampleView; }
    void pressSampleSlot (int position) override { calls.add ("pressSampleSlot " + juce::String (position)); }
    void showSampleMenu (int position, juce::Component&) override
    {
        calls.add ("showSampleMenu " + juce::String (position));
    }
    void moveSampleSlot (int from, int position) override
    {
        calls.add ("moveSampleSlot " + juce::String (from) + " " + juce::String (position));
    }
    void dropSampleOnPad (int slot, int pad) override
    {
        calls.add ("dropSampleOnPad " + juce::String (slot) + " " + juce::String (pad));
    }

    std::map<int, juce::String> badges, keyLabels;
    bool intercept = false;
    bool sampleView = false;
    int activity = 0;
};

} // namespace tsr::test
