// The MIDI the processor sends back to the host (MIDI THRU and MIDI out) is written on the
// audio thread into the buffer the host passes. Whatever room that buffer brings, writing
// into it must never grow it: growing allocates.

#include "processor/TSRProcessor.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace midi_output_buffer_test
{

using tsr::TSRProcessor;

constexpr int blockSize = 256;
constexpr int padsPerBlock = 24; // MIDI out notes of on-screen presses: pads A01 … B08, notes 36 … 59
constexpr int thruNote = 60;     // pad B09's note, so it plays and passes through

struct HostCase
{
    const char* what;
    bool reusesItsBuffer;  // as the plug-in and standalone wrappers do: one buffer, refilled
    bool expectEveryEvent; // a host that keeps a buffer gets every event back
};

constexpr std::array<HostCase, 2> hostCases{{
    {"a host that refills one buffer with no room of its own", true, true},
    {"a host that brings a new buffer every block and keeps the old ones", false, false},
}};

// Every block: one incoming note (passed through) and 24 on-screen presses with MIDI out on,
// 25 events of 9 bytes each for a buffer that never had room for more than its one input.
TEST (MidiOutputBuffer, SendingMidiNeverGrowsTheHostsBufferOnTheAudioThread)
{
    for (const auto& c : hostCases)
    {
        SCOPED_TRACE (c.what);
        TSRProcessor processor;
        processor.midiMapping.midiThru.store (true);
        processor.samplerEngine.midiOut.store (true);
        processor.prepareToPlay (48000.0, blockSize);
        juce::AudioBuffer<float> audio (2, blockSize);

        constexpr int blocks = 8;
        std::vector<juce::MidiBuffer> hostBuffers;
        hostBuffers.reserve (blocks);
        hostBuffers.emplace_back();
        for (int b = 0; b < blocks; ++b)
        {
            if (!c.reusesItsBuffer && b > 0)
                hostBuffers.emplace_back();
            auto& host = hostBuffers.back();
            host.clear();
            host.addEvent (juce::MidiMessage::noteOn (1, thruNote, (juce::uint8)90), 3);
            for (int p = 0; p < padsPerBlock; ++p)
            {
                tsr::EngineCommand press;
                press.kind = tsr::EngineCommand::noteOn;
                press.pad = p;
                ASSERT_TRUE (processor.samplerEngine.pushCommand (press));
            }

            tsr::test::runOnAudioThread ([&] { processor.processBlock (audio, host); });

            int thru = 0, out = 0;
            for (const auto m : host)
            {
                const auto message = m.getMessage();
                thru += message.isNoteOn() && message.getNoteNumber() == thruNote ? 1 : 0;
                out += message.isNoteOn() && message.getNoteNumber() < thruNote ? 1 : 0;
            }
            if (c.expectEveryEvent)
            {
                EXPECT_EQ (thru, 1) << "block " << b;
                EXPECT_EQ (out, padsPerBlock) << "block " << b;
            }
            else
            {
                // Once the room made in prepareToPlay stays with the host, the events are
                // dropped rather than grow a buffer.
                EXPECT_LE (thru, 1);
                EXPECT_LE (out, padsPerBlock);
            }
        }
    }
}

} // namespace midi_output_buffer_test
