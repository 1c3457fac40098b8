#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace tsr
{

class MidiMapping;
class PadTable;
class SequencerModel;

/** One note to export. Times are in ticks of 960 per quarter note, the sequencer's own
    resolution, so pattern times carry over unchanged. */
struct MidiExportNote
{
    int channel = 1;  // 1 … 16
    int note = 60;    // 0 … 127
    int velocity = 100; // 1 … 127
    double start = 0.0;
    double length = 0.0;
};

/** A format-1 file of 960 ticks per quarter note and two tracks: the tempo and the time
    signature at tick 0 in the first, the notes in the second, which ends at the last
    note-off or at minimumEnd, whichever is later. Out-of-range values are clamped. A bar of
    an odd number of eighths (3.5 beats) is written as 7/8; no bar length as 4/4. */
juce::MidiFile buildMidiFile (const std::vector<MidiExportNote>& notes, double bpm, double beatsPerBar,
                              double minimumEnd);

/** The current pattern as a file at least one pattern long: every unmuted note of the pads in
    use, at its swung start, on the pad's MIDI note (with channelSelectsBank, bank b on channel
    b + 1, at most 16, and the bank position's note). Notes of pads without a MIDI note are
    left out and counted in leftOut when given. Message thread. */
void patternToMidiFile (juce::MidiFile& result, const SequencerModel& sequencer, const MidiMapping& mapping,
                        const PadTable& pads, double bpm, int* leftOut = nullptr);

/** Writes the file as a Standard MIDI File. The file is written beside the target and takes
    its place only when complete, so a failure leaves an existing file as it was. False with
    "Cannot write " and the path, or "MIDI export failed.", in error. */
bool writeMidiFile (const juce::MidiFile& file, const juce::File& target, juce::String& error);

} // namespace tsr
