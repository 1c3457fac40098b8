#pragma once

#include "ui/editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

// The right-click menus of the parameter controls, built and handled apart so the editor only
// shows them and a test reads and answers them without a menu on the screen. Message thread.

/** The menu of pad parameter p (clamped) edited on row (pad or sample-slot row). */
juce::PopupMenu buildPadParamMenu (TSRProcessor& processor, int paramIndex, int row);

/** Carries out a choice of that menu; 0 (dismissed) and unknown ids do nothing. The row and
    bank are those of the moment the menu opened. */
void handlePadParamMenuResult (EditorServices& services, int paramIndex, int row, int result);

/** The DATA wheel's hold on a bank's tune (semitones) or fine (cents). */
FocusTarget bankTuneFocus (TSRProcessor& processor, int bank, bool fine);

/** The menu of a host parameter knob; an empty menu for an id that is not a host parameter. */
juce::PopupMenu buildHostParamMenu (TSRProcessor& processor, const juce::String& paramId);

void handleHostParamMenuResult (TSRProcessor& processor, const juce::String& paramId, int result);

} // namespace tsr::ui
