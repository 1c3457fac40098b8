#pragma once

#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The HELP page: quick help and the keys that open the About pages. For now an empty page. */
class HelpPanel : public juce::Component
{
public:
    explicit HelpPanel (EditorServices& services);
    ~HelpPanel() override;

    /** Asks for About page 0, 1 or 2. */
    std::function<void (int page)> onOpenPage;

private:
    EditorServices& services;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpPanel)
};

} // namespace tsr::ui
