#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The look and feel the editor installs on its whole face. For now the framework's own
    drawing. */
class TSRLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TSRLookAndFeel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TSRLookAndFeel)
};

} // namespace tsr::ui
