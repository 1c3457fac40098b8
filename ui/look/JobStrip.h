#pragma once

#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The strip that shows the running background job with its CANCEL key; hidden while no job runs.
    For now an empty strip. */
class JobStrip : public juce::Component, public Refreshable
{
public:
    explicit JobStrip (EditorServices& services);
    ~JobStrip() override;

    void refresh() override {}

private:
    EditorServices& services;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JobStrip)
};

} // namespace tsr::ui
