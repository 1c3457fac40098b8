/*
 * Turns a pad's record and sample facts into the texts of the main screen and decides how long a
 * status message stays. The functions keep no state: the caller passes in the clock's time and the
 * pending-load flag.
 */
#include "DisplayText.h"

#include "platform/PlatformPaths.h"

namespace tsr::ui
{

juce::String sampleInfoLine (const SampleFacts& facts)
{
    // A rate of zero or below falls back to 44100, which also keeps the division by rate finite.
    const double rate = facts.sampleRate > 0.0 ? facts.sampleRate : 44100.0;
    juce::String text =
        juce::String (rate / 1000.0, 1) + " kHz  " + (facts.channels > 1 ? "STEREO" : "MONO") + "  ";
    if (facts.bits > 0)
        text << facts.bits << "-BIT  ";

    // At 44100 Hz, 66150 frames read "1.500 s" and 4410 read "100 ms". The unit is chosen before
    // rounding, so 0.9996 s reads "1000 ms".
    const double seconds = facts.regionFrames / rate;
    if (seconds < 1.0)
        text << juce::roundToInt (seconds * 1000.0) << " ms";
    else
        text << juce::String (seconds, seconds < 10.0 ? 3 : 2) << " s";

    if (facts.sourceBpm > 1.0f)
        text << "  " << juce::String (facts.sourceBpm, 2) << " BPM";
    else if (facts.detectedBpm > 1.0)
        text << "  ~" << juce::String (facts.detectedBpm, 2) << " BPM";
    if (facts.slice >= 0)
        text << "  SLICE " << (facts.slice + 1);
    if (facts.keyText.isNotEmpty())
        text << "  KEY " << facts.keyText;
    if (facts.bankTuneText.isNotEmpty())
        text << "  BANK " << facts.bankTuneText;
    return text;
}

juce::String padHeaderText (const PadRecord& record, bool loadPending, bool& alert)
{
    // Cleared first, so the early returns leave no value from an earlier call.
    alert = false;
    // A file on its way to the pad names the pad before the sound it still plays does.
    if (loadPending || record.state == LoadState::loading)
        return "LOADING...";
    if (record.state == LoadState::fileMissing)
    {
        alert = true;
        // Projects made on Windows keep backslash paths: the platform's name operation knows
        // both separators.
        return "MISSING: " + platform::fileNameOf (record.filePath);
    }
    if (record.state == LoadState::loadFailed)
    {
        alert = true;
        return "ERROR: " + record.error;
    }
    const auto name = record.displayName();
    return name.isEmpty() ? juce::String ("- EMPTY PAD -") : name;
}

bool statusLineShowing (const juce::String& text, double shownAt, double now) noexcept
{
    // The limit is exclusive: a text taken at 1000 shows at 5999 and is gone at 6000.
    return text.isNotEmpty() && now - shownAt < 5000.0;
}

} // namespace tsr::ui
