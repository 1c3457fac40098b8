/*
 * Starts a learn, feeds messages to handleMidi and reads the mapping's atomics to see what was
 * captured. A captured message makes handleMidi return true, raises learnEventCount by one and
 * does not reach the sink. Messages the pending learn cannot use leave it waiting. The binding
 * learn writes to the binding table, the two note learns to padNotes.
 */
#include "MidiTestSupport.h"

#include <gtest/gtest.h>

// The three kinds of learning: a binding learn waits for a control, a pad-note learn for one
// note-on, a bulk learn for distinct note-ons up to the last pad of the bank. At most one is
// pending, because every start clears the others.

namespace tsr
{
namespace
{
using namespace test;

// The numeric values appear in the failure text of the exclusivity test.
enum class Start
{
    binding,
    pad,
    bulk,
    cancel
};

// The three fields that tell which learn is pending; -1 means that no pad is waiting.
struct LearnState
{
    bool armed;
    int padLearn;
    int bulkLearn;
};

// The two pads differ, 7 and 9, so a learn that stored its pad in the wrong field would be
// noticed.
void start (MidiMapping& mapping, Start what)
{
    switch (what)
    {
        case Start::binding:
            mapping.startBindingLearn ({TargetKind::padParam, 31, -1}, Mode::absolute);
            break;
        case Start::pad:
            mapping.startPadNoteLearn (7);
            break;
        case Start::bulk:
            mapping.startBulkPadNoteLearn (9);
            break;
        case Start::cancel:
            mapping.cancelLearn();
            break;
    }
}

struct ExclusivityCase
{
    Start first;
    Start then;
    LearnState expected;
};

constexpr LearnState bindingOnly{true, -1, -1};
constexpr LearnState padOnly{false, 7, -1};
constexpr LearnState bulkOnly{false, -1, 9};
constexpr LearnState idle{false, -1, -1};

// Holds the six ordered pairs of different kinds, each kind followed by a cancel, and a bulk learn
// started twice.
constexpr ExclusivityCase exclusivityCases[]{
    {Start::binding, Start::pad, padOnly},      {Start::binding, Start::bulk, bulkOnly},
    {Start::pad, Start::binding, bindingOnly},  {Start::pad, Start::bulk, bulkOnly},
    {Start::bulk, Start::binding, bindingOnly}, {Start::bulk, Start::pad, padOnly},
    {Start::binding, Start::cancel, idle},      {Start::pad, Start::cancel, idle},
    {Start::bulk, Start::cancel, idle},         {Start::bulk, Start::bulk, bulkOnly},
};

TEST (Learn, EveryStartClearsTheOtherKinds)
{
    for (const auto& c : exclusivityCases)
    {
        MidiMapping mapping;
        start (mapping, c.first);
        start (mapping, c.then);
        const auto where = "after " + std::to_string ((int)c.first) + " then " + std::to_string ((int)c.then);
        EXPECT_EQ (mapping.bindingLearnArmed.load(), c.expected.armed) << where;
        EXPECT_EQ (mapping.padLearnPad.load(), c.expected.padLearn) << where;
        EXPECT_EQ (mapping.bulkLearnPad.load(), c.expected.bulkLearn) << where;
        // The second call alone decides whether a learn is pending, whatever the first one was.
        EXPECT_EQ (mapping.isLearning(), c.then != Start::cancel) << where;
    }
}

TEST (Learn, ResetEndsALearnToo)
{
    MidiMapping mapping;
    mapping.startBindingLearn ({TargetKind::hostParam, 0, -1}, Mode::absolute);
    mapping.reset();
    EXPECT_FALSE (mapping.isLearning());
}

// Bank B's pad 20 with CH = BANK on is position 4 of bank A: the bulk learn fills pads 4..15.
TEST (Learn, BulkLearnFillsTheRestOfTheBankWithDistinctNotes)
{
    MidiMapping mapping;
    mapping.channelSelectsBank = true;
    mapping.startBulkPadNoteLearn (20);
    // Start and current pad begin equal. Only bulkLearnPad advances as notes arrive.
    EXPECT_EQ (mapping.bulkLearnStart.load(), 4);
    EXPECT_EQ (mapping.bulkLearnPad.load(), 4);

    RecordingSink sink;
    EXPECT_TRUE (mapping.handleMidi (noteOn (0, 100), sink));
    EXPECT_TRUE (mapping.handleMidi (noteOn (3, 100), sink)); // same note: swallowed, pad 5 waits
    EXPECT_FALSE (mapping.handleMidi (noteOff (0, 100), sink));
    // Pad 4 took note 100. The repeated note was consumed without a capture, so neither the
    // waiting pad nor the event count moved a second time.
    EXPECT_EQ (mapping.bulkLearnPad.load(), 5);
    EXPECT_EQ (mapping.learnEventCount.load(), 1);

    // These eleven notes go to pads 5..15, which makes twelve captures with the first one. Pad 15
    // gets 96 + 15 = 111.
    for (int note = 101; note <= 111; ++note)
        EXPECT_TRUE (mapping.handleMidi (noteOn (0, note), sink));

    for (int pad = 4; pad <= 15; ++pad)
        EXPECT_EQ (mapping.padNotes[(size_t)pad].load(), 96 + pad) << "pad " << pad;
    EXPECT_EQ (mapping.learnEventCount.load(), 12);
    EXPECT_TRUE (mapping.bulkLearnDone.load());
    // -1 marks the end of the learn, while bulkLearnStart keeps its value, so the first pad filled
    // can still be read afterwards.
    EXPECT_EQ (mapping.bulkLearnPad.load(), -1);
    EXPECT_EQ (mapping.bulkLearnStart.load(), 4);
    EXPECT_EQ (sink.count, 0);

    // The learn is over: the next note is not captured.
    EXPECT_FALSE (mapping.handleMidi (noteOn (0, 112), sink));
}

TEST (Learn, BulkLearnStartPadsAreClamped)
{
    // With channelSelectsBank off the pad is not folded into bank A, so 415 stays 415; only values
    // outside 0..415 change.
    constexpr std::pair<int, int> starts[]{{-5, 0}, {415, 415}, {999, 415}};
    for (const auto& [asked, got] : starts)
    {
        MidiMapping mapping;
        mapping.startBulkPadNoteLearn (asked);
        EXPECT_EQ (mapping.bulkLearnPad.load(), got) << asked;
    }
}

TEST (Learn, PadNoteLearnGivesTheNextNoteOnToThePad)
{
    MidiMapping mapping;
    mapping.startPadNoteLearn (20);
    RecordingSink sink;

    // A pad learn accepts note-ons alone. The note-off and the controller are neither captured nor
    // consumed, and pad 20 keeps waiting.
    EXPECT_FALSE (mapping.handleMidi (noteOff (0, 70), sink));
    EXPECT_FALSE (mapping.handleMidi (cc (0, 1, 64), sink));
    EXPECT_EQ (mapping.padLearnPad.load(), 20);

    // The channel does not matter to a pad learn: the note-on comes on channel 9. Note 70 belongs
    // to pad 34 at first because 36 + 34 = 70, and pad 20 hands over 36 + 20 = 56.
    EXPECT_TRUE (mapping.handleMidi (noteOn (9, 70), sink));
    EXPECT_EQ (mapping.padNotes[20].load(), 70);
    EXPECT_EQ (mapping.padNotes[34].load(), 56); // 70 was pad 34's; it takes pad 20's old note
    EXPECT_EQ (mapping.padLearnPad.load(), -1);
    EXPECT_EQ (mapping.learnEventCount.load(), 1);

    // With channelSelectsBank on, the pad folds to its position in bank A: 20 % 16 = 4.
    mapping.channelSelectsBank = true;
    mapping.startPadNoteLearn (20);
    EXPECT_EQ (mapping.padLearnPad.load(), 4);
}

TEST (Learn, BindingLearnTakesTheFirstControlAndListensOnItsChannel)
{
    MidiMapping mapping;
    const MidiMapping::Target cutoff{TargetKind::padParam, 31, -1};
    mapping.startBindingLearn (cutoff, Mode::relative);
    RecordingSink sink;

    // Not captured: the learn stays armed.
    const juce::MidiMessage ignored[]{cc (2, 121, 0), cc (2, 123, 0), noteOff (2, 60),
                                      juce::MidiMessage::pitchWheel (3, 9000),
                                      juce::MidiMessage::channelPressureChange (3, 40)};
    // Controllers 121 and 123 are channel mode messages rather than knobs, so they must not end up
    // as a binding. The juce calls count channels from 1, so their channel 3 is the helpers'
    // channel 2.
    for (const auto& m : ignored)
        EXPECT_FALSE (mapping.handleMidi (m, sink)) << m.getDescription();
    EXPECT_TRUE (mapping.bindingLearnArmed.load());

    EXPECT_TRUE (mapping.handleMidi (cc (2, 74, 10), sink));
    EXPECT_FALSE (mapping.bindingLearnArmed.load());
    EXPECT_EQ (mapping.learnEventCount.load(), 1);
    EXPECT_EQ (sink.count, 0);

    const auto list = mapping.bindings();
    ASSERT_EQ (list.size(), 1u);
    // Source, channel and number come from the message; mode and target come from the
    // startBindingLearn call. The stored channel is 2, not -1, so the binding is tied to the
    // channel it was learned on.
    EXPECT_EQ (list[0].second, (MidiMapping::Binding{Source::controlChange, 2, 74, Mode::relative, cutoff}));

    // Learning the same target again replaces the binding.
    mapping.startBindingLearn (cutoff, Mode::absolute);
    EXPECT_TRUE (mapping.handleMidi (noteOn (0, 60), sink));
    // The target identifies a binding here, so a different source, channel and mode still leave
    // one entry.
    ASSERT_EQ (mapping.bindings().size(), 1u);
    EXPECT_EQ (mapping.bindings()[0].second,
               (MidiMapping::Binding{Source::note, 0, 60, Mode::absolute, cutoff}));

    mapping.startBindingLearn ({TargetKind::action, 4, -1}, Mode::absolute);
    EXPECT_TRUE (mapping.handleMidi (programChange (15, 7), sink));
    EXPECT_EQ (mapping.findBinding ({TargetKind::action, 4, -1})->source, Source::programChange);
    EXPECT_EQ (mapping.findBinding ({TargetKind::action, 4, -1})->channel, 15);
    // One event for each of the three captures; the five ignored messages added none.
    EXPECT_EQ (mapping.learnEventCount.load(), 3);
}

} // namespace
} // namespace tsr
