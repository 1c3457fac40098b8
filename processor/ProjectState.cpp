/*
 * Turns the live pads, engine settings, sequencer, MIDI mapping and slices into one ValueTree and
 * back. Saving leaves out much that is at its default, so load first clears the pads and patterns
 * and then lays the saved values over them. Numbers read from the tree are mostly clamped on the
 * way in, since its text may hold anything. No sample is opened here: load marks the pads that
 * need one as loading and returns their paths for the caller to load. Patterns are stored as text
 * per lane, and an older step format is still read.
 */
#include "ProjectState.h"

#include "engine/model/PadParamRules.h"
#include "engine/model/PadParamTable.h"
#include "engine/model/StateProperties.h"
#include "update/UpdateCheck.h"

#include <algorithm>
#include <cmath>

namespace tsr
{

namespace
{
// A difference from the default no larger than this counts as none: the value is left out of the
// tree and comes back as the default.
constexpr float paramTolerance = 0.000001f;
constexpr float tuneTolerance = 0.0001f;

// A missing attribute takes its default; one that is there but is no number reads as 0 (or
// false) and is then clamped by its caller.
bool flag (const juce::ValueTree& tree, const char* name, bool fallback)
{
    return tree.hasProperty (name) ? boolProperty (tree, name).value_or (false) : fallback;
}

int integer (const juce::ValueTree& tree, const char* name, int fallback)
{
    return tree.hasProperty (name) ? intProperty (tree, name).value_or (0) : fallback;
}

double real (const juce::ValueTree& tree, const char* name, double fallback)
{
    return tree.hasProperty (name) ? numberProperty (tree, name).value_or (0.0) : fallback;
}

// A key is known by its place in the list, so one tuned key makes all of them be written: with key
// 1 at half a semitone the text starts "0.000,0.500". If every key is within the tolerance the
// text is empty, writeGlobal leaves the property out, and readGlobal sets all keys to 0.
juce::String keyTuneText (const SamplerEngine& engine)
{
    bool any = false;
    juce::StringArray tokens;
    for (const auto& key : engine.keyTune)
    {
        const float v = key.load();
        any = any || std::abs (v) > tuneTolerance;
        tokens.add (juce::String ((double)v, 3));
    }
    return any ? tokens.joinIntoString (",") : juce::String();
}

juce::ValueTree writeGlobal (const ProjectState::Context& c)
{
    const auto& e = c.engine;
    juce::ValueTree g ("Global");
    g.setProperty ("numBanks", c.pads.getNumBanks(), nullptr);
    g.setProperty ("activeBank", c.pads.getActiveBank(), nullptr);
    g.setProperty ("selectedPad", c.pads.getSelectedPad(), nullptr);
    g.setProperty ("fullLevel", e.fullLevel.load(), nullptr);
    g.setProperty ("sixteenLevels", e.sixteenLevels.load(), nullptr);
    g.setProperty ("sixteenMode", (int)e.sixteenMode.load(), nullptr);
    g.setProperty ("sixteenPad", (int)e.sixteenPad.load(), nullptr);
    g.setProperty ("instrument", e.instrument.load(), nullptr);
    g.setProperty ("instrumentPad", (int)e.instrumentPad.load(), nullptr);
    g.setProperty ("instrumentOct", (int)e.instrumentOct.load(), nullptr);
    if (const auto tunes = keyTuneText (e); tunes.isNotEmpty())
        g.setProperty ("keyTune", tunes, nullptr);
    g.setProperty ("noteRepeatDiv", (int)e.noteRepeatDiv.load(), nullptr);
    g.setProperty ("midiOut", e.midiOut.load(), nullptr);
    g.setProperty ("internalBpm", e.internalBpm.load(), nullptr);
    g.setProperty ("variationTarget", (int)e.variationTarget.load(), nullptr);
    g.setProperty ("metronome", e.metronome.load(), nullptr);

    // Untuned banks get no child; readGlobal clears all bank tunes before it reads these.
    for (int bank = 0; bank < PadTable::maxBanks; ++bank)
        if (std::abs (c.pads.bankTune (bank)) > tuneTolerance)
        {
            juce::ValueTree t ("BankTune");
            t.setProperty ("bank", bank, nullptr);
            t.setProperty ("st", (double)c.pads.bankSemitones (bank), nullptr);
            t.setProperty ("ct", (double)c.pads.bankCents (bank), nullptr);
            g.appendChild (t, nullptr);
        }
    return g;
}

// Sets every setting writeGlobal saves, the absent ones to their defaults, so nothing of the
// previous project stays behind. An invalid tree, from a project with no Global part, therefore
// gives 2 banks, 120 BPM and the rest at their defaults. A setting added to writeGlobal needs its
// line here too.
void readGlobal (const juce::ValueTree& g, ProjectState::Context& c)
{
    auto& e = c.engine;
    c.pads.setNumBanks (integer (g, "numBanks", 2));
    c.pads.setActiveBank (integer (g, "activeBank", 0));
    c.pads.setSelectedPad (integer (g, "selectedPad", 0));
    e.fullLevel.exchange (flag (g, "fullLevel", false));
    e.sixteenLevels.exchange (flag (g, "sixteenLevels", false));
    e.sixteenMode.exchange (std::clamp (integer (g, "sixteenMode", 0), 0, 1));
    e.sixteenPad.exchange (PadTable::clampPad (integer (g, "sixteenPad", 0)));
    e.instrument.exchange (flag (g, "instrument", false));
    e.instrumentPad.exchange (PadTable::clampPad (integer (g, "instrumentPad", 0)));
    e.instrumentOct.exchange (std::clamp (integer (g, "instrumentOct", 0), -10, 10));

    // Keys beyond the end of the list get 0, and a token that is no number also reads as 0. The
    // text "0.5,20" sets key 0 to 0.5, key 1 to the limit of 12 and all others to 0.
    juce::StringArray tokens;
    tokens.addTokens (g.getProperty ("keyTune").toString(), ",", "");
    for (int k = 0; k < SamplerEngine::numKeys; ++k)
        e.keyTune[(size_t)k].exchange (
            k < tokens.size() ? std::clamp ((float)parseNumber (tokens[k]).value_or (0.0), -12.0f, 12.0f) : 0.0f);

    e.noteRepeatDiv.exchange (std::clamp (integer (g, "noteRepeatDiv", 5), 0, 11));
    e.midiOut.exchange (flag (g, "midiOut", false));
    e.internalBpm.exchange (std::clamp (real (g, "internalBpm", 120.0), 30.0, 300.0));
    e.variationTarget.exchange (std::clamp (integer (g, "variationTarget", 0), 0, 4));
    e.metronome.exchange (flag (g, "metronome", false));

    c.pads.clearBankTunes();
    for (const auto& t : g)
    {
        if (!t.hasType ("BankTune"))
            continue;
        // A child without a bank number reads as -1 and is skipped by the range check.
        const int bank = integer (t, "bank", -1);
        if (bank >= 0 && bank < PadTable::maxBanks)
            c.pads.setBankTune (bank, (float)real (t, "st", 0.0), (float)real (t, "ct", 0.0));
    }
}

/** The pad's element, or an invalid tree when the pad is empty. Called under the pad
    table's lock. */
juce::ValueTree writePad (const PadTable& pads, int p)
{
    const auto& record = pads.pad (p);
    const auto& row = pads.row (p);

    // This first element just gathers the changed parameters, because whether there are any helps
    // decide if the pad is written at all. The element that is returned is built further down and
    // takes copies of these children.
    juce::ValueTree element ("Pad");
    for (int i = 0; i < numPadParams; ++i)
    {
        const float v = row.values[(size_t)i].load (std::memory_order_relaxed);
        if (std::abs (v - padParamTable[(size_t)i].defaultValue) > paramTolerance)
        {
            juce::ValueTree param ("P");
            param.setProperty ("id", padParamTable[(size_t)i].id, nullptr);
            param.setProperty ("v", (double)v, nullptr);
            element.appendChild (param, nullptr);
        }
    }

    const auto order = pads.chainOrder (p);
    // A slice number or saved region alone does not make a pad worth writing; it needs a file, a
    // changed parameter, another effect order, a label or a colour.
    const bool differs = record.filePath.isNotEmpty() || element.getNumChildren() > 0 ||
                         order.pack() != ChainOrder::identityWord || record.label.isNotEmpty() ||
                         record.colour != 0;
    if (!differs)
        return {};

    // A pad without its sample (missing or still loading) keeps the region it was saved with.
    const bool hasSample = row.publishedSample() != nullptr;
    const int rs = hasSample ? row.regionStart.load() : record.savedRegionStart;
    const int re = hasSample ? row.regionEnd.load() : record.savedRegionEnd;
    const int ls = hasSample ? row.loopStart.load() : record.savedLoopStart;
    const int le = hasSample ? row.loopEnd.load() : record.savedLoopEnd;

    juce::ValueTree pad ("Pad");
    pad.setProperty ("g", p, nullptr);
    if (record.filePath.isNotEmpty())
        pad.setProperty ("file", record.filePath, nullptr);
    if (record.label.isNotEmpty())
        pad.setProperty ("label", record.label, nullptr);
    // Widened to 64 bits so that a colour with its top bit set stays positive: 0xffff8000 is
    // written as "ffff8000", which readPad takes back through getHexValue64.
    if (record.colour != 0)
        pad.setProperty ("colour", juce::String::toHexString ((juce::int64)record.colour), nullptr);
    pad.setProperty ("slice", record.slice, nullptr);
    pad.setProperty ("rs", rs, nullptr);
    pad.setProperty ("re", re, nullptr);
    pad.setProperty ("ls", ls, nullptr);
    pad.setProperty ("le", le, nullptr);
    pad.setProperty ("fx", chainOrderText (order), nullptr);
    for (int i = 0; i < element.getNumChildren(); ++i)
        pad.appendChild (element.getChild (i).createCopy(), nullptr);
    return pad;
}

// Shared by readPad and savedPadParam so that both give the same number for the same element. A
// missing "v" gives the parameter's default, one that is no number gives 0, and either is then
// clamped to the parameter's range.
float padParamValue (const juce::ValueTree& param, int index)
{
    const double fallback = padParamTable[(size_t)index].defaultValue;
    return clampParamValue (index, (float)real (param, "v", fallback));
}

// Expects the pad to have been cleared, as load does, because the element lists just the
// parameters that differ from their defaults. An element whose pad number is missing or out of
// range is ignored as a whole.
void readPad (const juce::ValueTree& element, ProjectState::Context& c, std::vector<ProjectState::PendingLoad>& loads,
              bool& warnedUnknown, juce::StringArray& warnings)
{
    const int g = integer (element, "g", -1);
    if (g < 0 || g >= PadTable::numPads)
        return;

    for (const auto& param : element)
    {
        const int index = paramIndexForId (param.getProperty ("id").toString());
        if (index < 0)
        {
            // The flag belongs to load and is shared by all pads, so a project with many unknown
            // ids gives one warning. The unknown setting is dropped and the pad's other settings
            // still apply.
            if (!warnedUnknown)
                warnings.add (ProjectState::unknownSettingsWarning);
            warnedUnknown = true;
            continue;
        }
        c.pads.setParam (g, index, padParamValue (param, index));
    }
    // Text that gives no chain order leaves the one the pad already has, which after load's
    // clearPad is the cleared pad's.
    if (const auto order = chainOrderFromText (element.getProperty ("fx").toString()))
        c.pads.setChainOrder (g, *order);

    const auto file = element.getProperty ("file").toString();
    // Taken for the record's fields, which writePad also reads under this lock; the parameters and
    // chain order above are set without holding it here.
    const juce::ScopedLock sl (c.pads.getLock());
    auto& record = c.pads.pad (g);
    record.label = element.getProperty ("label").toString();
    record.colour = (juce::uint32)element.getProperty ("colour").toString().getHexValue64();
    record.slice = integer (element, "slice", -1);
    // Held in the record because there is no sample yet to apply them to. If the project is saved
    // before one arrives, writePad writes these same numbers back instead of losing the region.
    record.savedRegionStart = integer (element, "rs", -1);
    record.savedRegionEnd = integer (element, "re", -1);
    record.savedLoopStart = integer (element, "ls", -1);
    record.savedLoopEnd = integer (element, "le", -1);
    if (file.isNotEmpty())
    {
        // Stored as written in the project, even when the file cannot be loaded, so that saving
        // again keeps the reference.
        record.filePath = file;
        // Only a full path names a file; what a relative one would reach depends on the
        // folder the host happens to run in, so the pad shows its file as missing instead.
        if (juce::File::isAbsolutePath (file))
        {
            record.state = LoadState::loading;
            loads.push_back ({g, juce::File (file).getFullPathName()});
        }
        else
            record.state = LoadState::fileMissing;
    }
}

// The first pattern's bars and lanes sit directly on the Sequencer element, and the others are
// Pattern children with an index from 1. readSequencer relies on this split: a Lane directly under
// Sequencer belongs to pattern 0, or is in the old step format.
juce::ValueTree writeSequencer (const SequencerModel& sequencer)
{
    juce::ValueTree s ("Sequencer");
    const auto* first = sequencer.publishedPattern (0);
    s.setProperty ("bars", first != nullptr ? (int)first->bars.load() : 1, nullptr);
    s.setProperty ("division", (int)sequencer.division.load(), nullptr);
    s.setProperty ("recQuantize", sequencer.recQuantize.load(), nullptr);
    s.setProperty ("pattern", (int)sequencer.current.load(), nullptr);
    if (first != nullptr)
        writeLanes (s, *first);

    for (int index = 1; index < SequencerModel::numPatterns; ++index)
    {
        const auto* pattern = sequencer.publishedPattern (index);
        // An empty pattern of one bar is left out, but an empty one of four bars is written, since
        // its length would otherwise be lost.
        if (pattern == nullptr || (pattern->bars.load() == 1 && !pattern->hasEvents()))
            continue;
        juce::ValueTree p ("Pattern");
        p.setProperty ("index", index, nullptr);
        p.setProperty ("bars", (int)pattern->bars.load(), nullptr);
        writeLanes (p, *pattern);
        s.appendChild (p, nullptr);
    }
    return s;
}

void readSequencer (const juce::ValueTree& s, SequencerModel& sequencer)
{
    sequencer.getPattern (0).bars.exchange (std::clamp (integer (s, "bars", 1), 1, SequencerModel::maxBars));
    // Must be set before the lanes are read: readLegacySteps takes the length of a step from the
    // model's division.
    sequencer.division.exchange (std::clamp (integer (s, "division", 2), 0, 5));
    sequencer.recQuantize.exchange (flag (s, "recQuantize", false));
    // Used just for lanes in the old step format, where a note's length is a share of its step.
    // writeSequencer does not write it.
    const float gate = (float)std::clamp (real (s, "gate", 0.75), 0.05, 1.0);

    for (const auto& child : s)
    {
        if (child.hasType ("Pattern"))
        {
            const int index = integer (child, "index", -1);
            if (index < 1 || index >= SequencerModel::numPatterns)
                continue;
            auto& pattern = sequencer.getPattern (index);
            pattern.bars.exchange (std::clamp (integer (child, "bars", 1), 1, SequencerModel::maxBars));
            for (const auto& lane : child)
                if (lane.hasType ("Lane"))
                    readLaneNotes (pattern, integer (lane, "pad", -1), lane.getProperty ("notes").toString());
        }
        else if (child.hasType ("Lane"))
        {
            const int lane = integer (child, "pad", -1);
            // The presence of "notes" tells the two formats apart. An empty "notes" still counts
            // as the current format and leaves the lane empty.
            if (child.hasProperty ("notes"))
                readLaneNotes (sequencer.getPattern (0), lane, child.getProperty ("notes").toString());
            else
                readLegacySteps (sequencer, lane, child.getProperty ("steps").toString(), gate);
        }
    }
    // Comes last because readLegacySteps writes into the model's current pattern; selecting the
    // saved one earlier would send old steps there.
    sequencer.selectPattern (std::clamp (integer (s, "pattern", 0), 0, SequencerModel::numPatterns - 1), true);
}
} // namespace

//==============================================================================
juce::String laneNotesText (const PatternStore& pattern, int lane)
{
    juce::StringArray tokens;
    for (const auto& [slot, note] : pattern.laneEvents (lane))
        tokens.add (juce::String (note.start) + ":" + juce::String (note.length) + ":" + juce::String (note.velocity) +
                    (note.muted ? "m" : ""));
    return tokens.joinIntoString (",");
}

// Replaces the whole lane, so empty text clears it. Tokens with fewer than three parts are
// skipped, while numbers out of range are pulled in instead of dropped: "0:0:200" becomes a note
// at 0 with length 1 and velocity 127.
void readLaneNotes (PatternStore& pattern, int lane, const juce::String& text)
{
    pattern.clearLane (lane);
    juce::StringArray tokens;
    tokens.addTokens (text, ",", "");
    for (const auto& token : tokens)
    {
        juce::StringArray parts;
        parts.addTokens (token, ":", "");
        if (parts.size() < 3)
            continue;
        NoteEvent note;
        note.start = std::clamp (parts[0].getIntValue(), 0, maxPatternStartTick);
        const int length = parts[1].getIntValue();
        note.length = length <= 0 ? 1 : std::min (length, maxPatternLengthTicks);
        // getIntValue stops at the first character that is no digit, so "100m" gives 100 and the
        // mute mark is looked for separately below.
        const int velocity = parts[2].getIntValue();
        note.velocity = velocity <= 0 ? 1 : std::min (velocity, 127);
        note.muted = token.trimEnd().endsWithChar ('m');
        pattern.addEvent (lane, note);
    }
}

void writeLanes (juce::ValueTree& parent, const PatternStore& pattern)
{
    for (int lane = 0; lane < numPatternLanes; ++lane)
    {
        const auto slots = pattern.laneSlots (lane);
        // The count and the slots come from two calls, so the smaller one bounds the loop. A count
        // above zero does not prove there are notes, as slots may hold words that are not valid;
        // the loop looks for one that is before a Lane is written.
        const int count = std::min (pattern.laneCount (lane), (int)slots.size());
        bool any = false;
        for (int s = 0; s < count && !any; ++s)
            any = isValidWord (slots[(size_t)s].load());
        if (!any)
            continue;
        juce::ValueTree l ("Lane");
        l.setProperty ("pad", lane, nullptr);
        l.setProperty ("notes", laneNotesText (pattern, lane), nullptr);
        parent.appendChild (l, nullptr);
    }
}

// Converts the old "step:velocity" list, with "m" for muted, into notes in ticks. At division 2 a
// bar has 16 steps of 3840 / 16 = 240 ticks, so with a gate of 0.75 the token "4:100m" becomes a
// muted note at tick 960, 180 ticks long, with velocity 100. The model's division and current
// pattern must already be set.
void readLegacySteps (SequencerModel& model, int lane, const juce::String& steps, float gate)
{
    auto& pattern = model.getPattern (model.current.load());
    pattern.clearLane (lane);
    if (lane < 0 || lane >= numPatternLanes)
        return;

    static constexpr std::array<int, 6> stepsPerBar{8, 12, 16, 24, 32, 64};
    const int ticksPerStep = 3840 / stepsPerBar[(size_t)std::clamp ((int)model.division.load(), 0, 5)];
    const int length = std::max (1, (int)std::round ((double)ticksPerStep * gate));

    juce::StringArray tokens;
    tokens.addTokens (steps, ",", "");
    for (const auto& token : tokens)
    {
        // Rejects both a token without a colon and one with nothing before it.
        const int colon = token.indexOfChar (':');
        if (colon <= 0)
            continue;
        const int step = token.substring (0, colon).getIntValue();
        const auto rest = token.substring (colon + 1);
        if (step < 0)
            continue;
        // Multiplied in 64 bits because a large step number would overflow an int before the
        // check: 20000000 steps of 240 ticks make 4800000000. A start past the limit is dropped,
        // unlike in readLaneNotes, which clamps it.
        const juce::int64 start = (juce::int64)step * ticksPerStep;
        if (start > maxPatternStartTick)
            continue;

        // Removes a note already at this start, so when a step is listed twice the later token
        // wins. The slots are fetched again for each token to take in the notes added by earlier
        // ones.
        const auto laneSlots = pattern.laneSlots (lane);
        for (int s = 0; s < std::min (pattern.laneCount (lane), (int)laneSlots.size()); ++s)
        {
            const auto word = laneSlots[(size_t)s].load();
            if (isValidWord (word) && startOfWord (word) == (int)start)
                pattern.exchangeWord (lane, s, 0);
        }
        pattern.addEvent (lane, {(int)start, length, std::clamp (rest.getIntValue(), 1, 127), rest.trimEnd().endsWithChar ('m')});
    }
}

//==============================================================================
juce::ValueTree ProjectState::save (Context& c)
{
    juce::ValueTree root ("TSRTessara");
    root.setProperty ("formatVersion", formatVersion, nullptr);
    root.setProperty ("app", runningVersion, nullptr);
    root.appendChild (writeGlobal (c), nullptr);

    // Every pad that holds something is written, in banks beyond the bank count too: a
    // project whose bank count was lowered must not lose the pads it hides.
    juce::ValueTree padsElement ("Pads");
    {
        // Held over the whole loop, as writePad requires, so the pad records cannot change between
        // one pad and the next under this lock.
        const juce::ScopedLock sl (c.pads.getLock());
        for (int p = 0; p < PadTable::numPads; ++p)
            if (auto pad = writePad (c.pads, p); pad.isValid())
                padsElement.appendChild (pad, nullptr);
    }
    root.appendChild (padsElement, nullptr);
    root.appendChild (writeSequencer (c.sequencer), nullptr);
    root.appendChild (c.mapping.writeState(), nullptr);
    root.appendChild (c.slices.saveSlices(), nullptr);
    return root;
}

std::vector<ProjectState::PendingLoad> ProjectState::load (const juce::ValueTree& root, Context& c,
                                                           juce::StringArray& warnings)
{
    std::vector<PendingLoad> loads;
    // Checked before anything is cleared, so a tree of another kind leaves the present project
    // untouched.
    if (!root.hasType ("TSRTessara"))
    {
        warnings.add (unrecognisedWarning);
        return loads;
    }
    // A tree without a version counts as version 1. A newer one is still loaded as far as it is
    // understood, with a warning.
    if (integer (root, "formatVersion", 1) > formatVersion)
        warnings.add (newerWarning);

    // A ValueTree is a handle to shared data, so without this deep copy the readers below would
    // work on the caller's own nodes.
    const auto tree = root.createCopy();

    // Needed because the tree does not list empty pads, default parameters or empty one-bar
    // patterns; without the clearing, those of the previous project would show through.
    for (int p = 0; p < PadTable::numPads; ++p)
        c.pads.clearPad (p);
    c.sequencer.clearAllPatterns();

    readGlobal (tree.getChildWithName ("Global"), c);

    bool warnedUnknown = false;
    for (const auto& pad : tree.getChildWithName ("Pads"))
        if (pad.hasType ("Pad"))
            readPad (pad, c, loads, warnedUnknown, warnings);

    readSequencer (tree.getChildWithName ("Sequencer"), c.sequencer);
    c.mapping.readState (tree.getChildWithName ("MidiMap"));
    c.slices.loadSlices (tree.getChildWithName ("Slices"));
    return loads;
}

// Looks a value up in a saved tree without touching the model. A pad that is not in the tree, or
// does not list the parameter, gives the default, as it would after a load; no value comes back
// just for a wrong root type or an index out of range.
std::optional<float> ProjectState::savedPadParam (const juce::ValueTree& root, int pad, int index)
{
    if (!root.hasType ("TSRTessara") || index < 0 || index >= numPadParams)
        return std::nullopt;
    float value = padParamTable[(size_t)index].defaultValue;
    for (const auto& element : root.getChildWithName ("Pads"))
        if (element.hasType ("Pad") && integer (element, "g", -1) == pad)
            for (const auto& param : element)
                if (paramIndexForId (param.getProperty ("id").toString()) == index)
                    value = padParamValue (param, index);
    return value;
}

} // namespace tsr
