/*
 * Supplies two pictures of the sample display: a pair of panels, one with a loaded pad above one
 * with an empty pad, and the whole editor while a load is under way. Each subject carries a
 * function that builds its component on demand. The sample in both is computed here, so the
 * pictures depend on no audio file.
 */
#include "DisplayGallery.h"
#include "EditorSubject.h"
#include "QuietServices.h"

#include "engine/model/PadParamRules.h"
#include "processor/TSRProcessor.h"
#include "ui/editor/TSREditor.h"
#include "ui/panels/DisplayPanel.h"

#include <cmath>

namespace tsr::snapshot
{
namespace
{
/** Two seconds of a decaying stereo tone with a second hit halfway, so the envelope and the
    RMS band both have a shape. */
SampleAsset::Ptr syntheticSample()
{
    constexpr double rate = 44100.0;
    // This gives 88200 frames, and the sample positions used further down have to stay within
    // them.
    const int frames = (int)(2.0 * rate);
    juce::AudioBuffer<float> audio (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        // Time restarts at the second hit. The first starts at 0.95 and has faded to about 0.017
        // after one second; the second then jumps to 0.6.
        const double sinceHit = t < 1.0 ? t : t - 1.0;
        const double level = std::exp (-4.0 * sinceHit) * (t < 1.0 ? 0.95 : 0.6);
        audio.setSample (0, i, (float)(level * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)));
        audio.setSample (1, i, (float)(level * std::sin (2.0 * juce::MathConstants<double>::pi * 165.0 * t)));
    }
    auto asset = new SampleAsset (audio, rate, "Synth Tone", {});
    asset->bitsPerSample = 24;
    asset->analyse();
    return asset;
}

struct DisplayPair : juce::Component
{
    DisplayPair()
    {
        auto& table = processor.padTable;
        // The positions are nested so that no two marks coincide: 8000, loop start 30000, playhead
        // 52000, loop end 70000, 80000.
        table.setPadSample (0, syntheticSample(), 8000, 80000);
        table.row (0).setValue (paramIndexForId ("loopmode"), 1.0f);
        table.row (0).loopStart.store (30000);
        table.row (0).loopEnd.store (70000);
        table.row (0).playhead.store (52000.0f);
        processor.setStatus ("Loaded Synth Tone onto A01.");
        loaded.refresh();
        auto& wave = loaded.getWaveform();
        wave.markers.push_back ({20000, 0xffffc040, "1", false, false});
        // Frame 44100 is one second in, exactly on the second hit. The three markers carry
        // different pairs of flags, so each combination used here shows in the picture.
        wave.markers.push_back ({44100, 0xff40d0ff, "2", true, false});
        wave.markers.push_back ({60000, 0xffff6080, "3", false, true});

        // Both panels share one processor; the second is empty because pad 5 was given no sample.
        emptyServices.selected = 5;
        empty.refresh();
        addAndMakeVisible (loaded);
        addAndMakeVisible (empty);
    }

    void resized() override
    {
        // The heights add up to the subject's 490: three gaps of 10 and two panels of 230. A
        // change to one needs the other changed too.
        auto area = getLocalBounds().reduced (10);
        loaded.setBounds (area.removeFromTop (230));
        area.removeFromTop (10);
        empty.setBounds (area.removeFromTop (230));
        loaded.refresh();
        empty.refresh();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202224)); }

    // The order of these members matters: the services refer to the processor and the panels to
    // the services, so each must be built after, and destroyed before, what it refers to.
    TSRProcessor processor;
    QuietServices loadedServices{processor};
    QuietServices emptyServices{processor};
    ui::DisplayPanel loaded{loadedServices};
    ui::DisplayPanel empty{emptyServices};
};
} // namespace

SnapshotSubject displaySubject()
{
    return {"display", 760, 490, [] { return std::make_unique<DisplayPair>(); }};
}

SnapshotSubject displayLoadingSubject()
{
    return {"display-loading", TSREditor::chassisWidth, TSREditor::chassisHeight,
            []
            {
                return makeEditorPicture (
                    [] (TSREditor& editor)
                    {
                        // The selected pad plays a sample while a long file dropped onto it is
                        // still being read: the picture is taken before any answer could come.
                        auto& processor = dynamic_cast<TSRProcessor&> (*editor.getAudioProcessor());
                        processor.padTable.setPadSample (0, syntheticSample(), 0, 88200);
                        // Nothing here finishes the load that this begins, so the pad stays in its
                        // loading state with its old sample in place.
                        processor.padLoader.beginPadLoad (0);
                    });
            }};
}

} // namespace tsr::snapshot
