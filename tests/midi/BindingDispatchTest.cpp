/*
 * Drives a MIDI mapping with single messages and compares the calls that come out with a table of
 * expected ones. The fixture's constructor fills the mapping, handleMidi matches a message against
 * those bindings and calls the sink, and the sink's record is then read back field by field. The
 * test framework builds a new fixture for each test, so the later tests can change the filter or
 * remove a binding without disturbing the table test.
 */
#include "MidiTestSupport.h"

#include <gtest/gtest.h>

// One mapping with a binding of every kind; each row sends one message and lists what must
// reach the sink. Values and steps are the ones the mapping promises: absolute value / 127,
// REL (value - 64) x 0.00625, REL2 two's complement x 0.00625.

namespace tsr
{
namespace
{
using namespace test;
using Action = MidiMapping::Action;

// These numbers go into the bindings and come back in the expected calls, so the two sides must
// change together.
constexpr int cutoff = 33; // "flt_cut"
constexpr int volume = 0;
constexpr int reverse = 11;
constexpr int pan = 1;

class BindingDispatch : public ::testing::Test
{
protected:
    BindingDispatch()
    {
        // The second field is a zero-based channel, or -1 for any: 4 answers to MIDI channel 5.
        // Slots 0 and 9 share CC 74 on purpose, and their order here is the order in which their
        // calls are expected.
        const MidiMapping::Binding slots[]{
            padParamBinding (Source::controlChange, -1, 74, cutoff),                    // 0
            padParamBinding (Source::controlChange, 4, 20, volume, 17, Mode::relative), // 1
            {Source::controlChange,
             -1,
             21,
             Mode::relativeTwosComplement,
             {TargetKind::hostParam, 6, -1}},                                                // 2
            actionBinding (Source::controlChange, -1, 22, Action::sequencerPlayStop),        // 3
            actionBinding (Source::note, -1, 60, Action::bankSelect, 2),                     // 4
            padParamBinding (Source::note, 0, 61, reverse, 3),                               // 5
            {Source::note, -1, 62, Mode::absolute, {TargetKind::hostParam, 2, -1}},          // 6
            actionBinding (Source::programChange, -1, 5, Action::bankNext),                  // 7
            padParamBinding (Source::programChange, -1, 6, pan),                             // 8
            {Source::controlChange, -1, 74, Mode::absolute, {TargetKind::hostParam, 0, -1}}, // 9
        };
        for (const auto& b : slots)
            mapping.addBinding (b);
    }

