#pragma once

#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The FX page: the effect chain being edited. For now an empty page. */
class FxPanel : public juce::Component, public Refreshable
{
public:
    explicit FxPanel (EditorServices& services);
    ~FxPanel() override;

    void refresh() override {}

private:
    EditorServices& services;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPanel)
};

} // namespace tsr::ui
