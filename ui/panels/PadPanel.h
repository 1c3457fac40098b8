#pragma once

#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The PAD page: voice parameters of the selected pad. For now an empty page. */
class PadPanel : public juce::Component, public Refreshable
{
public:
    explicit PadPanel (EditorServices& services);
    ~PadPanel() override;

    void refresh() override {}

private:
    EditorServices& services;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadPanel)
};

} // namespace tsr::ui
