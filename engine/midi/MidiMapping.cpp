#include "MidiMapping.h"

#include "HostParamIds.h"
#include "engine/model/PadParamTable.h"
#include "engine/model/PadTable.h"

#include <algorithm>

namespace tsr
{

namespace
{
constexpr int defaultFirstNote = 36;
constexpr float relativeStep = 0.00625f;

// Field positions and widths of a binding word.
struct Field
{
    int shift;
    int bits;

    constexpr std::uint64_t mask() const noexcept { return (std::uint64_t{1} << bits) - 1; }
    constexpr std::uint64_t put (int value) const noexcept
    {
        return ((std::uint64_t) (std::uint32_t)value & mask()) << shift;
    }
    constexpr int get (std::uint64_t word) const noexcept { return (int)((word >> shift) & mask()); }
};

constexpr std::uint64_t validBit = 1;
constexpr Field sourceField{1, 2};
constexpr Field channelField{3, 5};
constexpr Field numberField{8, 7};
constexpr Field modeField{15, 2};
constexpr Field kindField{17, 2};
constexpr Field indexField{19, 9};
constexpr Field padField{28, 10};

constexpr std::uint64_t targetBits (std::uint64_t word) noexcept
{
    return word & ((kindField.mask() << kindField.shift) | (indexField.mask() << indexField.shift) |
                   (padField.mask() << padField.shift));
}

int defaultPadNote (int pad) noexcept
{
    const int note = defaultFirstNote + pad;
    return note <= 127 ? note : -1;
}

constexpr std::array<const char*, MidiMapping::numActions + 1> actionNames{"None",
                                                                           "Bank Next",
                                                                           "Bank Previous",
                                                                           "Bank ",
                                                                           "Sequencer Play/Stop",
                                                                           "Sequencer REC",
                                                                           "Sequencer OVERDUB",
                                                                           "Note Repeat",
                                                                           "Max Velocity",
                                                                           "16 Steps",
                                                                           "Select Next Pad",
                                                                           "Select Previous Pad"};
} // namespace

MidiMapping::MidiMapping()
{
    learnTarget.store (0);
    learnEventCount.store (0);
    for (auto& word : bulkLearnUsedNotes)
        word.store (0);
    bulkLearnDone.store (false);
    bulkLearnStart.store (-1);
    for (auto& slot : bindingSlots)
        slot.store (0);
    reset();
}

void MidiMapping::reset()
{
    inputChannel.exchange (-1);
    playMode.exchange ((int)PlayMode::pads);
    keysPad.exchange (-1);
    channelSelectsBank.exchange (false);
    followBank.exchange (false);
    midiThru.exchange (false);

    for (int pad = 0; pad < numPads; ++pad)
        padNotes[(size_t)pad].exchange (defaultPadNote (pad));

    for (auto& slot : bindingSlots)
        slot.exchange (0);

    cancelLearn();
}

void MidiMapping::setPadNote (int pad, int note)
{
    if (pad < 0 || pad >= numPads)
        return;

    if (note < 0)
    {
        padNotes[(size_t)pad].exchange (-1);
        return;
    }

    note = std::min (note, 127);
    const int previous = padNotes[(size_t)pad].load();

    for (int other = 0; other < numPads; ++other)
        if (other != pad && padNotes[(size_t)other].load() == note)
            padNotes[(size_t)other].exchange (previous);

    padNotes[(size_t)pad].exchange (note);
}

//==============================================================================
std::uint64_t MidiMapping::packBinding (const Binding& b) noexcept
{
    return validBit | sourceField.put ((int)b.source) | channelField.put (b.channel + 1) |
           numberField.put (b.number) | modeField.put ((int)b.mode) | kindField.put ((int)b.target.kind) |
           indexField.put (b.target.index) | padField.put (b.target.pad + 1);
}

MidiMapping::Binding MidiMapping::unpackBinding (std::uint64_t word) noexcept
{
    Binding b;

    if ((word & validBit) == 0)
        return b;

    b.source = (Source)sourceField.get (word);
    b.channel = channelField.get (word) - 1;
    b.number = numberField.get (word);
    b.mode = (Mode)modeField.get (word);
    b.target.kind = (TargetKind)kindField.get (word);
    b.target.index = indexField.get (word);
    b.target.pad = padField.get (word) - 1;
    return b;
}

int MidiMapping::addBinding (const Binding& binding)
{
    if (binding.source == Source::none || binding.target.kind == TargetKind::none)
        return -1;

    removeBinding (binding.target);
    const auto word = packBinding (binding);

    for (int slot = 0; slot < numBindingSlots; ++slot)
    {
        std::uint64_t expected = 0;
        if (bindingSlots[(size_t)slot].compare_exchange_strong (expected, word))
            return slot;
    }

    return -1;
}

void MidiMapping::removeBinding (const Target& target)
{
    // Compared as stored, so a target is found again however its fields were masked.
    const auto wanted = targetBits (packBinding ({Source::controlChange, -1, 0, Mode::absolute, target}));

    for (auto& slot : bindingSlots)
    {
        const auto word = slot.load();
        if (word != 0 && targetBits (word) == wanted)
            slot.exchange (0);
    }
}

std::vector<std::pair<int, MidiMapping::Binding>> MidiMapping::bindings() const
{
    std::vector<std::pair<int, Binding>> list;

    for (int slot = 0; slot < numBindingSlots; ++slot)
        if (const auto word = bindingSlots[(size_t)slot].load(); word != 0)
            list.emplace_back (slot, unpackBinding (word));

    return list;
}

std::optional<MidiMapping::Binding> MidiMapping::findBinding (const Target& target) const
{
    const auto wanted = targetBits (packBinding ({Source::controlChange, -1, 0, Mode::absolute, target}));

    for (const auto& slot : bindingSlots)
        if (const auto word = slot.load(); word != 0 && targetBits (word) == wanted)
            return unpackBinding (word);

    return std::nullopt;
}

//==============================================================================
void MidiMapping::startBindingLearn (Target target, Mode mode)
{
    learnTarget.exchange (packBinding ({Source::controlChange, -1, 0, mode, target}));
    padLearnPad.exchange (-1);
    bulkLearnPad.exchange (-1);
    bindingLearnArmed.exchange (true);
}

void MidiMapping::startPadNoteLearn (int pad)
{
    if (channelSelectsBank.load())
        pad %= padsPerBank;

    bulkLearnPad.exchange (-1);
    padLearnPad.exchange (std::clamp (pad, 0, numPads - 1));
    bindingLearnArmed.exchange (false);
}

void MidiMapping::startBulkPadNoteLearn (int pad)
{
    if (channelSelectsBank.load())
        pad %= padsPerBank;

    pad = std::clamp (pad, 0, numPads - 1);
    bindingLearnArmed.exchange (false);
    padLearnPad.exchange (-1);
    for (auto& word : bulkLearnUsedNotes)
        word.exchange (0);
    bulkLearnDone.exchange (false);
    bulkLearnStart.exchange (pad);
    bulkLearnPad.exchange (pad);
}

void MidiMapping::cancelLearn()
{
    bindingLearnArmed.exchange (false);
    padLearnPad.exchange (-1);
    bulkLearnPad.exchange (-1);
}

bool MidiMapping::isLearning() const noexcept
{
    return bindingLearnArmed.load() || padLearnPad.load() >= 0 || bulkLearnPad.load() >= 0;
}

//==============================================================================
bool MidiMapping::handleMidi (const juce::MidiMessage& message, Sink& sink) noexcept
{
    const auto* raw = message.getRawData();
    const int size = message.getRawDataSize();

    if (raw == nullptr || size < 1)
        return false;

    const int status = raw[0];
    const int type = status & 0xf0;
    const int channel = status < 0xf0 ? (status & 15) : -1;
    const int data1 = size > 1 ? (raw[1] & 127) : 0;
    const int data2 = size > 2 ? (raw[2] & 127) : 0;

    const bool noteOn = type == 0x90 && data2 > 0;
    const bool noteOff = type == 0x80 || (type == 0x90 && data2 == 0);
    const bool controlChange = type == 0xb0;
    const bool programChange = type == 0xc0;

    if (noteOn)
    {
        // The message thread may cancel or restart a learn at any moment, so every step is
        // claimed with a compare-and-swap of the pad it began from.
        if (int pad = bulkLearnPad.load(); pad >= 0)
        {
            auto& used = bulkLearnUsedNotes[(size_t)(data1 / 64)];
            const auto bit = std::uint64_t{1} << (data1 % 64);

            if ((used.load() & bit) != 0)
                return true;

            const bool last = pad % padsPerBank == padsPerBank - 1;
            if (last)
                bulkLearnDone.exchange (true);

            if (!bulkLearnPad.compare_exchange_strong (pad, last ? -1 : pad + 1))
            {
                if (last)
                    bulkLearnDone.exchange (false);
                return true;
            }

            used.fetch_or (bit);
            setPadNote (pad, data1);
            learnEventCount.fetch_add (1);
            return true;
        }

        if (int pad = padLearnPad.load(); pad >= 0)
        {
            if (padLearnPad.compare_exchange_strong (pad, -1))
            {
                setPadNote (pad, data1);
                learnEventCount.fetch_add (1);
            }
            return true;
        }
    }

    if (bindingLearnArmed.load())
    {
        Source source = Source::none;
        if (controlChange && data1 < 120)
            source = Source::controlChange;
        else if (noteOn)
            source = Source::note;
        else if (programChange)
            source = Source::programChange;

        if (source != Source::none && bindingLearnArmed.exchange (false))
        {
            auto binding = unpackBinding (learnTarget.load());
            binding.source = source;
            binding.number = data1;
            binding.channel = channel;
            addBinding (binding);
            learnEventCount.fetch_add (1);
            return true;
        }
    }

    Source source = Source::none;
    if (controlChange)
        source = Source::controlChange;
    else if (noteOn || noteOff)
        source = Source::note;
    else if (programChange)
        source = Source::programChange;
    else
        return false;

    const float value = (float)data2 * (1.0f / 127.0f);
    float delta = 0.0f;
    bool matched = false;

    for (const auto& slot : bindingSlots)
    {
        const auto word = slot.load();

        if ((word & validBit) == 0 || sourceField.get (word) != (int)source ||
            numberField.get (word) != data1)
            continue;

        if (const int wantedChannel = channelField.get (word);
            wantedChannel != 0 && wantedChannel != channel + 1)
            continue;

        matched = true;
        const auto mode = (Mode)modeField.get (word);
        const auto kind = (TargetKind)kindField.get (word);
        const int index = indexField.get (word);
        const int pad = padField.get (word) - 1;

        if (source == Source::controlChange)
        {
            const bool relative = mode != Mode::absolute;
            if (mode == Mode::relative)
                delta = (float)(data2 - 64) * relativeStep;
            else if (mode == Mode::relativeTwosComplement)
                delta = (float)(data2 >= 64 ? data2 - 128 : data2) * relativeStep;
            else
                delta = 0.0f;

            if (kind == TargetKind::padParam)
                sink.setPadParam (pad, index, value, relative, delta);
            else if (kind == TargetKind::hostParam)
                sink.setHostParam (index, value, relative, delta);
            else if (kind == TargetKind::action)
                sink.triggerAction (index, pad, data2 >= 64);
        }
        else if (source == Source::note)
        {
            if (kind == TargetKind::action)
                sink.triggerAction (index, pad, noteOn);
            else if (noteOn && kind == TargetKind::padParam)
                sink.setPadParam (pad, index, -1.0f, false, 0.0f);
            else if (noteOn && kind == TargetKind::hostParam)
                sink.setHostParam (index, -1.0f, false, 0.0f);
        }
        else if (kind == TargetKind::action)
        {
            sink.triggerAction (index, pad, true);
        }
    }

    return matched;
}

//==============================================================================
juce::String MidiMapping::Binding::sourceName() const
{
    juce::String text;

    switch (source)
    {
        case Source::controlChange:
            text << "CC " << number;
            break;
        case Source::note:
            text << "Note "
                 << juce::MidiMessage::getMidiNoteName (std::clamp (number, 0, 127), true, true, 5);
            break;
        case Source::programChange:
            text << "PC " << (number + 1);
            break;
        default:
            return "-";
    }

    if (channel == -1)
        text << " (any ch)";
    else
        text << " ch" << (channel + 1);

    if (mode == Mode::relative)
        text << " REL";
    else if (mode == Mode::relativeTwosComplement)
        text << " REL2";

    return text;
}

juce::String MidiMapping::Target::name() const
{
    switch (kind)
    {
        case TargetKind::padParam:
        {
            const auto& info = padParamTable[(size_t)std::clamp (index, 0, numPadParams - 1)];
            return (pad == -1 ? juce::String ("Selected pad") : "Pad " + padCode (pad)) + " - " + info.name;
        }
        case TargetKind::hostParam:
            return juce::String (hostParamId (index)).replace ("_", " ");
        case TargetKind::action:
        {
            if (index < 1 || index > numActions)
                return actionNames[0];
            if (index == (int)Action::bankSelect)
                return juce::String (actionNames[(size_t)index]) +
                       juce::String::charToString ((juce::juce_wchar) ('A' + ((pad % 26) + 26) % 26));
            return actionNames[(size_t)index];
        }
        default:
            return "-";
    }
}

} // namespace tsr
