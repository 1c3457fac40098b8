#pragma once

#include "ParamGroups.h"
#include "SampleTuneGroup.h"
#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The PAD page: the selected pad's 31 voice parameters in six titled groups over three rows,
    and beside the last row the tuning of the whole sample the pad plays. The controls edit the
    pad themselves; the panel lays them out and greys those that have no effect. */
class PadPanel : public juce::Component, public Refreshable
{
public:
    explicit PadPanel (EditorServices& services);
    ~PadPanel() override;

    void refresh() override;
    void resized() override;

    ParamGroups& row (int n) noexcept { return n == 0 ? row1 : (n == 1 ? row2 : row3); }
    SampleTuneGroup& sampleTune() noexcept { return tuneGroup; }
    /** The control of a voice parameter, or nullptr. */
    juce::Component* controlFor (int paramIndex) const;

private:
    EditorServices& services;
    ParamGroups row1, row2, row3;
    SampleTuneGroup tuneGroup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadPanel)
};

} // namespace tsr::ui
