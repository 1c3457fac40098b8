#pragma once

#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tsr::ui
{

/** The one factory of the pad and effect pages' parameter controls: a switch for a choice or
    on/off parameter, a knob for every other, showing the table's short label. The index is
    clamped into the table. */
std::unique_ptr<juce::Component> makeParamControl (EditorServices& services, int paramIndex, bool compact);

/** The width a control of the parameter wants at scale 1: 62 for a knob, 72 for an on/off
    switch, 84 for a choice switch. */
int paramControlNaturalWidth (int paramIndex) noexcept;

/** Whether the parameter's control is a switch (choice list or on/off). */
bool isSwitchParam (int paramIndex) noexcept;

/** The parameter a control made by makeParamControl edits; -1 for any other component. */
int paramIndexOfControl (const juce::Component& control) noexcept;

} // namespace tsr::ui
