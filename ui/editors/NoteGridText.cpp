/*
 * Turns tick positions, lengths and note fields into display strings, and settles the sign of a
 * scroll delta. The text functions keep no state and build on one another: noteStatusText joins
 * positionText and noteLengthText, and the latter divides by gridStepTicks. TouchpadDirection is
 * the stateful part; it asks isTouchpadWheel about each event and lets a touchpad event count for
 * a while afterwards.
 */
#include "NoteGridText.h"

#include "engine/model/PadTable.h"

#include <cmath>

namespace tsr::ui
{

const juce::StringArray& gridDivisionNames()
{
    static const juce::StringArray names{"1/8", "1/8T", "1/16", "1/16T", "1/32", "1/64"};
    return names;
}

int gridStepTicks (int division) noexcept
{
    // Same order as gridDivisionNames. Every entry divides 3840 exactly: 480, 320, 240, 160, 120
    // and 60 ticks.
    constexpr int perBar[] = {8, 12, 16, 24, 32, 64};
    return 3840 / perBar[juce::jlimit (0, 5, division)];
}

juce::String positionText (int ticks, double beatsPerBar)
{
    const double bpb = beatsPerBar > 0.0 ? beatsPerBar : 4.0;
    // At least 1, so a tiny beat count cannot make the divisions below divide by zero. With 4
    // beats, tick 5100 leaves 1260 after one bar, then 300 after one beat, then 60 after one
    // sixteenth: 2.2.2 +60.
    const auto perBar = std::max<long long> (std::llrint (bpb * ticksPerBeat), 1);
    const long long t = ticks;
    const long long bar = t / perBar, r = t % perBar;
    const long long beat = r / ticksPerBeat, r2 = r % ticksPerBeat;
    const long long sixteenth = r2 / 240, rest = r2 % 240;
    auto text = juce::String (bar + 1) + "." + juce::String (beat + 1) + "." + juce::String (sixteenth + 1);
    if (rest != 0)
        text << " +" << juce::String (rest);
    return text;
}

juce::String noteLengthText (int lengthTicks, int division)
{
    const double steps = (double)lengthTicks / gridStepTicks (division);
    const double whole = std::round (steps);
    const auto number =
        std::abs (steps - whole) < 1.0e-6 ? juce::String ((long long)whole) : juce::String (steps, 2);
    return number + " x " + gridDivisionNames()[juce::jlimit (0, 5, division)];
}

juce::String noteStatusText (int pad, const NoteEvent& note, double beatsPerBar, int division)
{
    auto text = "NOTE " + padCode (pad) + "   AT " + positionText (note.start, beatsPerBar) + "   LENGTH " +
                noteLengthText (note.length, division) + "   VEL " + juce::String (note.velocity);
    if (note.muted)
        text << "   MUTED";
    return text;
}

juce::String laneLabelText (int lane, const juce::String& name)
{
    return juce::String (lane + 1).paddedLeft ('0', 2) + " " + (name.isEmpty() ? juce::String ("-") : name);
}

bool isTouchpadWheel (const juce::MouseWheelDetails& wheel) noexcept
{
    const float m = std::max (std::abs (wheel.deltaX), std::abs (wheel.deltaY));
    if (wheel.isSmooth || m < 100.0f / 256.0f)
        return true;
    // A delta of 0.46875 is exactly one notch; 0.6 gives 1.28 and counts as a touchpad.
    const float notches = m * 256.0f / 120.0f;
    return std::abs (notches - std::round (notches)) > 0.02f;
}

float TouchpadDirection::apply (const juce::MouseWheelDetails& wheel, float delta, double nowMs,
                                const std::function<std::optional<int>()>& readSetting)
{
    if (isTouchpadWheel (wheel))
        activeUntil = nowMs + 400.0;
    // A whole-notch event inside the window still takes the touchpad's sign, so direction cannot
    // flip in mid-gesture.
    if (nowMs > activeUntil)
        return delta;
    if (nowMs - lastRead >= 2000.0)
    {
        lastRead = nowMs;
        const auto setting = readSetting != nullptr ? readSetting() : std::nullopt;
        negate = setting.has_value() && *setting == 0;
    }
    return negate ? -delta : delta;
}

} // namespace tsr::ui
