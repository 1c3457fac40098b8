#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsr
{

/** The clickable area over the wordmark that opens the About overlay. */
class LogoHotspot : public juce::Component, public juce::SettableTooltipClient
{
public:
    LogoHotspot();

    std::function<void()> onClick;

    void mouseUp (const juce::MouseEvent& e) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoHotspot)
};

} // namespace tsr
