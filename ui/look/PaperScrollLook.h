#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** Scroll bars on paper: a hairline track and an ink thumb, lighter while the pointer is over
    it or drags it. Everything else is the framework's look. */
class PaperScrollLook : public juce::LookAndFeel_V4
{
public:
    ~PaperScrollLook() override;

    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool vertical,
                        int thumbStart, int thumbSize, bool mouseOver, bool mouseDown) override;
};

} // namespace tsr::ui
