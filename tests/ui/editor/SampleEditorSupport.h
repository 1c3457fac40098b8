#pragma once

#include "EditorTestSupport.h"
#include "ui/editors/SampleEditor.h"

#include <cmath>

namespace tsr::test
{

/** A sample whose content is known: a click (a short full-scale burst) on every beat at the
    tempo, analysed as a loader would, so its slices and overview are there. */
inline SampleAsset::Ptr clickTrack (double seconds, double rate = 44100.0, double bpm = 120.0,
                                    int channels = 1, const juce::String& name = "clicks")
{
    const int frames = (int)std::lround (seconds * rate);
    juce::AudioBuffer<float> audio (channels, std::max (1, frames));
    audio.clear();
    const int beat = (int)std::lround (rate * 60.0 / bpm);
    for (int start = 0; start < frames; start += beat)
        for (int i = 0; i < 200 && start + i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                audio.setSample (c, start + i, (i % 2 == 0 ? 0.9f : -0.9f) * (1.0f - i / 200.0f));
    SampleAsset::Ptr asset = new SampleAsset (audio, rate, name, {});
    asset->analyse();
    return asset;
}

/** A live processor and a sample editor on recording services, laid out at the size the
    editor shell gives it; the fake machine's clocks stand still. */
class SampleEditorFixture : public ::testing::Test
{
protected:
    SampleEditorFixture()
    {
        editor->setBounds (0, 0, ui::SampleEditor::designWidth, ui::SampleEditor::designHeight);
    }

    /** Puts the sample on a pad with region [start, end) (end 0: the whole sample). */
    void load (int pad, SampleAsset::Ptr asset, int start = 0, int end = 0)
    {
        processor->padTable.setPadSample (pad, asset, start, end);
    }

    juce::Component& control (const juce::String& legend)
    {
        auto* c = editor->findControl (legend);
        EXPECT_NE (c, nullptr) << legend;
        static juce::Component none;
        return c != nullptr ? *c : none;
    }

    FakeEnvironment machine;
    ui::EditorEnvironment::ScopedEnvironment installed{machine};
    std::unique_ptr<TSRProcessor> processor = std::make_unique<TSRProcessor>();
    RecordingServices services{*processor};
    std::unique_ptr<ui::SampleEditor> editor = std::make_unique<ui::SampleEditor> (services);
};

} // namespace tsr::test
