/*
 * Reads drum lanes from text and writes them as notes into the sequencer's pattern store. addText
 * splits a text into lines and passes each lane to addLane, which finds the pad with parsePad and
 * keeps the hits along with the length of the longest lane; writeInto later turns step numbers
 * into ticks. Calls add up, so several files and single lanes form one pattern, in which every
 * lane starts at step 0.
 */
#include "StepPattern.h"

#include "engine/model/PadTable.h"
#include "engine/model/SequencerModel.h"

#include <algorithm>
#include <map>

namespace tsr::render
{

namespace
{
// Each cut leaves the text whole when its separator is absent, so the two together stop at
// whichever of space and tab comes first.
juce::String firstWord (const juce::String& line)
{
    return line.upToFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("\t", false, false);
}
} // namespace

int parsePad (const juce::String& text)
{
    const auto t = text.trim().toUpperCase();
    if (t.isEmpty())
        return -1;

    if (t.containsOnly ("0123456789"))
    {
        // The length limit keeps getIntValue far from overflow. Shorter numbers may have leading
        // zeros: "005" is pad 5.
        if (t.length() > 3)
            return -1;
        const int index = t.getIntValue();
        return index < PadTable::numPads ? index : -1;
    }

    // A bank letter, then the pad's number in the bank in two digits.
    if (t.length() != 3 || !t.substring (1).containsOnly ("0123456789"))
        return -1;
    const int bank = t[0] - 'A';
    const int position = t.substring (1).getIntValue();
    if (bank < 0 || bank >= PadTable::maxBanks || position < 1 || position > PadTable::padsPerBank)
        return -1;
    // For "B03" the bank is 1 and the position 3, so with 16 pads in a bank the index is 1 * 16 +
    // 3 - 1 = 18.
    return bank * PadTable::padsPerBank + position - 1;
}

juce::String StepPattern::addText (const juce::String& text, const juce::String& source)
{
    juce::StringArray lines;
    lines.addLines (text);
    for (int i = 0; i < lines.size(); ++i)
    {
        // A # counts as a comment at the start of a line only; after steps it reaches addLane,
        // which refuses it.
        const auto line = lines[i].trim();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        const auto first = firstWord (line);
        juce::String error;
        if (first.equalsIgnoreCase ("swing"))
        {
            const auto value = line.substring (first.length()).trim();
            const float percent = value.getFloatValue();
            // The character test is needed because getFloatValue stops at the first character it
            // can't use and would read "62abc" as 62.
            if (value.isEmpty() || !value.containsOnly ("0123456789.") || percent < 50.0f || percent > 75.0f)
                error = "swing must be 50 to 75 percent, not \"" + value + "\"";
            else
                swing = percent;
        }
        else
            error = addLane (line);

        // Blank and comment lines count too, so the number matches a text editor's. Lanes read
        // before the bad line stay in the pattern.
        if (error.isNotEmpty())
            return source + " line " + juce::String (i + 1) + ": " + error;
    }
    return {};
}

juce::String StepPattern::addLane (const juce::String& line)
{
    const auto padText = firstWord (line);
    const int pad = parsePad (padText);
    if (pad < 0)
        return "\"" + padText + "\" is not a pad (A01 to Z16, or 0 to 415)";

    const auto stepText = line.substring (padText.length());
    int step = 0;
    for (const auto c : stepText)
    {
        if (c == ' ' || c == '\t' || c == '|')
            continue;
        if (c == 'x' || c == 'X' || c == 'o' || c == 'O')
            steps.push_back ({pad, step, c == 'o' || c == 'O' ? 64 : 127});
        else if (c != '-' && c != '.')
            return "'" + juce::String::charToString (c) + "' is not a step (x, o, - or .)";
        if (++step > SequencerModel::maxBars * stepsPerBar)
            return "a lane holds at most " + juce::String (SequencerModel::maxBars) + " bars";
    }
    // A lane of rests has steps and passes, and it can lengthen the pattern; this catches a pad
    // followed by nothing but spaces or bar lines.
    if (step == 0)
        return "pad " + padCode (pad) + " has no steps";

    numSteps = std::max (numSteps, step);
    return {};
}

bool StepPattern::writeInto (PatternStore& store, int passes, int totalBars) const
{
    std::map<int, int> notesPerLane;
    // Counting comes before any change, so a pattern with too many notes leaves the store
    // untouched. Each hit needs one slot per pass: 16 hits over 4 passes take 64.
    for (const auto& s : steps)
        if ((notesPerLane[s.pad] += passes) > patternLaneSlots)
            return false;

    // Lanes of pads without a hit in this pattern keep what they held.
    for (const auto& lane : notesPerLane)
        store.clearLane (lane.first);

    // A pass is rounded up to whole bars, so each one begins on a bar line. With a longest lane of
    // 20 steps, numBars gives 2 and a pass spans 32 steps; step 4 of the second pass then lands at
    // step 36.
    const int passTicks = numBars() * stepsPerBar * ticksPerStep;
    for (int pass = 0; pass < passes; ++pass)
        for (const auto& s : steps)
            if (store.addEvent (s.pad, {pass * passTicks + s.step * ticksPerStep, ticksPerStep, s.velocity, false}) < 0)
                return false;

    store.bars.store (std::clamp (totalBars, 1, SequencerModel::maxBars));
    return true;
}

} // namespace tsr::render
