#pragma once

#include "update/UpdateManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The update dialog over the whole chassis, hidden until opened. For now an empty sheet
    that keeps its manager. */
class UpdateOverlay : public juce::Component
{
public:
    explicit UpdateOverlay (UpdateManager& manager);

    /** Shows the dialog in front and takes the keyboard focus. */
    void open();

    bool setupOpen = false; // the installer was started from this dialog

private:
    UpdateManager& manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateOverlay)
};

} // namespace tsr::ui
