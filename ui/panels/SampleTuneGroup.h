#pragma once

#include "ui/editor/EditorServices.h"
#include "ui/look/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** Tunes the whole sample file the selected pad plays: every pad and slice of that file
    follows at once. The tune is kept in the project's slice store under the sample's key and
    on the sample itself, where the voices read it. */
class SampleTuneGroup : public juce::Component, public Refreshable
{
public:
    explicit SampleTuneGroup (EditorServices& services);
    ~SampleTuneGroup() override;

    /** The DATA wheel's hold on SAMPLE FINE (fine) or SAMPLE TUNE. */
    FocusTarget focusFor (bool fine);

    void refresh() override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    Knob& tuneKnob() noexcept { return tune; }
    Knob& fineKnob() noexcept { return fine; }
    const juce::String& keyText() const noexcept { return key; }
    const juce::String& detectedText() const noexcept { return detected; }
    const juce::String& padText() const noexcept { return padLine; }

private:
    void store();
    Knob& knobFor (bool isFine) noexcept { return isFine ? fine : tune; }

    EditorServices& services;
    Knob tune{"SAMPLE TUNE"}, fine{"SAMPLE FINE"};
    juce::String key{"-"}, detected, padLine;
    juce::Rectangle<int> textArea;
    bool held[2] = {false, false}; // a hand is on the tune / fine dial: refresh leaves it alone

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleTuneGroup)
};

} // namespace tsr::ui
