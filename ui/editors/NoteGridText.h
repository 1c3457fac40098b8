#pragma once

#include "engine/model/PatternStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace tsr::ui
{

// The texts and small rules of the note grid that need no component: tested as tables.

/** The GRID division names, index 0..5. */
const juce::StringArray& gridDivisionNames();

/** One GRID step in ticks (3840 / N of a four-beat bar); the division is clamped to 0..5. */
int gridStepTicks (int division) noexcept;

/** bar.beat.sixteenth from 1, with " +" and the rest in ticks when off the sixteenth:
    tick 0 reads 1.1.1, tick 1020 in 4/4 reads 1.2.1 +60. Beats per bar <= 0 count as 4. */
juce::String positionText (int ticks, double beatsPerBar);

/** A length as a number of GRID steps and the division: "2 x 1/16", "1.50 x 1/16". */
juce::String noteLengthText (int lengthTicks, int division);

/** The status line of one note: "NOTE A01   AT 1.2.1   LENGTH 2 x 1/16   VEL 100", with
    "   MUTED" after a muted one. */
juce::String noteStatusText (int pad, const NoteEvent& note, double beatsPerBar, int division);

/** A lane's label: the lane number 1..16 in two digits, a space, the name or "-". */
juce::String laneLabelText (int lane, const juce::String& name);

/** Whether a wheel event comes from a precision touchpad: smooth, smaller than a notch, or
    not a whole number of notches. */
bool isTouchpadWheel (const juce::MouseWheelDetails& wheel) noexcept;

/** The process-wide memory of the touchpad's scroll direction. */
struct TouchpadDirection
{
    double activeUntil = -1.0;
    double lastRead = -1.0e12;
    bool negate = false;

    /** The velocity delta after the system's touchpad direction: while a touchpad is active
        (for 400 ms after its last event) the setting is read at most every 2000 ms, and the
        delta is negated only when the setting exists and says 0. Without the setting (as on
        Linux) the delta stays as the wheel gave it. */
    float apply (const juce::MouseWheelDetails& wheel, float delta, double nowMs,
                 const std::function<std::optional<int>()>& readSetting);
};

} // namespace tsr::ui
