#pragma once

#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The TRIM and CHOP sample editor over the left column, hidden until opened. For now an empty
    sheet with the hooks the editor sets. */
class SampleEditor : public juce::Component, public Refreshable
{
public:
    explicit SampleEditor (EditorServices& services);
    ~SampleEditor() override;

    void refresh() override {}
    /** Shows the pad's sample in mode 0 TRIM or 1 CHOP. */
    void openPad (int pad, int newMode);
    int getShownPad() const noexcept { return shownPad; }

    std::function<void()> onClose; // its close control
    std::function<void()> onLoad;  // load files into the sample banks

    int mode = 0; // 0 TRIM, 1 CHOP
    bool tapChopActive = false;

private:
    int shownPad = -1;
    EditorServices& services;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleEditor)
};

} // namespace tsr::ui
