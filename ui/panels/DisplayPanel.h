#pragma once

#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The display above the soft keys. For now an empty screen that follows the refresh walk. */
class DisplayPanel : public juce::Component, public Refreshable
{
public:
    explicit DisplayPanel (EditorServices& services);
    ~DisplayPanel() override;

    void refresh() override {}
    /** A click on the waveform: the editor opens the selected pad in the sample editor. */
    std::function<void()> onWaveClick;

private:
    EditorServices& services;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayPanel)
};

} // namespace tsr::ui
