// The slices of the shown sample as notes: TO SEQ writes them into the current pattern, each on
// the lane of the pad that plays it, and DRAG MIDI writes the same timing as a MIDI file that is
// dragged out to the host. A frame s at tempo bpm lies at s / rate x bpm x 16 ticks (960 per
// beat).
#include "SampleEditor.h"

#include "platform/PlatformPaths.h"
#include "platform/PrivateFiles.h"
#include "processor/EditHistory.h"
#include "processor/MidiFileWriter.h"
#include "processor/TSRProcessor.h"
#include "ui/look/EditorEnvironment.h"

#include <algorithm>

namespace tsr::ui
{
namespace
{
// This is 1/32 of a beat. A very short piece, or one whose end equals its start, still becomes a
// note of this length in the pattern.
constexpr int minimumNoteTicks = 30;
constexpr int sequencedVelocity = 100;
constexpr const char* toSeqName = "Slices to sequencer";

// The factor 16 is 960 ticks per beat divided by 60 seconds per minute. At 44100 Hz and 120 BPM,
// 22050 frames are 0.5 s, so 0.5 x 120 x 16 = 960 ticks, one beat. The result is not rounded here;
// the pattern code rounds it and the MIDI export keeps the fraction.
double ticksOf (double frames, double rate, double bpm)
{
    return frames / rate * bpm * 16.0;
}

struct PieceSpan
{
    int first = 0;
    int last = 0;
};

// The span runs from the earliest start to the latest end, in frames, whatever order the pieces
// are in. The list must not be empty, because front() is read first.
template <typename Pieces>
PieceSpan spanOf (const Pieces& pieces)
{
    PieceSpan span{pieces.front().start, 0};
    for (const auto& piece : pieces)
    {
        span.first = std::min (span.first, piece.start);
        span.last = std::max (span.last, piece.end);
    }
    return span;
}
} // namespace

// The result holds one entry per slice: the pad that plays it, or -1. A pad matches when it holds
// the shown sample, carries the slice's index and starts at the slice's first frame. The end is
// not compared, so a pad whose end was trimmed still counts. With allocate, the gaps are filled
// with free pads, but these are only proposed: nothing is put on them here.
std::vector<int> SampleEditor::padsForSlices (const std::vector<std::pair<int, int>>& slices, bool allocate) const
{
    std::vector<int> result (slices.size(), -1);
    auto& processor = services.processor();
    auto& table = processor.padTable;
    {
        const juce::ScopedLock sl (table.getLock());
        const int total = table.getNumBanks() * PadTable::padsPerBank;
        for (int k = 0; k < total; ++k)
        {
            // The scan starts at the active bank and wraps round, so its pads win when several
            // play the same slice. With three banks and bank 1 active, the order is 1, 2, 0.
            const int pad = (k + table.getActiveBank() * PadTable::padsPerBank) % total;
            const auto& record = table.pad (pad);
            const int i = record.slice;
            if (record.asset != shownAsset || i < 0 || i >= (int)slices.size() || result[(size_t)i] >= 0)
                continue;
            // The index alone is not enough: after the sample is cut differently, the same number
            // can stand for another place in it.
            if (table.row (pad).regionStart.load() == slices[(size_t)i].first)
                result[(size_t)i] = pad;
        }
    }
    if (!allocate)
        return result;

    int from = services.selectedPad();
    for (auto& pad : result)
    {
        if (pad >= 0)
            continue;
        int p = table.nextFreePad (from);
        // Picks made in this loop are not in the table yet, so the result itself is searched to
        // keep two slices off one pad. A pad still waiting for a load is passed over too.
        while (p >= 0 && (processor.padLoader.isLoadPending (p) ||
                          std::find (result.begin(), result.end(), p) != result.end()))
            p = table.nextFreePad (p + 1);
        // With no free pad left, the remaining entries stay -1, which callers must check for.
        if (p < 0)
            break;
        pad = p;
        from = p + 1;
    }
    return result;
}

// Unlike padsForSlices, this ignores slice indices and goes by region alone, so it also finds
// pieces the user trimmed by hand. The pieces come back in the order of their start in the sample,
// not in pad order.
std::vector<SampleEditor::PieceOnPad> SampleEditor::padsPlayingPieces() const
{
    std::vector<PieceOnPad> pieces;
    if (shownAsset == nullptr)
        return pieces;
    auto& table = services.processor().padTable;
    const int length = shownAsset->length;
    {
        const juce::ScopedLock sl (table.getLock());
        const int total = table.getNumBanks() * PadTable::padsPerBank;
        for (int k = 0; k < total; ++k)
        {
            const int pad = (k + table.getActiveBank() * PadTable::padsPerBank) % total;
            if (table.pad (pad).asset != shownAsset)
                continue;
            const int start = table.row (pad).regionStart.load();
            const int end = std::max (start, table.row (pad).regionEnd.load());
            // A pad that plays the whole sample is not a piece of it.
            if (start <= 0 && end >= length)
                continue;
            // Only one pad is kept for each start frame: the first one met, which favours the
            // active bank. Two pads that start at frame 4000 with different ends give one piece.
            if (std::any_of (pieces.begin(), pieces.end(), [start] (const PieceOnPad& p) { return p.start == start; }))
                continue;
            pieces.push_back ({pad, start, end});
        }
    }
    std::stable_sort (pieces.begin(), pieces.end(),
                      [] (const PieceOnPad& a, const PieceOnPad& b) { return a.start < b.start; });
    return pieces;
}

//==============================================================================
void SampleEditor::slicesToSequencer()
{
    if (shownAsset == nullptr)
        return;
    // This comes before currentSlices, here as in dragMidiOut, so that the slices are read as they
    // stand after it.
    applyProposal();
    cancelAssign();
    const auto slices = currentSlices();
    if (slices.empty())
        return;
    // Nothing is allocated yet: this lookup only tells how many slices already have a pad, which
    // decides whether the user must be asked.
    const auto have = padsForSlices (slices, false);
    const int onPads = (int)std::count_if (have.begin(), have.end(), [] (int p) { return p >= 0; });
    // When every slice has its pad there is nothing to choose, so the notes are written at once,
    // on those pads and with the slices' own bounds.
    if (onPads == (int)slices.size())
    {
        std::vector<PieceOnPad> pieces;
        for (size_t i = 0; i < slices.size(); ++i)
            pieces.push_back ({have[i], slices[i].first, slices[i].second});
        writePiecesToSequencer (pieces, 0, true);
        return;
    }

    // Some slices lack a pad. If no other pad plays a piece either, all slices are sequenced
    // without a question; otherwise the user's own pads and the slices are two different answers.
    const auto mine = padsPlayingPieces();
    if (mine.empty())
    {
        sequenceAllSlices();
        return;
    }
    const int n = (int)slices.size();
    juce::String message;
    message << (int)mine.size() << (mine.size() == 1 ? " pad already plays a piece" : " pads already play pieces")
            << " of this sample, with their own settings and effects - but "
            << (onPads > 0 ? "only " + juce::String (onPads) + " of the " + juce::String (n) +
                                 " slices here are on pads"
                           : "none of the " + juce::String (n) + " slices here is on a pad (they are cut elsewhere)")
            << ". Take just your pads, or every slice (the missing ones onto free pads, with default settings)?";
    // The answer can arrive after the editor has been closed, so the callback checks this pointer
    // first. The pieces are captured by value and are those found when the question was put; the
    // slices are read anew in sequenceAllSlices.
    juce::Component::SafePointer<SampleEditor> safe (this);
    services.ask ("TO SEQ: WHICH PIECES?", message, {"MY PADS", "THE SLICES", "CANCEL"},
                  [safe, mine] (int choice)
                  {
                      if (safe == nullptr)
                          return;
                      if (choice == 0)
                          safe->writePiecesToSequencer (mine, 0, true);
                      else if (choice == 1)
                          safe->sequenceAllSlices();
                  });
}

void SampleEditor::sequenceAllSlices()
{
    if (shownAsset == nullptr)
        return;
    const auto slices = currentSlices();
    // The two lists differ just where a slice has no pad yet: there the first holds -1 and the
    // second a proposed free pad. The loop below uses that difference to fill only the missing
    // pads and leave the others with their settings.
    const auto have = padsForSlices (slices, false);
    const auto want = padsForSlices (slices, true);
    // This is all or nothing and is tested before the undo step begins, so a refusal leaves pads
    // and pattern as they were.
    if (slices.empty() || std::find (want.begin(), want.end(), -1) != want.end())
    {
        setStatusText ("Not enough free pads for every slice: add a bank (+), or put them on pads yourself (ALL "
                       "SLICES TO PADS / CLICK PADS), then TO SEQ.");
        return;
    }
    // Filling the pads and writing the pattern belong to one undo step. That is why
    // writePiecesToSequencer is called below with openTransaction false: a second begin would
    // split them.
    EditHistory::begin (services.processor().getUndoManager(), toSeqName);
    std::vector<PieceOnPad> pieces;
    int putOnFree = 0;
    for (size_t i = 0; i < slices.size(); ++i)
    {
        pieces.push_back ({want[i], slices[i].first, slices[i].second});
        if (have[i] < 0)
        {
            putSliceOnPad (want[i], slices[i].first, slices[i].second, (int)i, toSeqName, false);
            ++putOnFree;
        }
    }
    writePiecesToSequencer (pieces, putOnFree, false);
}

// Fits the length of the current pattern to the pieces, empties their lanes and writes one note
// per piece. Pass openTransaction false when the caller has already begun the undo step. The count
// putOnFree is used only in the status text.
void SampleEditor::writePiecesToSequencer (const std::vector<PieceOnPad>& pieces, int putOnFree, bool openTransaction)
{
    if (shownAsset == nullptr || pieces.empty())
        return;
    auto& processor = services.processor();
    if (openTransaction)
        EditHistory::begin (processor.getUndoManager(), toSeqName);

    // The tempo comes from the slice set of the shown sample, not from the sequencer.
    const double bpm = sliceSet().effectiveBpm (*shownAsset);
    const double rate = shownAsset->sampleRate;
    const auto span = spanOf (pieces);
    auto& sequencer = processor.sequencerModel;
    // The lower limit keeps the division below away from zero.
    const double beatsPerBar = std::max (0.25, sequencer.beatsPerBar.load());
    const auto total = std::llrint (ticksOf (span.last - span.first, rate, bpm));
    // The pattern gets as many whole bars as the span needs, from 1 to 999. With 4 beats per bar,
    // 7680 ticks give 7680 / 3840 = 2 bars, and 7681 ticks give 3. The small subtraction stops a
    // rounding error just above a whole number from adding an empty bar.
    const int bars =
        juce::jlimit (1, 999, (int)std::ceil ((double)total / (ticksPerBeat * beatsPerBar) - 0.000001));

    std::vector<int> pads;
    for (const auto& piece : pieces)
        pads.push_back (piece.pad);
    // Several pieces may share a pad. Each lane is captured and cleared once, and the binary
    // search further down needs the sorted order.
    std::sort (pads.begin(), pads.end());
    pads.erase (std::unique (pads.begin(), pads.end()), pads.end());
    // The snapshot must be taken before the bar count and the lanes change, since the commit at
    // the end uses it as the state to go back to.
    const auto before = processor.sequenceEdits.captureSequence (pads, -1);

    auto* pattern = sequencer.currentPattern();
    if (pattern == nullptr)
        return;
    const int barsBefore = pattern->bars.exchange (bars);
    // The old notes on these lanes are replaced, so a repeated TO SEQ does not pile notes up.
    // Lanes of other pads are not touched.
    for (const int pad : pads)
        pattern->clearLane (pad);
    // Read only after the new bar count is stored, because the checks below need the new length.
    const auto length = sequencer.patternLengthTicks (beatsPerBar);

    // A shorter pattern hides the later notes of the other pads: they stay stored, and undo
    // brings the length back, but the user hears of it.
    bool otherNotesCut = false;
    // This looks only when the pattern got shorter, and only at lanes that were not cleared. One
    // note at or after the new end is enough for the warning.
    for (int lane = 0; lane < numPatternLanes && bars < barsBefore && !otherNotesCut; ++lane)
        if (!std::binary_search (pads.begin(), pads.end(), lane) && pattern->laneHasEvents (lane))
            for (const auto& [slot, event] : pattern->laneEvents (lane))
                otherNotesCut = otherNotesCut || event.start >= length;

    int stored = 0, leftOut = 0;
    for (const auto& piece : pieces)
    {
        // Times count from the earliest piece, so that piece falls on tick 0 however far into the
        // sample it lies.
        const auto t = std::llrint (ticksOf (piece.start - span.first, rate, bpm));
        // A start can reach the end when the span is longer than 999 bars, or when an empty piece
        // sits at the very end of a span that fills its bars exactly.
        if (t >= length)
        {
            ++leftOut;
            continue;
        }
        NoteEvent event;
        event.start = (std::int32_t)t;
        // The length follows the piece's own end and not the next start, so gaps and overlaps
        // between pieces carry over into the notes.
        event.length = (std::int32_t)std::max<long long> (minimumNoteTicks,
                                                          std::llrint (ticksOf (piece.end - piece.start, rate, bpm)));
        event.velocity = sequencedVelocity;
        if (pattern->addEvent (piece.pad, event) >= 0)
            ++stored;
    }
    processor.sequenceEdits.commitSequenceEdit (before, toSeqName, false);

    juce::String text;
    text << stored << " pieces in the sequencer (" << padCode (pieces.front().pad) << " ... "
         << padCode (pieces.back().pad) << ") at " << juce::String (bpm, 2) << " BPM, " << bars
         << (bars == 1 ? " bar" : " bars");
    if (putOnFree > 0)
        text << " - " << putOnFree << " slices put on free pads first";
    if (leftOut > 0)
        text << " - " << leftOut << " start after the end of the pattern and were left out";
    if (otherNotesCut)
        text << " - the pattern was " << barsBefore << " bars long: notes of other pads after bar " << bars
             << " stay stored but do not play (Ctrl+Z brings the length back)";
    setStatusText (text + ". PLAY plays them; Ctrl+Z undoes it all.");
    processor.setStatus ("TO SEQ: " + juce::String (stored) + " pieces -> sequencer", 0);
}

//==============================================================================
juce::File SampleEditor::midiDragFile() const
{
    // An empty File means there is nowhere to write or nothing to name the file after; dragMidiOut
    // tests for it. The sample's name may hold characters that a file name cannot, hence the
    // conversion.
    const auto folder = platform::userTempFolder();
    if (folder == juce::File() || shownAsset == nullptr)
        return {};
    return folder.getChildFile ("ovrix Tessara")
        .getChildFile (juce::File::createLegalFileName (shownAsset->name + " slices") + ".mid");
}

// Pieces are chosen in the same order as for TO SEQ, but without a question: the slices if all are
// on pads, else the pads that already play pieces, else the slices on proposed free pads. Neither
// pads nor pattern are written.
void SampleEditor::dragMidiOut()
{
    if (shownAsset == nullptr)
        return;
    applyProposal();
    const auto slices = currentSlices();
    const auto have = padsForSlices (slices, false);
    int notOnPads = 0;
    std::vector<PieceOnPad> pieces;
    // With no slices at all this is also true; the list then stays empty and the method returns
    // below.
    if (std::find (have.begin(), have.end(), -1) == have.end())
    {
        for (size_t i = 0; i < slices.size(); ++i)
            pieces.push_back ({have[i], slices[i].first, slices[i].second});
    }
    else if (pieces = padsPlayingPieces(); pieces.empty())
    {
        // The proposed pads serve only to find a MIDI note for each slice. Slices for which no
        // free pad was found are left out.
        const auto want = padsForSlices (slices, true);
        for (size_t i = 0; i < slices.size(); ++i)
            if (want[i] >= 0)
                pieces.push_back ({want[i], slices[i].first, slices[i].second});
        notOnPads = (int)pieces.size();
    }
    if (pieces.empty())
        return;

    auto& processor = services.processor();
    const double bpm = sliceSet().effectiveBpm (*shownAsset);
    const double rate = shownAsset->sampleRate;
    const auto span = spanOf (pieces);
    const bool bankChannels = processor.midiMapping.channelSelectsBank.load();
    std::vector<MidiExportNote> notes;
    int withoutNote = 0;
    for (const auto& piece : pieces)
    {
        MidiExportNote note;
        // When channels select banks, pad 2 x padsPerBank + 3 goes out on channel 3 with the note
        // of slot 3. Banks past the sixteenth share channel 16, the last one MIDI has. Otherwise
        // all notes use channel 1 and each pad has its own note.
        note.channel = bankChannels ? std::min (piece.pad / PadTable::padsPerBank + 1, 16) : 1;
        note.note = processor.midiMapping
                        .padNotes[(size_t)(bankChannels ? piece.pad % PadTable::padsPerBank : piece.pad)]
                        .load();
        // A pad without a note has nothing to play it by in the host: left out, as the pattern
        // export does, and counted.
        if (note.note < 0)
        {
            ++withoutNote;
            continue;
        }
        note.velocity = sequencedVelocity;
        note.start = ticksOf (piece.start - span.first, rate, bpm);
        note.length = std::max (1.0, ticksOf (piece.end - piece.start, rate, bpm));
        notes.push_back (note);
    }
    const auto midi = buildMidiFile (notes, bpm, processor.sequencerModel.beatsPerBar.load(),
                                     ticksOf (span.last - span.first, rate, bpm));

    // The file goes to the user's own folder, and an older one of the same name goes first, so
    // a failed write can never hand the host a stale file.
    const auto file = midiDragFile();
    juce::String error = "Cannot write " + file.getFullPathName();
    // The order matters, as each step runs only if the one before succeeded: an empty path stops
    // everything before the disk is touched, and the old file is gone before the new one is
    // written.
    const bool written = file != juce::File() && platform::createPrivateFolder (file.getParentDirectory()) &&
                         (!file.exists() || file.deleteFile()) && writeMidiFile (midi, file, error);
    if (!written)
    {
        setStatusText (error);
        return;
    }
    juce::String text;
    text << (int)notes.size() << " pieces as MIDI at " << juce::String (bpm, 2) << " BPM";
    if (notOnPads > 0)
        text << " - " << notOnPads << " of them are not on pads yet (TO SEQ or ALL SLICES TO PADS puts them there)";
    if (withoutNote > 0)
        text << " - " << withoutNote << (withoutNote == 1 ? " on a pad" : " on pads") << " without a MIDI note left out";
    setStatusText (text + ". Drop it on a DAW track that plays ovrix Tessara.");
    if (file.existsAsFile())
        EditorEnvironment::current().dragFilesOut ({file.getFullPathName()});
}

} // namespace tsr::ui
