#pragma once

#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The sequencer page, also shown large inside the sequencer layer. For now an empty page. */
class SeqPanel : public juce::Component, public Refreshable
{
public:
    explicit SeqPanel (EditorServices& services);
    ~SeqPanel() override;

    void refresh() override {}
    /** Large mode inside the sequencer layer. */
    void setExpanded (bool shouldBeExpanded) { expanded = shouldBeExpanded; }
    bool isExpanded() const noexcept { return expanded; }

private:
    bool expanded = false;
    EditorServices& services;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqPanel)
};

} // namespace tsr::ui
