#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tsr::ui
{

/** A length as the sample editor writes it: from one second up "1.250 s", below it "250.0 ms". */
juce::String formatSeconds (double seconds);

/** A typed position in samples: "12000" samples, "1.25 s" or "1.25s" seconds, "250 ms"
    milliseconds, each at the given rate. Signs and letters inside the number are dropped, so
    "-5" reads as 5. The number ends at a second decimal point: "1.2.3" reads as 1.2. A text
    without any digit gives nothing, so a stray word never moves a position to the start. */
std::optional<double> parseTimeText (const juce::String& text, double rate);

} // namespace tsr::ui
