#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsr
{

/** The 1400 by 900 body of the instrument; every control of the face is its child. Its look
    comes from the editor through onPaint. */
class Chassis : public juce::Component
{
public:
    Chassis();
    ~Chassis() override;

    std::function<void (juce::Graphics&)> onPaint;

    void paint (juce::Graphics& g) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Chassis)
};

} // namespace tsr