    MidiMapping mapping;
};

struct Expected
{
    SinkCall::Kind kind;
    int index;
    // Holds the pad for a pad parameter, -1 when the binding names none. For an action it holds
    // the argument, such as 2 for the bank select, and the host parameter rows expect 0.
    int pad;
    // A relative controller still reports its raw position here, 65 / 127 for example, beside the
    // step in delta. Notes bound to a parameter have no position and give -1.
    float value;
    bool relative;
    // REL2 reads 127 as -1, giving -0.00625, and 64 as -64, giving -0.4.
    float delta;
    bool pressed;
};

struct DispatchCase
{
    const char* what;
    juce::MidiMessage message;
    // Tells whether a binding matched, not whether the sink was called: the note-off of note 61
    // and program 6 are consumed with no calls.
    bool consumed;
    std::vector<Expected> calls;
};

using K = SinkCall::Kind;

const DispatchCase dispatchCases[]{
    {"CC 74 at 127: both bindings fire, in slot order",
     cc (0, 74, 127),
     true,
     {{K::padParam, cutoff, -1, 1.0f, false, 0.0f, false}, {K::hostParam, 0, 0, 1.0f, false, 0.0f, false}}},
    {"CC 74 at 0",
     cc (9, 74, 0),
     true,
     {{K::padParam, cutoff, -1, 0.0f, false, 0.0f, false}, {K::hostParam, 0, 0, 0.0f, false, 0.0f, false}}},
    {"REL at 65 steps up once",
     cc (4, 20, 65),
     true,
     {{K::padParam, volume, 17, 65.0f / 127.0f, true, 0.00625f, false}}},
    {"REL at 63 steps down once",
     cc (4, 20, 63),
     true,
     {{K::padParam, volume, 17, 63.0f / 127.0f, true, -0.00625f, false}}},
    {"REL binding on channel 5 ignores channel 4", cc (3, 20, 65), false, {}},
    {"REL2 at 127 steps down once",
     cc (0, 21, 127),
     true,
     {{K::hostParam, 6, 0, 1.0f, true, -0.00625f, false}}},
    {"REL2 at 1 steps up once",
     cc (0, 21, 1),
     true,
     {{K::hostParam, 6, 0, 1.0f / 127.0f, true, 0.00625f, false}}},
    {"REL2 at 64 is the largest step down",
     cc (0, 21, 64),
     true,
     {{K::hostParam, 6, 0, 64.0f / 127.0f, true, -0.4f, false}}},
    {"CC action pressed from 64", cc (0, 22, 64), true, {{K::action, 4, -1, 0, false, 0, true}}},
    {"CC action released below 64", cc (0, 22, 63), true, {{K::action, 4, -1, 0, false, 0, false}}},
    {"note-on presses an action", noteOn (9, 60), true, {{K::action, 3, 2, 0, false, 0, true}}},
    {"note-off releases it", noteOff (9, 60), true, {{K::action, 3, 2, 0, false, 0, false}}},
    {"note-on at velocity 0 releases it", noteOn (9, 60, 0), true, {{K::action, 3, 2, 0, false, 0, false}}},
    {"a note toggles a pad parameter",
     noteOn (0, 61),
     true,
     {{K::padParam, reverse, 3, -1.0f, false, 0.0f, false}}},
    {"its note-off is swallowed", noteOff (0, 61), true, {}},
    {"that binding listens on channel 1 only", noteOn (1, 61), false, {}},
    {"a note steps a host parameter",
     noteOn (5, 62),
     true,
     {{K::hostParam, 2, 0, -1.0f, false, 0.0f, false}}},
    {"program change triggers an action",
     programChange (0, 5),
     true,
     {{K::action, 1, -1, 0, false, 0, true}}},
    {"program change on a parameter binding matches only", programChange (0, 6), true, {}},
    {"an unbound program", programChange (0, 7), false, {}},
    {"an unbound controller", cc (0, 75, 127), false, {}},
    {"an unbound note", noteOn (0, 36), false, {}},
    {"pitch bend is never matched", juce::MidiMessage::pitchWheel (1, 0), false, {}},
    {"aftertouch is never matched", juce::MidiMessage::aftertouchChange (1, 60, 100), false, {}},
    {"a system message is never matched", juce::MidiMessage::midiClock(), false, {}},
};

TEST_F (BindingDispatch, EachMessageReachesExactlyItsBindings)
{
    for (const auto& c : dispatchCases)
    {
        // A new sink for each row starts the count at zero, while the mapping carries on from row
        // to row.
        RecordingSink sink;
        EXPECT_EQ (mapping.handleMidi (c.message, sink), c.consumed) << c.what;
        // Must be an ASSERT: with fewer calls than expected, the loop below would compare entries
        // this message never filled. A failure ends the test, so later rows do not run.
        ASSERT_EQ (sink.count, (int)c.calls.size()) << c.what;

        for (size_t i = 0; i < c.calls.size(); ++i)
        {
            const auto& got = sink.calls[i];
            const auto& want = c.calls[i];
            EXPECT_EQ (got.kind, want.kind) << c.what;
            EXPECT_EQ (got.index, want.index) << c.what;
            EXPECT_EQ (got.pad, want.pad) << c.what;
            EXPECT_FLOAT_EQ (got.value, want.value) << c.what;
            EXPECT_EQ (got.relative, want.relative) << c.what;
            EXPECT_FLOAT_EQ (got.delta, want.delta) << c.what;
            EXPECT_EQ (got.pressed, want.pressed) << c.what;
        }
    }
}

// The input channel filter belongs to the engine's note routing; bindings ignore it.
TEST_F (BindingDispatch, BindingsBypassTheInputChannelFilter)
{
    // Both messages below arrive on other channels, 1 and 5, so a filter applied to bindings would
    // stop them.
    mapping.inputChannel = 1; // channel 2
    RecordingSink sink;
    EXPECT_TRUE (mapping.handleMidi (noteOn (0, 61), sink));
    EXPECT_EQ (sink.count, 1);
    EXPECT_TRUE (mapping.handleMidi (cc (4, 20, 65), sink));
    // The sink is shared by both messages, so the count adds up to 2.
    EXPECT_EQ (sink.count, 2);
}

TEST_F (BindingDispatch, AnEmptiedSlotNoLongerFires)
{
    // Removal goes by target, not by controller: slot 0 goes, while slot 9 on the same CC 74 still
    // fires and keeps the message consumed.
    mapping.removeBinding ({TargetKind::padParam, cutoff, -1});
    RecordingSink sink;
    EXPECT_TRUE (mapping.handleMidi (cc (0, 74, 127), sink));
    ASSERT_EQ (sink.count, 1);
    EXPECT_EQ (sink.calls[0].kind, SinkCall::hostParam);
}

} // namespace
} // namespace tsr
