/*
 * Turns stored patterns into note-on and note-off events one audio block at a time, and writes
 * live playing back into the same patterns. processBlock drives it: it starts or ends a take,
 * finds a pattern switch, lets scheduleBlock gather the due notes, then sorts and emits them along
 * with the note-offs of sounding notes. Beats are measured from loopStart, the transport beat
 * where pass 0 began, so code that moves it must also renumber or drop the recorded-note entries,
 * which name a pass. The recorder stores unswung grid ticks; playback adds swing and humanise
 * afresh.
 */
#include "SequencerModel.h"

#include "engine/model/Xorshift.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace tsr
{
namespace
{
// Indexed by division; each entry divides 3840 without remainder, so stepTicks yields whole steps:
// 480, 320, 240, 160, 120 and 60 ticks.
constexpr std::array<int, 6> stepsPerBar{8, 12, 16, 24, 32, 64};
constexpr double beatTicks = ticksPerBeat;

int clampPatternIndex (int index) noexcept
{
    return std::clamp (index, 0, SequencerModel::numPatterns - 1);
}

int stepTicks (int division) noexcept
{
    return 3840 / stepsPerBar[static_cast<std::size_t> (std::clamp (division, 0, 5))];
}

// Divisions 1 and 3 have 12 and 24 steps per bar, triplet grids that stay straight. 50 percent
// means a ratio of 1, so values up to 50.01 skip the mapping and return positions unchanged.
bool swingApplies (int division, float swingPercent) noexcept
{
    const auto triplet = division == 1 || division == 3;
    return !triplet && static_cast<double> (swingPercent) > 50.01;
}

// The swing ratio g: the first step of each pair lasts g steps, the second 2 - g.
double swingRatio (float swingPercent) noexcept
{
    // 60 percent gives 1.2. The cap at 75 percent holds the ratio to 1.5, which leaves the second
    // step at least half its length and keeps the inverse mapping from dividing by zero.
    return std::min (static_cast<double> (swingPercent), 75.0) * 0.02;
}

// Rounds a beat down to the start of its pair of steps. With 240-tick steps a pair lasts half a
// beat: 0.8 * 480 / 240 = 1.6, floored to 1, gives 0.5.
double pairStartOf (double position, int ticksPerStep) noexcept
{
    return std::floor (position * 480.0 / ticksPerStep) * ticksPerStep / 480.0;
}

// Swing stretches the first step of each pair to g steps and squeezes the second to 2 - g;
// the recorder maps played positions back onto the grid with the inverse.
double swingMap (double position, int division, float swingPercent, bool inverse) noexcept
{
    const auto clampedDivision = std::clamp (division, 0, 5);

    if (!swingApplies (clampedDivision, swingPercent))
        return position;

    const auto ticksPerStep = stepTicks (clampedDivision);
    const auto g = swingRatio (swingPercent);
    const auto pairStart = pairStartOf (position, ticksPerStep);
    // q is the position inside the pair in steps, from 0 to 2. With 960 ticks to the beat,
    // 240-tick steps and 60 percent swing, beat 0.25 has q = 1, maps to 1.2 steps and lands on
    // beat 0.3; the inverse takes 0.3 back to 0.25.
    const auto q = (position - pairStart) * beatTicks / ticksPerStep;
    const auto mapped =
        inverse ? (q < g ? q / g : 1.0 + (q - g) / (2.0 - g)) : (q < 1.0 ? g * q : g + (2.0 - g) * (q - 1.0));
    return pairStart + mapped * ticksPerStep / beatTicks;
}

// Humanise: a deterministic hash, so the same note in the same pass always moves alike.
std::uint32_t mix (std::uint32_t x) noexcept
{
    // Each xor-shift and each multiplication by an odd constant is reversible in 32 bits, so
    // different inputs cannot collapse onto one hash. The products wrap, which is well defined for
    // unsigned values.
    x ^= x >> 15;
    x *= 0x2c1b3c6du;
    x ^= x >> 12;
    x *= 0x297a2d39u;
    x ^= x >> 15;
    return x;
}

double uniform (std::uint32_t h) noexcept
{
    return dsp::xorshiftBipolar (mix (h));
}

double beatDrift (std::int64_t beat) noexcept
{
    return uniform ((static_cast<std::uint32_t> (beat) * 0x9e3779b1u) ^ 0x582956eeu);
}

// Adds two movements, in beats: a slow drift that notes on different pads share, and a smaller
// jitter from the note's own tick and pad. Scaling by tempo keeps the shift the same length in
// time at different tempos. The factor 0.000633333 must stay below the 0.000666667 of
// scheduleBlock, or shifted notes could fall outside its scan.
double timingOffset (double unswungBeat, std::int64_t absTick, int pad, double amount, double tempo) noexcept
{
    // The negated test also turns NaN into no offset.
    if (!(amount > 0.0))
        return 0.0;

    const auto k = std::floor (unswungBeat);
    const auto f = unswungBeat - k;
    const auto beat = static_cast<std::int64_t> (k);
    const auto n0 = beatDrift (beat);
    // Blends the drift values of this beat and the next along a curve that is flat at both ends,
    // so the drift has no jump or kink at a beat. Halfway, f = 0.5 gives 0.75 - 0.25 = 0.5, an
    // even mix.
    const auto drift = n0 + (3.0 * f * f - 2.0 * f * f * f) * (beatDrift (beat + 1) - n0);
    const auto jitter = uniform ((static_cast<std::uint32_t> (absTick) * 0x9e3779b1u) ^
                                 (static_cast<std::uint32_t> (pad) * 0xca7ee49fu + 0x6b41c904u));
    return (0.7 * drift + 0.3 * jitter) * amount * tempo * 0.000633333;
}

float humanisedVelocity (int velocity, std::int64_t absTick, int pad, double amount) noexcept
{
    const auto stored = velocity / 127.0;

    if (!(amount > 0.0))
        return static_cast<float> (stored);

    const auto hash = mix ((0x9e3779b1u - static_cast<std::uint32_t> (absTick) * 0x255992edu) ^
                           (static_cast<std::uint32_t> (pad) * 0x378d8469u + 0x8bfe8bc8u));
    // The top 24 bits of the hash become a value from 0 up to just under 0.6, so w - 0.3 scales
    // the velocity by up to 30 percent either way at amount 1. Velocity 100 then ranges from about
    // 70 to 127, where the clamp stops it; the lower clamp keeps a note-on from reaching zero.
    const auto w = static_cast<double> (hash >> 8) * 0.6 * 0x1p-24;
    return static_cast<float> (std::clamp ((1.0 + (w - 0.3) * amount) * stored, 1.0 / 127.0, 1.0));
}

// Frame of a beat inside a block: truncated towards zero and clamped into the block.
std::int32_t frameInBlock (double beat, double blockStart, double beatsPerFrame, int numFrames) noexcept
{
    const auto frame = (beat - blockStart) / beatsPerFrame;

    // Catches beats before the block, such as an overdue note-off, and NaN, which must not reach
    // the integer cast. The upper limit is likewise tested as a double, so a far beat cannot
    // overflow the cast.
    if (!(frame > 0.0))
        return 0;

    return frame >= numFrames - 1 ? numFrames - 1 : static_cast<std::int32_t> (frame);
}

/** Sets the bit and tells whether it was set before. */
bool testAndSetBit (std::array<std::atomic<std::uint64_t>, PatternStore::numMaskWords>& bits,
                    int index) noexcept
{
    // Pad 70 is bit 6 of word 1. The atomic fetch_or lets just one of several callers see the bit
    // as still clear.
    const auto bit = std::uint64_t{1} << (index % 64);
    return (bits[static_cast<std::size_t> (index / 64)].fetch_or (bit) & bit) != 0;
}
} // namespace

SequencerModel::SequencerModel()
{
    // Pattern 0 exists from the start; getPattern creates the others on demand. owned keeps them
    // alive, while published holds the plain pointers that playback reads. A held slot of -1 means
    // no recorded note awaits its release.
    owned[0] = std::make_unique<PatternStore>();
    published[0].store (owned[0].get());
    heldSlot.fill (-1);
}

SequencerModel::~SequencerModel() = default;

// Allocates on first use, so the playback path reads publishedPattern instead, which may return
// null. The test and the store are separate steps, so patterns must be created from one thread at
// a time.
PatternStore& SequencerModel::getPattern (int index)
{
    const auto i = static_cast<std::size_t> (clampPatternIndex (index));

    if (published[i].load() == nullptr)
    {
        // The pattern is complete before its pointer is published, and an existing one is not
        // replaced, so a pointer the audio thread has loaded stays valid.
        owned[i] = std::make_unique<PatternStore>();
        published[i].store (owned[i].get());
    }

    return *published[i].load();
}

void SequencerModel::selectPattern (int index, bool atOnce)
{
    const auto i = clampPatternIndex (index);
    // Creates the pattern before its index becomes visible: processBlock ignores a queued pattern
    // that is not published.
    getPattern (i);

    if (atOnce)
    {
        // The queue is emptied before current is set. The other way round, a bar line between the
        // two steps could put the old queued pattern in place of the new choice.
        pending.exchange (-1);
        current.store (i);
    }
    else
    {
        // Choosing the pattern that already plays cancels a queued switch: with 2 playing and 5
        // queued, selecting 2 stores -1.
        pending.exchange (i == current.load() ? -1 : i);
    }
}

// Empties the patterns in place and keeps their memory, as the audio thread may hold a pointer to
// one. Returns the index that was queued, or -1 when none was.
int SequencerModel::clearAllPatterns()
{
    for (auto& pattern : published)
    {
        if (auto* store = pattern.load())
        {
            for (int lane = 0; lane < numPatternLanes; ++lane)
                if (store->laneCount (lane) > 0)
                    store->clearLane (lane);

            store->bars.exchange (1);
        }
    }

    const auto previous = pending.exchange (-1);
    current.exchange (0);
    return previous;
}

PatternStore* SequencerModel::publishedPattern (int index) const noexcept
{
    return published[static_cast<std::size_t> (clampPatternIndex (index))].load();
}

PatternStore* SequencerModel::currentPattern() const noexcept
{
    return publishedPattern (current.load());
}

int SequencerModel::ticksPerStep() const noexcept
{
    return stepTicks (division.load());
}

std::int32_t SequencerModel::patternLengthTicks (double beatsPerBarToUse) const noexcept
{
    return patternLengthTicks (currentPattern(), beatsPerBarToUse);
}

// The audio thread passes the pattern it already holds: `current` may change under it, and a
// block must never scan one pattern's lanes with another's length.
std::int32_t SequencerModel::patternLengthTicks (const PatternStore* pattern, double beatsPerBarToUse) noexcept
{
    const auto bars = pattern != nullptr ? pattern->bars.load() : 1;
    const auto perBar = beatsPerBarToUse > 0.0 ? beatsPerBarToUse : 4.0;
    const auto ticks = static_cast<double> (bars) * perBar * beatTicks;

    // Long lengths, infinity and NaN leave here, before llrint, whose result would be unspecified
    // for them.
    if (!(ticks < maxPatternStartTick))
        return maxPatternStartTick;

    // Two bars of 3 beats give 2 * 3 * 960 = 5760 ticks at 960 to the beat. The minimum of 1
    // matters because callers divide by the length.
    return static_cast<std::int32_t> (
        std::clamp (std::llrint (ticks), 1LL, static_cast<long long> (maxPatternStartTick)));
}

double SequencerModel::barLength() const noexcept
{
    const auto perBar = beatsPerBar.load();
    return perBar > 0.0 ? perBar : 4.0;
}

double SequencerModel::positionInLoop (double transportBeat) const noexcept
{
    const auto length = patternLengthTicks (barLength()) / beatTicks;
    // fmod keeps the sign of its first argument, so a beat before loopStart comes out negative and
    // is shifted up by one length: beat 1 with loopStart 2 and length 4 gives -1, then 3.
    const auto position = std::fmod (transportBeat - loopStart, length);
    return position < 0.0 ? position + length : position;
}

double SequencerModel::applySwing (double position) const noexcept
{
    return swingMap (position, division.load(), swing.load(), false);
}

// Moves the last entry into the gap, so order is not kept. A loop that removes entry i must look
// at i again before going on.
void SequencerModel::removeRecordedThisPass (int index) noexcept
{
    recordedThisPass[static_cast<std::size_t> (index)] =
        recordedThisPass[static_cast<std::size_t> (--recordedThisPassCount)];
}

// Tells whether this note was played live in this pass, and uses the entry up: the note is skipped
// once and sounds from the next pass on.
bool SequencerModel::takeRecordedThisPass (std::int64_t pass, int pad, int slot) noexcept
{
    for (int i = 0; i < recordedThisPassCount; ++i)
    {
        const auto& entry = recordedThisPass[static_cast<std::size_t> (i)];

        if (entry.pass == pass && entry.pad == pad && entry.slot == slot)
        {
            removeRecordedThisPass (i);
            return true;
        }
    }

    return false;
}

// Appends to the schedule from count onwards, so processBlock can call it twice in one block,
// before and after a pattern switch, and sort the result together.
void SequencerModel::scheduleBlock (double blockStart, double blockEnd, double tempo, int& count) noexcept
{
    const auto* pattern = currentPattern();

    if (pattern == nullptr)
        return;

    const auto length = patternLengthTicks (pattern, beatsPerBar.load());
    const auto lengthBeats = length / beatTicks;
    const auto swingDivision = division.load();
    const auto swingPercent = swing.load();
    const auto stepBeats = stepTicks (swingDivision) / beatTicks;
    const auto timeAmount = static_cast<double> (humaniseTime.load());
    const auto velocityAmount = static_cast<double> (humaniseVelocity.load());
    const auto margin = stepBeats + timeAmount * tempo * 0.000666667;

    // The margin brings in the neighbouring passes, since swing and humanise can carry a note
    // across the loop point. With 4-beat passes and a quarter-beat margin, a block starting at
    // beat 4 gives floor(3.75 / 4) = 0, so the end of pass 0 is scanned as well as pass 1.
    const auto firstPass =
        static_cast<std::int64_t> (std::floor ((blockStart - loopStart - (margin + 1e-6)) / lengthBeats));
    const auto lastPass =
        static_cast<std::int64_t> (std::floor ((blockEnd - loopStart + margin + 1e-6) / lengthBeats));

    // Entries of passes that can no longer reach a block are dropped to free room in the fixed
    // array. i stays put after a removal because another entry has moved there.
    for (int i = 0; i < recordedThisPassCount;)
    {
        if (recordedThisPass[static_cast<std::size_t> (i)].pass < firstPass)
            removeRecordedThisPass (i);
        else
            ++i;
    }

    // Swing moves a note by at most half a step and humanise by less than the margin's
    // second term, so a note whose grid position lies further than this from the block
    // cannot land in it: the scan skips it before computing swing and humanise.
    const auto reach = stepBeats + std::max (timeAmount, 0.0) * std::abs (tempo) * 0.000666667 + 1e-6;

    for (auto pass = firstPass; pass <= lastPass; ++pass)
    {
        const auto passStart = loopStart + static_cast<double> (pass) * lengthBeats;
        const auto lowestTick = std::max (std::floor ((blockStart - reach - passStart) * beatTicks), 0.0);
        // Capping at the length also keeps notes silent that lie beyond the end of a shortened
        // pattern.
        const auto highestTick =
            std::min (std::ceil ((blockEnd + reach - passStart) * beatTicks), double (length));

        if (!(lowestTick < highestTick))
            continue;

        // Start ticks in [firstTick, firstTick + window) can reach the block; one unsigned
        // compare tests both ends.
        const auto firstTick = static_cast<std::int32_t> (lowestTick);
        // With firstTick 900 and a window of 100, start 950 gives 50 and passes; start 890 gives
        // -10, which wraps to a huge unsigned number and fails.
        const auto window = static_cast<std::uint32_t> (static_cast<std::int32_t> (highestTick) - firstTick);

        for (int maskIndex = 0; maskIndex < PatternStore::numMaskWords; ++maskIndex)
        {
            // mask & (mask - 1) clears the lowest set bit, so the loop visits just the lanes whose
            // bit is set: 10100 in binary yields lane 2, then lane 4.
            for (auto mask = pattern->laneMaskWord (maskIndex); mask != 0; mask &= mask - 1)
            {
                const auto pad = maskIndex * 64 + std::countr_zero (mask);
                const auto slots = pattern->laneSlots (pad);
                const auto slotCount = pattern->laneCount (pad);

                for (int slot = 0; slot < slotCount; ++slot)
                {
                    // The word is loaded once, so the tests and the note played come from the same
                    // state even if the slot is edited meanwhile.
                    const auto word = slots[static_cast<std::size_t> (slot)].load();
                    const auto start = startOfWord (word);

                    // Valid and not muted, near the block.
                    if ((word & (patternWordBits::valid | patternWordBits::muted)) !=
                            patternWordBits::valid ||
                        static_cast<std::uint32_t> (start - firstTick) >= window)
                        continue;

                    const auto note = unpackEvent (word);
                    const auto gridBeat = start / beatTicks;
                    // Counting the pass into the tick gives the note a different humanise shift in
                    // each pass, yet the same one whenever its absolute tick is worked out again,
                    // whatever the block size.
                    const auto absTick = pass * length + start;
                    const auto onBeat = passStart + swingMap (gridBeat, swingDivision, swingPercent, false) +
                                        timingOffset (passStart + gridBeat, absTick, pad, timeAmount, tempo);

                    // The range is half open, so a note on the border of two blocks belongs to the
                    // later one alone.
                    if (onBeat < blockStart || onBeat >= blockEnd)
                        continue;

                    // Heard live while it was recorded: not played again in this pass.
                    if (takeRecordedThisPass (pass, pad, slot))
                        continue;

                    // Notes past the capacity of the schedule are dropped. The end is counted from
                    // the shifted start, so swing and humanise move a note without changing its
                    // length, and the minimum of one tick puts the note-off after the note-on.
                    if (count < maxScheduled)
                        schedule[static_cast<std::size_t> (count++)] = {
                            onBeat, pad, humanisedVelocity (note.velocity, absTick, pad, velocityAmount),
                            onBeat + std::max (note.length, 1) / beatTicks};
                }
            }
        }
    }
}

void SequencerModel::removeSounding (int index) noexcept
{
    sounding[static_cast<std::size_t> (index)] = sounding[static_cast<std::size_t> (--soundingCount)];
}

// Emits the note-offs due before blockEnd, which may also be the start of the next note inside the
// block. If the output is full, the note stays in the list and its note-off goes out later, at
// frame 0 once its time lies before the block.
void SequencerModel::emitDueNoteOffs (double blockStart, double blockEnd, double beatsPerFrame,
                                      int blockLength, SequencerEvent* events, int& count,
                                      int capacity) noexcept
{
    for (int i = 0; i < soundingCount;)
    {
        const auto note = sounding[static_cast<std::size_t> (i)];

        if (note.offBeat < blockEnd && count < capacity)
        {
            events[count++] = {frameInBlock (note.offBeat, blockStart, beatsPerFrame, blockLength), note.pad,
                               0.0f, false};
            removeSounding (i);
        }
        else
        {
            ++i;
        }
    }
}

void SequencerModel::forgetHeldNotes() noexcept
{
    heldSlot.fill (-1);
}

int SequencerModel::stopPlayback (SequencerEvent* events, int capacity) noexcept
{
    // Must come before the resets below, because trimming the take needs loopStart and the last
    // block's end. A lastBlockEnd of -1 means that no block has run since the last stop.
    if (recording)
        finishRecording (lastBlockEnd >= 0.0 ? lastBlockEnd : loopStart);

    int written = 0;

    for (int i = 0; i < soundingCount && written < capacity; ++i)
        events[written++] = {0, sounding[static_cast<std::size_t> (i)].pad, 0.0f, false};

    soundingCount = 0;
    recordedThisPassCount = 0;
    lastBlockEnd = -1.0;
    loopPosition.store (-1.0);
    forgetHeldNotes();
    return written;
}

void SequencerModel::beginTake() noexcept
{
    const auto* pattern = currentPattern();
    recording = true;
    grew = false;
    // The bar count before the take is the floor for the trim in finishRecording, so a take does
    // not shorten the pattern below what it was.
    barsAtTakeStart = pattern != nullptr ? pattern->bars.load() : 1;
    maxRecordedTick = -1;
    takeActive.store (true);
}

void SequencerModel::finishRecording (double transportBeat) noexcept
{
    recording = false;
    takeActive.store (false);

    auto* pattern = currentPattern();

    if (!grew || pattern == nullptr)
        return;

    // Trim the bars the take added but did not use; a take that stops within the first
    // beat of a new bar drops that bar.
    const auto perBar = barLength();
    const auto position = positionInLoop (transportBeat);
    // The tiny addition keeps a position just under a bar line through rounding from losing a bar.
    // In 4-beat bars, stopping at beat 8.5 gives 2 full bars and a rest of 0.5, so 2 are used;
    // stopping at 9.5 leaves 1.5, so 3 are used.
    const auto fullBars = static_cast<std::int32_t> (std::floor (position / perBar + 1e-9));
    auto used = position - fullBars * perBar > 1.0 ? fullBars + 1 : fullBars;
    used = std::max (used, barsAtTakeStart);

    if (maxRecordedTick >= 0)
    {
        const auto barTicks = std::max (std::llround (perBar * beatTicks), 1LL);
        // A bar that holds a recorded note is kept even if the take stopped before it or early in
        // it: tick 7700 with 3840-tick bars gives 2 + 1 = 3 bars.
        used = std::max (used, static_cast<std::int32_t> (maxRecordedTick / barTicks + 1));
    }

    if (used < pattern->bars.load())
        pattern->bars.exchange (std::max (used, 1));
}

// Adds bars ahead of the transport so that a running take does not wrap round. The tiny allowance
// in lengthBeats makes a block that ends exactly on the pattern's end count as reaching it.
double SequencerModel::extendWhileRecording (double blockStart, double blockEnd) noexcept
{
    auto* pattern = currentPattern();

    if (pattern == nullptr)
        return blockEnd - loopStart;

    const auto perBar = barLength();
    auto length = patternLengthTicks (pattern, perBar);
    auto lengthBeats = length / beatTicks - 1e-9;

    if (blockEnd - loopStart < lengthBeats)
        return blockEnd - loopStart;

    const auto passes =
        static_cast<std::int64_t> (std::floor ((blockStart - loopStart) * beatTicks / length));

    // Growth must extend the pass being played, so that pass becomes pass 0. With a 4-beat pattern
    // and a block from 11.9 to 12.1, loopStart moves from 0 to 8, entries of pass 2 become pass 0,
    // and the pattern then grows to hold beat 4.1.
    if (passes > 0)
    {
        loopStart += static_cast<double> (passes) * length / beatTicks;

        for (int i = 0; i < recordedThisPassCount; ++i)
            recordedThisPass[static_cast<std::size_t> (i)].pass -= passes;
    }

    // A pattern at the bar limit, or at the longest length a start tick can reach, loops.
    while (blockEnd - loopStart >= lengthBeats && pattern->bars.load() < maxBars &&
           length < maxPatternStartTick)
    {
        pattern->bars.fetch_add (1);
        grew = true;
        length = patternLengthTicks (pattern, perBar);
        lengthBeats = length / beatTicks - 1e-9;
    }

    return blockEnd - loopStart;
}

void SequencerModel::recordNoteOn (int pad, float velocity, double transportBeat,
                                   double beatsPerBarToUse) noexcept
{
    if (pad < 0 || pad >= numPatternLanes)
        return;

    auto* pattern = currentPattern();

    if (pattern == nullptr)
        return;

    // A hit can arrive before processBlock has noticed that recording was armed, so the take
    // begins here and the note counts towards its bars.
    if (recordMode.load() && !recording)
        beginTake();

    const auto step = ticksPerStep();
    auto length = patternLengthTicks (pattern, beatsPerBarToUse);
    auto pass = static_cast<std::int64_t> (std::floor ((transportBeat - loopStart) * beatTicks / length));
    auto position = transportBeat - loopStart - static_cast<double> (pass) * length / beatTicks;

    // Swing is taken out before quantising, because playback adds it again. A hit right on a swung
    // step would otherwise be stored late and then be swung twice.
    position = swingMap (position, division.load(), swing.load(), true);

    // Rounds to the nearest step: beat 0.27 with 240-tick steps is 1.08 steps, which becomes 1
    // step, or beat 0.25.
    if (recQuantize.load())
        position = std::round (position * beatTicks / step) * step / beatTicks;

    auto tick = static_cast<std::int64_t> (std::llrint (position * beatTicks));

    // Quantising can push a late hit onto the loop point: beat 3.95 of 4 rounds to 4.0. During the
    // first pass of a take the pattern gains a bar to hold it; otherwise it becomes the first step
    // of the next pass, and the raised pass number keeps playback from repeating it there.
    if (tick >= length)
    {
        if (recording && pass == 0 && pattern->bars.load() < maxBars && length < maxPatternStartTick)
        {
            pattern->bars.fetch_add (1);
            grew = true;
            length = patternLengthTicks (pattern, beatsPerBarToUse);
        }
        else
        {
            ++pass;
            tick -= length;
        }
    }

    tick = std::clamp<std::int64_t> (tick, 0, length - 1);

    // REC replaces a pad's lane on its first hit after REC was armed; OVERDUB only adds, so
    // with both flags up nothing is wiped.
    if (recordMode.load() && !overdubMode.load() && !testAndSetBit (lanesCleared, pad))
        pattern->clearLane (pad);

    // A new hit replaces an existing note at the same tick, or within 8 ticks when not quantised:
    // 486 replaces 480, while 490 is added beside it.
    const auto tolerance = recQuantize.load() ? 0 : 8;
    const auto slots = pattern->laneSlots (pad);
    int slot = -1;

    for (int i = 0; i < pattern->laneCount (pad) && slot < 0; ++i)
    {
        const auto existing = slots[static_cast<std::size_t> (i)].load();

        if (isValidWord (existing) && std::abs (startOfWord (existing) - tick) <= tolerance)
            slot = i;
    }

    // The length starts at one step and stays so unless recordNoteOff sets it. Velocity 0.5
    // becomes 63.5, rounded to 64, and the minimum of 1 keeps a very soft hit from being stored as
    // zero.
    const auto word = packEvent (
        {static_cast<std::int32_t> (tick), step,
         static_cast<std::int32_t> (std::clamp (std::lround (velocity * 127.0f), 1L, 127L)), false});

    if (slot < 0)
    {
        slot = pattern->addEvent (pad, unpackEvent (word));

        // The hit was not stored, so the held-note state stays untouched and the pad's release
        // cannot change another note through it.
        if (slot < 0)
            return;
    }
    else
    {
        pattern->exchangeWord (pad, slot, word);
        pattern->markSlotUsed (pad, slot);
    }

    if (recording)
        maxRecordedTick = std::max (maxRecordedTick, static_cast<std::int32_t> (tick));

    const auto p = static_cast<std::size_t> (pad);
    heldSlot[p] = slot;
    // Remembered so that recordNoteOff can tell whether the slot still holds exactly what was
    // written here.
    heldWord[p] = word;
    heldOnBeat[p] = transportBeat;

    if (recordedThisPassCount < maxRecordedThisPass)
        recordedThisPass[static_cast<std::size_t> (recordedThisPassCount++)] = {pass, pad, slot};

    recordedCount.fetch_add (1);
}

void SequencerModel::recordNoteOff (int pad, double transportBeat, double beatsPerBarToUse, float playMode,
                                    float loopMode) noexcept
{
    if (pad < 0 || pad >= numPatternLanes)
        return;

    // Only these modes give the hold time a meaning; in the others the note keeps its one-step
    // length.
    const auto holdSetsLength = std::lround (playMode) == 1 || std::lround (loopMode) != 0;
    const auto p = static_cast<std::size_t> (pad);

    if (!holdSetsLength || heldSlot[p] < 0)
        return;

    const auto slot = heldSlot[p];
    heldSlot[p] = -1;

    auto* pattern = currentPattern();

    if (pattern == nullptr)
        return;

    auto expected = heldWord[p];

    if (pattern->laneSlots (pad)[static_cast<std::size_t> (slot)].load() != expected)
        return;

    // The limit is at least 30, because std::clamp needs its lower bound not to exceed the upper,
    // even for a very short pattern. A hold of half a beat gives 480 ticks; a tap of 0.01 beats is
    // raised from 10 to 30.
    const auto longest =
        std::max (30, std::min (patternLengthTicks (pattern, beatsPerBarToUse), maxPatternLengthTicks));
    auto note = unpackEvent (expected);
    note.length = static_cast<std::int32_t> (
        std::clamp<long long> (std::llrint ((transportBeat - heldOnBeat[p]) * beatTicks), 30, longest));

    // An edit made while the pad was held wins over the recorded length.
    pattern->compareAndSwapWord (pad, slot, expected, packEvent (note));
}

void SequencerModel::switchToPending (int expected) noexcept
{
    // When the message thread changed pending meanwhile, the value found is taken instead;
    // a cancelled switch (-1) leaves the current pattern playing.
    auto found = expected;

    // A failed exchange writes the value it found into found. If 5 was expected but 7 is now
    // queued, the first try fails, the second takes 7, and current becomes 7.
    while (!pending.compare_exchange_strong (found, -1))
        if (found < 0 || found >= numPatterns)
            return;

    current.store (found);
}

void SequencerModel::emitNoteOns (double blockStart, int numFrames, double beatsPerFrame, int scheduled,
                                  SequencerEvent* events, int& count) noexcept
{
    // Ties are broken on every field, so the order never depends on the scan order.
    std::sort (schedule.begin(), schedule.begin() + scheduled,
               [] (const ScheduledNote& a, const ScheduledNote& b)
               {
                   if (a.onBeat != b.onBeat)
                       return a.onBeat < b.onBeat;
                   if (a.pad != b.pad)
                       return a.pad < b.pad;
                   if (a.offBeat != b.offBeat)
                       return a.offBeat < b.offBeat;
                   return a.velocity < b.velocity;
               });

    for (int i = 0; i < scheduled && count < maxOutputEvents; ++i)
    {
        const auto& note = schedule[static_cast<std::size_t> (i)];

        // Note-offs go out in time order with the note-ons, so a note that is still sounding
        // when its pad plays again is taken over wherever the block boundaries fall.
        emitDueNoteOffs (blockStart, note.onBeat, beatsPerFrame, numFrames, events, count, maxOutputEvents);

        if (count >= maxOutputEvents)
            break;

        // The pad's note that ends in this note's frame (one step ending where the next
        // begins) still gets its note-off, first, or a pad that holds a voice per note would
        // keep them all until the last note ends. One that would sound on past this frame is
        // taken over without a note-off.
        const auto onFrame = std::floor ((note.onBeat - blockStart) / beatsPerFrame);

        // Ends or takes over what this pad still has sounding. With the new note at frame 100.3, a
        // note ending at 100.8 shares its frame and gets its note-off first; one ending at frame
        // 250 is just removed, so no later note-off cuts the new note short.
        for (int j = 0; j < soundingCount;)
        {
            const auto playing = sounding[static_cast<std::size_t> (j)];

            if (playing.pad != note.pad || playing.offBeat < note.onBeat)
            {
                ++j;
                continue;
            }

            if (std::floor ((playing.offBeat - blockStart) / beatsPerFrame) <= onFrame)
            {
                if (count >= maxOutputEvents)
                    break;

                events[count++] = {frameInBlock (playing.offBeat, blockStart, beatsPerFrame, numFrames),
                                   playing.pad, 0.0f, false};
            }

            removeSounding (j);
        }

        if (count >= maxOutputEvents)
            break;

        events[count++] = {frameInBlock (note.onBeat, blockStart, beatsPerFrame, numFrames), note.pad,
                           note.velocity, true};

        if (soundingCount < maxSounding)
            sounding[static_cast<std::size_t> (soundingCount++)] = {note.offBeat, note.pad};
    }
}

// Returns the number of events written; the caller's array must have room for maxOutputEvents.
// Blocks are expected to follow one another, and a gap or jump is treated as a stop and a new
// start.
int SequencerModel::processBlock (double blockStart, int numFrames, double beatsPerFrame, double tempo,
                                  double blockBeatsPerBar, SequencerEvent* events) noexcept
{
    if (numFrames <= 0 || !(beatsPerFrame > 0.0))
        return 0;

    // Stored first, since the bar and pattern lengths used below are read from it.
    beatsPerBar.store (blockBeatsPerBar);
    const auto blockEnd = blockStart + numFrames * beatsPerFrame;
    int count = 0;

    // A start more than about four frames from the previous end is a transport jump. The stop
    // sends the note-offs at frame 0 and sets lastBlockEnd to -1, which the next test relies on to
    // realign the loop.
    if (lastBlockEnd >= 0.0 && std::abs (blockStart - lastBlockEnd) > 4.0 * beatsPerFrame + 1e-9)
        count = stopPlayback (events, maxOutputEvents);

    // A new start lines the pattern up with transport beat 0: starting at beat 10, a 4-beat
    // pattern begins at its beat 2.
    if (lastBlockEnd < 0.0)
        loopStart = 0.0;

    lastBlockEnd = blockEnd;

    if (recordMode.load() && !recording)
        beginTake();
    else if (!recordMode.load() && recording)
        finishRecording (blockStart);

    // The pending pattern takes over at the next bar line of the running pass.
    const auto queued = pending.load();
    // A switch point equal to blockEnd means that no switch happens in this block.
    auto switchPoint = blockEnd;

    if (queued >= 0 && queued < numPatterns && publishedPattern (queued) != nullptr)
    {
        const auto bar = barLength();
        // With 4-beat bars, a block starting at 7.99 gives ceil(1.9975) = 2 and the bar line at 8.
        // The small subtraction keeps a block that begins on the line, a rounding error late, from
        // waiting another bar.
        const auto nextBar = loopStart + std::ceil ((blockStart - loopStart - 1e-9) / bar) * bar;

        if (nextBar < blockEnd)
            switchPoint = std::max (blockStart, nextBar);
    }

    loopPosition.store (positionInLoop (blockStart));

    // Growth is measured up to the switch point, so the outgoing pattern gains no bar for beats
    // that the next one plays.
    if (recording)
        extendWhileRecording (blockStart, switchPoint);

    // Which block a note falls in and its frame are judged a millionth of a frame early: a note
    // lying exactly on a sample must not drop to the sample before through rounding of the
    // beat positions, or where blocks begin would move it.
    const auto early = beatsPerFrame * 1e-6;
    const auto start = blockStart - early;
    const auto end = blockEnd - early;

    int scheduled = 0;
    // The notes before the switch must be gathered while the old pattern and the old loopStart are
    // still in place.
    scheduleBlock (start, switchPoint < blockEnd ? switchPoint - early : end, tempo, scheduled);

    if (switchPoint < blockEnd)
    {
        // Trims the outgoing pattern, so it has to run before current and loopStart change.
        if (recording)
            finishRecording (switchPoint);

        switchToPending (queued);
        // The new pattern starts from its top at the bar line. The recorded-note entries and held
        // slots refer to the old pattern's slots and pass numbers, so both are discarded.
        loopStart = switchPoint;
        recordedThisPassCount = 0;
        forgetHeldNotes();

        // With recording still armed, a new take begins on the new pattern and remembers that
        // pattern's own bar count.
        if (recordMode.load())
        {
            beginTake();
            extendWhileRecording (switchPoint, blockEnd);
        }

        scheduleBlock (switchPoint - early, end, tempo, scheduled);
    }

    emitNoteOns (start, numFrames, beatsPerFrame, scheduled, events, count);
    // Sends the note-offs that remain after the last note-on, including short notes that started
    // in this block.
    emitDueNoteOffs (start, end, beatsPerFrame, numFrames, events, count, maxOutputEvents);
    return count;
}

} // namespace tsr
