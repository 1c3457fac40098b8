/*
 * Supplies the MIDI tests with short builders for messages and bindings, and with a sink that
 * stores what a mapping asks for. A test passes a message and a RecordingSink to handleMidi, then
 * inspects count and calls. Channels are 0..15 throughout, unlike juce's own factory functions,
 * which count from 1.
 */
#pragma once

#include "engine/midi/MidiMapping.h"

#include <array>
#include <cstdint>

namespace tsr::test
{

/** One call that reached the sink. */
struct SinkCall
{
    // These values start at 0 while TargetKind has none at 0 and padParam at 1, so the two must
    // not be cast into each other.
    enum Kind
    {
        padParam,
        hostParam,
        action
    };

    Kind kind = padParam;
    int index = 0; // parameter, host parameter or action
    int pad = 0;   // pad, or the action's argument; 0 for host parameters
    float value = 0.0f;
    bool relative = false;
    float delta = 0.0f;
    bool pressed = false;

    // Compares all fields, including those a kind does not use, so the sink fills the unused ones
    // with fixed zeros or false.
    bool operator== (const SinkCall&) const = default;
};

/** Records what bindings ask for into a fixed array, so it can run on the audio thread. */
class RecordingSink : public MidiMapping::Sink
{
public:
    static constexpr int capacity = 256;

    void setPadParam (int pad, int param, float value, bool relative, float delta) override
    {
        add ({SinkCall::padParam, param, pad, value, relative, delta, false});
    }

    void setHostParam (int index, float value, bool relative, float delta) override
    {
        add ({SinkCall::hostParam, index, 0, value, relative, delta, false});
    }

    void triggerAction (int action, int arg, bool pressed) override
    {
        add ({SinkCall::action, action, arg, 0.0f, false, 0.0f, pressed});
    }

    // Counts all calls, even those beyond capacity, so only the first 256 have an entry in calls.
    int count = 0;
    std::array<SinkCall, capacity> calls{};

private:
    void add (const SinkCall& call)
    {
        // A full array drops the call but still counts it, which avoids both a write past the end
        // and an allocation.
        if (count < capacity)
            calls[(size_t)count] = call;
        ++count;
    }
};

/** A MIDI message from its status byte (type and channel 0..15) and data bytes. */
inline juce::MidiMessage channelMessage (int type, int channel, int data1, int data2 = 0)
{
    // Program change and channel pressure carry a single data byte, so data2 is ignored for them.
    if (type == 0xc0 || type == 0xd0)
        return juce::MidiMessage (type | channel, data1);
    return juce::MidiMessage (type | channel, data1, data2);
}

inline juce::MidiMessage cc (int channel, int controller, int value)
{
    // The channel is or-ed into the low four bits, so it must be 0..15: channel 2 gives status
    // 0xb2.
    return channelMessage (0xb0, channel, controller, value);
}
// Keep velocity above 0: in MIDI a note-on with velocity 0 means note-off.
inline juce::MidiMessage noteOn (int channel, int note, int velocity = 100)
{
    return channelMessage (0x90, channel, note, velocity);
}
inline juce::MidiMessage noteOff (int channel, int note)
{
    return channelMessage (0x80, channel, note, 0);
}
inline juce::MidiMessage programChange (int channel, int program)
{
    return channelMessage (0xc0, channel, program);
}

using Source = MidiMapping::Source;
using Mode = MidiMapping::Mode;
using TargetKind = MidiMapping::TargetKind;

// param is an index into the parameter table, not an id, and pad -1 stands for the selected pad.
inline MidiMapping::Binding padParamBinding (Source source, int channel, int number, int param, int pad = -1,
                                             Mode mode = Mode::absolute)
{
    return {source, channel, number, mode, {TargetKind::padParam, param, pad}};
}

inline MidiMapping::Binding actionBinding (Source source, int channel, int number, MidiMapping::Action action,
                                           int argument = -1)
{
    // The argument travels in the target's pad field; for bankSelect it is the bank, so 25 means
    // bank Z.
    return {source, channel, number, Mode::absolute, {TargetKind::action, (int)action, argument}};
}

} // namespace tsr::test
