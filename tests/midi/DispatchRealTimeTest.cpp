/*
 * Prepares bindings and messages up front, then hands runOnAudioThread a callback that does little
 * more than call handleMidi, so the vectors and strings a test builds for itself stay outside the
 * guarded part. RecordingSink fits inside that part because it writes to a fixed array. The
 * expectations run after the callback returns, and they show that messages were really dispatched
 * or captured.
 */
#include "MidiTestSupport.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <vector>

// handleMidi runs on the audio thread: dispatching to a full table of bindings and completing
// each kind of learn must neither allocate nor lock.

namespace tsr
{
namespace
{
using namespace test;

std::vector<juce::MidiMessage> everyKindOfMessage()
{
    std::vector<juce::MidiMessage> messages;
    // The helpers count channels from 0 but juce's pitchWheel counts from 1, hence channel + 1
    // below. The largest wheel value is 12700, inside the 14-bit range.
    for (int channel : {0, 9, 15})
        for (int number : {0, 1, 60, 64, 74, 120, 127})
        {
            messages.push_back (cc (channel, number, 127 - number));
            messages.push_back (noteOn (channel, number));
            messages.push_back (noteOff (channel, number));
            messages.push_back (programChange (channel, number));
            messages.push_back (juce::MidiMessage::pitchWheel (channel + 1, number * 100));
        }
    messages.push_back (juce::MidiMessage::midiClock());
    return messages;
}

TEST (DispatchRealTime, AFullTableDispatchesWithoutAllocatingOrLocking)
{
    MidiMapping mapping;
    for (int i = 0; i < MidiMapping::numBindingSlots; ++i)
    {
        // Source and target kind cycle together. For i = 7 this gives a note on channel 9, number
        // 49, aimed at host parameter 7.
        const auto source = (Source)(1 + i % 3);
        const MidiMapping::Target target{(TargetKind)(1 + i % 3), i % 12, i / 3};
        ASSERT_GE (mapping.addBinding ({source, i % 2 == 0 ? -1 : 9, (i * 7) % 128, (Mode)(i % 3), target}),
                   0);
    }
    const auto messages = everyKindOfMessage();
    RecordingSink sink;
    int consumed = 0;

    runOnAudioThread (
        [&]
        {
            for (int pass = 0; pass < 10; ++pass)
                for (const auto& m : messages)
                    consumed += mapping.handleMidi (m, sink) ? 1 : 0;
        });

    // Without a matching message the guarded loop would pass while exercising no binding at all.
    EXPECT_GT (consumed, 0);
    EXPECT_GT (sink.count, 0);
}

TEST (DispatchRealTime, LearnCapturesWithoutAllocatingOrLocking)
{
    MidiMapping mapping;
    RecordingSink sink;
    const auto control = cc (3, 10, 64);
    std::vector<juce::MidiMessage> notes;
    for (int note = 40; note < 60; ++note)
        notes.push_back (noteOn (0, note));

    // Notes 40..55 fill pads 0..15 and end the learn; the last four notes take the ordinary
    // dispatch path.
    mapping.startBulkPadNoteLearn (0);
    runOnAudioThread (
        [&]
        {
            for (const auto& m : notes)
                mapping.handleMidi (m, sink);
        });
    EXPECT_TRUE (mapping.bulkLearnDone.load());

    mapping.startPadNoteLearn (30);
    runOnAudioThread ([&] { mapping.handleMidi (notes[3], sink); });
    EXPECT_EQ (mapping.padNotes[30].load(), 43);

    mapping.startBindingLearn ({TargetKind::hostParam, 3, -1}, Mode::relative);
    runOnAudioThread ([&] { mapping.handleMidi (control, sink); });
    EXPECT_TRUE (mapping.findBinding ({TargetKind::hostParam, 3, -1}).has_value());
    // 16 bulk captures, one pad note and one binding make 18.
    EXPECT_EQ (mapping.learnEventCount.load(), 18);
}

} // namespace
} // namespace tsr
