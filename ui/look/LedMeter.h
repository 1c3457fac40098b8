#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsr::ui
{

/** A column of LED segments showing a peak level from -48 dB (bottom) to 0 dB (top); the top
    segment also lights while the clip indicator is set. */
class LedMeter : public juce::Component
{
public:
    LedMeter();

    std::function<float()> level; // linear peak level
    std::function<bool()> clip;   // clip indicator
    int segments = 12;

    /** The level in dB the meter shows: 20 log10 (level), not below -60; -60 without a level. */
    static float levelDb (float linear) noexcept;

    /** The level at which segment i of n (0 at the bottom) lights. */
    static float threshold (int segment, int count) noexcept;

    /** Whether segment i of n is lit at a level in dB with the clip indicator as given. */
    static bool isLit (int segment, int count, float db, bool clipped) noexcept;

    /** The lit segments the meter shows now, one bit each from the bottom. */
    juce::uint64 litSegments() const;

    /** Repaints the meter when the segments it would light differ from those it last painted:
        a level that moves within a segment shows nothing new. */
    void followLevel();

    void paint (juce::Graphics& g) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedMeter)

private:
    juce::uint64 painted = ~(juce::uint64)0; // none yet
};

} // namespace tsr::ui
