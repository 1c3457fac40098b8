#pragma once

#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The PROJECT page: banks, files, rendering and display options. For now an empty page with the
    hooks the editor answers. */
class ProjectPanel : public juce::Component, public Refreshable
{
public:
    explicit ProjectPanel (EditorServices& services);
    ~ProjectPanel() override;

    void refresh() override {}
    std::function<void (bool lcd)> onThemeChange;
    std::function<void (float scale)> onScaleChange;
    std::function<void (int mode)> onPadLightChange;

private:
    EditorServices& services;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectPanel)
};

} // namespace tsr::ui
