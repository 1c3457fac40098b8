/*
 * Turns plain values into the strings printed on the instrument's face. The page, sample bank and
 * trigger source indices are clamped before they pick a title, letter or name, while a note
 * outside 0..127 and a negative slot give a placeholder instead. padDetailLine is the one composed
 * text: it joins midiNoteText, parameter texts and an optional key with the shared gap. No
 * function keeps state between calls.
 */
#include "ui/editor/ChassisText.h"

#include "engine/model/PadParamRules.h"
#include "engine/model/PadTable.h"
#include "engine/model/SampleBankTable.h"
#include "update/UpdateCheck.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace tsr::ui
{

namespace
{
// Parameter rows the detail line shows.
constexpr int volumeParam = 0;

constexpr const char* gap = "    ";
} // namespace

float subtitleX (float wordmarkWidth) noexcept
{
    // The two limits meet at a wordmark 300 wide: 250 still gives 330, 340 gives 370.
    return std::max (330.0f, wordmarkWidth + 30.0f);
}

juce::String engineLine()
{
    return juce::String ("32-BIT FLOAT ENGINE   ") + runningVersion;
}

juce::String pageTitle (int page)
{
    static const char* const titles[] = {"PAD", "FX CHAIN", "SEQUENCER", "MIDI", "PROJECT", "HELP"};
    return titles[juce::jlimit (0, 5, page)];
}

juce::String padsTitle (bool sampleBankView, int sampleBank, bool instrument, int octave)
{
    // The sample bank view wins over INSTRUMENT when both are on. Bank 2 prints as C; the clamp
    // keeps the letter within A..H.
    if (sampleBankView)
        return "SAMPLES  -  BANK " +
               juce::String::charToString ((juce::juce_wchar) ('A' + juce::jlimit (0, 7, sampleBank))) +
               "  (CTRL)";
    // juce::String writes the minus itself, so only a positive octave needs a sign added: +2, 0,
    // -1.
    if (instrument)
        return "OCT " + juce::String (octave > 0 ? "+" : "") + juce::String (octave);
    return "PADS";
}

juce::String midiNoteText (int note)
{
    if (note < 0 || note > 127)
        return "-";
    // The last argument is the octave number given to note 60, so note 36 reads C3.
    return juce::MidiMessage::getMidiNoteName (note, true, true, 5);
}

juce::String triggerSourceName (int source)
{
    static const char* const names[] = {"MOUSE", "KEYS", "MIDI", "SEQ", "REPEAT"};
    return names[juce::jlimit (0, 4, source)];
}

juce::String lastHitText (int pad, int velocity)
{
    return padCode (pad) + " VEL " + juce::String (velocity);
}

juce::String padNameText (const juce::String& displayName)
{
    return displayName.isEmpty() ? juce::String ("empty pad") : displayName;
}

juce::String padDetailLine (const PadDetail& pad)
{
    const auto text = [&pad] (int param) { return paramValueToText (param, pad.values[(size_t)param]); };
    juce::String line;
    line << "NOTE " << midiNoteText (pad.note) << gap << text (playModeParam) << gap << text (voiceModeParam)
         << gap << "CHOKE " << text (chokeParam) << gap << "VOL " << text (volumeParam);
    if (pad.key.has_value())
    {
        // TUNE and the bank's tune are in semitones, FINE in cents: 2, -25 and 0.5 give 2 - 0.25 +
        // 0.5 = 2.25 semitones.
        const float offset =
            pad.values[(size_t)tuneParam] + pad.values[(size_t)fineParam] / 100.0f + pad.bankTune;
        line << gap << "KEY " << keyDisplayText (*pad.key, offset);
    }
    return line;
}

juce::String padPathText (const juce::String& filePath)
{
    return filePath.isEmpty() ? juce::String ("drop a file on a pad, or press LOAD") : filePath;
}

juce::String slotCodeText (int slot)
{
    return slot < 0 ? juce::String ("-") : sampleSlotName (slot);
}

juce::String slotNameText (int slot, const juce::String& name)
{
    return slot < 0 ? juce::String ("no sample chosen") : name;
}

juce::String sampleBankSummary (int filledSlots, std::optional<double> seconds, double bpm)
{
    juce::String line;
    line << filledSlots << " sample(s) in the banks";
    if (seconds.has_value())
    {
        // The tempo is nested under the length, so a slot without a length shows neither. A bpm of
        // 1 or less counts as unknown and is left out.
        line << gap << juce::String (*seconds, 2) << " s";
        if (bpm > 1.0)
            line << gap << juce::String (bpm, 2) << " BPM";
    }
    return line;
}

juce::String sampleBankHint()
{
    return "Ctrl+click a pad: that sample (CHOP, FX chain)    Ctrl+bank key: sample bank    "
           "Ctrl+right-click: more";
}

} // namespace tsr::ui
