#pragma once

#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The large sequencer editor over the whole chassis, hidden until opened. For now an empty layer
    with its close hook. */
class SeqEditorLayer : public juce::Component
{
public:
    explicit SeqEditorLayer (EditorServices& services);
    ~SeqEditorLayer() override;

    /** MAIN SCREEN and Esc. */
    std::function<void()> onClose;

private:
    EditorServices& services;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqEditorLayer)
};

} // namespace tsr::ui
