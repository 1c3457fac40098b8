/*
 * Decides whether a sample is sliced unasked and words the editor's status, guide and info lines.
 * The functions work only on the values passed in and keep no state, so equal facts give equal
 * results. Mode 0 stands for TRIM and every other value is worded as CHOP. A missing sample is
 * handled before the facts that describe one are used.
 */
#include "SampleEditorText.h"

#include "SampleTimeText.h"

namespace tsr::ui
{

bool shouldAutoSlice (const AutoSliceFacts& f) noexcept
{
    // The rate is tested before the division by it. At 44100, 22050 frames last 0.5 seconds and
    // qualify, while 4410 frames last 0.1 and do not.
    return f.chop && f.hasAsset && !f.hasMarkers && !f.hasProposal && f.sampleRate > 0.0 &&
           f.length / f.sampleRate > 0.3 && !f.slicedBefore;
}

juce::String modeStatusText (bool hasAsset, int mode, bool found, int sliceCount, const juce::String& padCode)
{
    if (!hasAsset)
        return "Pad " + padCode +
               " is empty. LOAD a file (it opens here in CHOP), or hold Ctrl and click a sample.";
    if (mode == 0)
        return "TRIM " + padCode +
               ": drag the S / E flags (L = loop), or type exact values below. Click the waveform to listen.";
    // Reached only in CHOP, so found and sliceCount have no effect on the TRIM text.
    if (found)
        return juce::String (sliceCount) + " slices found. Drag any slice (waveform or strip) onto a pad. "
                                           "Other cuts: change MODE / GRID / "
                                           "SENSITIVITY and press DETECT.";
    return "CHOP: drag any slice onto a pad. DETECT proposes new cuts, double-click adds a marker.";
}

juce::String stepGuideText (int mode, int row)
{
    static const char* const chop[] = {"1   FIND SLICES  -  DETECT proposes them (dashed), APPLY keeps them",
                                       "2   MARKERS  -  double-click adds, drag moves, right-click deletes",
                                       "3   USE THE SLICES  -  drag one onto a pad, all at once, TAP CHOP; "
                                       "TO SEQ / DRAG MIDI: all of them in order"};
    static const char* const trim[] = {"1   PAD REGION  -  drag S / E on the waveform or type exact values",
                                       "2   LOOP  -  drag the L flags (upper part of the waveform)",
                                       "3   SHAPE & USE"};
    // Limits the row to the three texts: -1 gives the first and 5 the last, so the array index
    // stays valid.
    const int r = juce::jlimit (0, 2, row);
    return mode == 0 ? trim[r] : chop[r];
}

juce::String infoLeftText (const InfoFacts& f)
{
    if (!f.hasAsset)
        return "PAD " + f.padCode + "   EMPTY";
    juce::String prefix;
    if (f.mode == 0)
        prefix = "PAD " + f.padCode + "   ";
    else if (f.slotName.isNotEmpty())
        prefix = "SAMPLE " + f.slotName + "   ";
    // An unusable rate gives a length of 0 seconds instead of a division by zero.
    const double seconds = f.sampleRate > 0.0 ? f.length / f.sampleRate : 0.0;
    // Only a channel count of exactly 1 reads MONO. A mono sample at 44100 is shown as 44.1 kHz
    // MONO.
    return prefix + f.name + "   " + juce::String (f.sampleRate / 1000.0, 1) + " kHz " +
           (f.numChannels == 1 ? "MONO" : "ST") + "   " + formatSeconds (seconds);
}

juce::String infoRightText (const InfoFacts& f)
{
    if (!f.hasAsset)
        return {};
    juce::String text;
    if (f.keyText.isNotEmpty())
        text << "KEY " << f.keyText << "     ";
    // In TRIM the slice part is left out, so without a key the text is empty.
    if (f.mode != 0)
        text << f.sliceCount << (f.proposed ? " SLICES PROPOSED" : " SLICES") << "   SELECTED PAD "
             << f.selectedPadCode;
    return text;
}

} // namespace tsr::ui
