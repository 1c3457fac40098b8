#pragma once

#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The MIDI page: options, pad notes, bindings and profiles. For now an empty page. */
class MidiPanel : public juce::Component, public Refreshable
{
public:
    explicit MidiPanel (EditorServices& services);
    ~MidiPanel() override;

    void refresh() override {}

private:
    EditorServices& services;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPanel)
};

} // namespace tsr::ui
