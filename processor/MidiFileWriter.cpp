/*
 * Turns the current pattern into a two-track MIDI file and saves it. patternToMidiFile gathers the
 * notes and hands them to buildMidiFile, which clamps them and adds tempo and metre; writeMidiFile
 * then stores the result through a FileReplacer. Times stay in ticks throughout, except for the
 * swing step, which works in beats.
 */
#include "MidiFileWriter.h"

#include "FileReplacer.h"
#include "engine/midi/MidiMapping.h"
#include "engine/model/PadTable.h"
#include "engine/model/SequencerModel.h"

#include <algorithm>
#include <cmath>

namespace tsr
{
namespace
{
struct TimeSignature
{
    int numerator = 4;
    int denominator = 4;
};

TimeSignature timeSignatureOf (double beatsPerBar)
{
    // The negated test sends NaN to the 4/4 default as well.
    if (! (beatsPerBar > 0.0))
        return {};

    // The bar is rounded to whole eighths, and a leftover half quarter selects the /8 form: 3.5
    // beats give 7 eighths and 7/8, while 3 beats give 6 eighths, a whole 3 quarters, and 3/4.
    const double eighths = std::round (2.0 * beatsPerBar);
    const double quarters = eighths / 2.0;
    if (std::abs (quarters - std::round (quarters)) > 1.0e-6)
        return {std::clamp ((int)eighths, 1, 64), 8};
    return {std::clamp ((int)std::round (quarters), 1, 32), 4};
}
} // namespace

juce::MidiFile buildMidiFile (const std::vector<MidiExportNote>& notes, double bpm, double beatsPerBar,
                              double minimumEnd)
{
    const auto signature = timeSignatureOf (beatsPerBar);
    // The floor of 20 bpm avoids dividing by zero and gives at most 3,000,000 microseconds, which
    // fits the tempo event's 24 bits.
    const int microsPerQuarter = (int)std::lround (60000000.0 / std::max (bpm, 20.0));

    juce::MidiMessageSequence tempoTrack;
    tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (microsPerQuarter), 0.0);
    tempoTrack.addEvent (juce::MidiMessage::timeSignatureMetaEvent (signature.numerator, signature.denominator), 0.0);

    juce::MidiMessageSequence noteTrack;
    double end = minimumEnd;
    for (const auto& n : notes)
    {
        const int channel = std::clamp (n.channel, 1, 16);
        const int note = std::clamp (n.note, 0, 127);
        // A note-on of velocity 0 means note-off in MIDI, hence the minimum of 1.
        const int velocity = std::clamp (n.velocity, 1, 127);
        const double on = std::max (n.start, 0.0);
        // At least one tick keeps the note-off after its note-on.
        const double off = on + std::max (n.length, 1.0);
        noteTrack.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8)velocity), on);
        noteTrack.addEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8)0), off);
        end = std::max (end, off);
    }
    // Pairs each note-on with its note-off; a key struck again while still sounding gets an extra
    // note-off at the second strike. The end-of-track event that follows keeps any silence after
    // the last note, up to minimumEnd.
    noteTrack.updateMatchedPairs();
    noteTrack.addEvent (juce::MidiMessage::endOfTrack(), end);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (tempoTrack);
    file.addTrack (noteTrack);
    return file;
}

void patternToMidiFile (juce::MidiFile& result, const SequencerModel& sequencer, const MidiMapping& mapping,
                        const PadTable& pads, double bpm, int* leftOut)
{
    const double beatsPerBar = sequencer.beatsPerBar.load();
    const auto end = sequencer.patternLengthTicks (beatsPerBar);
    const bool bankChannels = mapping.channelSelectsBank.load();
    int skipped = 0;

    std::vector<MidiExportNote> notes;
    if (const auto* pattern = sequencer.currentPattern())
    {
        const int padsInUse = pads.getNumBanks() * PadTable::padsPerBank;
        for (int p = 0; p < padsInUse; ++p)
        {
            for (const auto& [slot, event] : pattern->laneEvents (p))
            {
                juce::ignoreUnused (slot);
                // A note that starts before the pattern's end keeps its full length, so the file
                // can run past the pattern.
                if (event.muted || event.start >= end)
                    continue;

                // Banks from the sixteenth on share channel 16. In bank mode the note is looked up
                // by position within the bank, otherwise by the overall pad number.
                const int channel = bankChannels ? std::min (p / PadTable::padsPerBank + 1, 16) : 1;
                const int notePad = bankChannels ? p % PadTable::padsPerBank : p;
                const int note = mapping.padNotes[(size_t)notePad].load();
                if (note < 0)
                {
                    ++skipped;
                    continue;
                }
                // applySwing takes and returns beats, hence the division and the multiplication
                // around it; the length is not swung.
                notes.push_back ({channel, note, event.velocity,
                                  sequencer.applySwing (event.start / (double)ticksPerBeat) * ticksPerBeat,
                                  (double)event.length});
            }
        }
    }

    if (leftOut != nullptr)
        *leftOut = skipped;
    result = buildMidiFile (notes, bpm, beatsPerBar, end);
}

bool writeMidiFile (const juce::MidiFile& file, const juce::File& target, juce::String& error)
{
    FileReplacer replacer (target);
    if (! replacer.checkOpen (error))
        return false;

    // The 1 selects format 1, whose tracks play together.
    const bool written = file.writeTo (*replacer.stream(), 1);
    return replacer.commit (written, "MIDI export failed.", error);
}

} // namespace tsr
