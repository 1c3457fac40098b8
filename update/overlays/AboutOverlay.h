#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsr::ui
{

/** The About overlay with its pages about (0), legal (1) and library licences (2), hidden
    until opened. For now an empty sheet. */
class AboutOverlay : public juce::Component
{
public:
    AboutOverlay();

    /** Clamped to 0..2. */
    void setPage (int newPage);
    int getPage() const noexcept { return page; }

    /** Hides the overlay. */
    void close();

    /** A manual update check ended with an update available. */
    std::function<void()> onUpdateAvailable;

private:
    int page = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutOverlay)
};

} // namespace tsr::ui
