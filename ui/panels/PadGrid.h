#pragma once

#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The 4 by 4 pads of the shown bank. For now an empty face that follows the refresh walk. */
class PadGrid : public juce::Component, public Refreshable
{
public:
    explicit PadGrid (EditorServices& services);
    ~PadGrid() override;

    void refresh() override {}

private:
    EditorServices& services;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadGrid)
};

} // namespace tsr::ui
