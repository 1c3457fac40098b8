#include "TSRProcessor.h"

#include "engine/model/PadParamRules.h"
#include "engine/model/PadParamTable.h"

#include <cmath>

namespace tsr
{
namespace
{
// The engine's scratch buffers hold this many frames; longer host blocks go in chunks.
constexpr int maxChunk = 4096;
}

/** On the message thread: publishes the host-parameter moves that the audio thread asked for
    (the framework's notification of the host may lock, so it never runs inside a block), and
    lets the engine free the samples its audio thread can no longer reach. Moves come in bursts
    (a controller swept): during one they go out every 10 ms; between them the timer wakes only
    every 50 ms, so an instance nobody plays does not wake the message thread a hundred times a
    second. The engine takes every move at once; only the host hears of the first one later. */
struct TSRProcessor::HostRequestPublisher : juce::Timer
{
    static constexpr int busyMs = 10, quietMs = 50, quietAfterTicks = 20, releaseEveryMs = 250;

    explicit HostRequestPublisher (TSRProcessor& p) : processor (p) { startTimer (quietMs); }
    void timerCallback() override
    {
        const int period = getTimerInterval();
        quietTicks = processor.publishHostParamRequests() ? 0 : quietTicks + 1;
        if ((sinceRelease += period) >= releaseEveryMs)
        {
            sinceRelease = 0;
            processor.samplerEngine.releaseUnusedAssets();
        }
        if (const int next = quietTicks >= quietAfterTicks ? quietMs : busyMs; next != period)
            startTimer (next);
    }
    TSRProcessor& processor;
    int quietTicks = quietAfterTicks, sinceRelease = 0;
};

TSRProcessor::TSRProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      paramState (*this, nullptr, "Params", createLayout())
{
    for (size_t i = 0; i < globalParamValues.size(); ++i)
        globalParamValues[i] = paramState.getRawParameterValue (hostParamId ((int)i));
    for (int m = 0; m < numMacros; ++m)
    {
        macroValues[(size_t)m] = paramState.getRawParameterValue (macroParamId (m));
        lastMacroValues[(size_t)m].store (-1.0f);
        macroTargets[(size_t)m].store (0);
    }
    for (int i = 0; i < numHostParams; ++i)
    {
        hostParams[(size_t)i] = paramState.getParameter (hostParamId (i));
        requestedHostValues[(size_t)i].store (std::numeric_limits<float>::quiet_NaN());
    }
    samplerEngine.hostParamCallback = [this] (int index, float value, bool relative, float delta)
    { hostParamCallback (index, value, relative, delta); };
    hostRequestPublisher = std::make_unique<HostRequestPublisher> (*this);

    uiState.setProperty ("theme", "color", nullptr);
    uiState.setProperty ("keyboard", true, nullptr);
    uiState.setProperty ("panel", 0, nullptr);
    uiState.setProperty ("exportRate", 0, nullptr);
    uiState.setProperty ("exportBits", 24, nullptr);
    uiStateCopy = std::make_unique<UiStateCopy> (uiState);
}

TSRProcessor::~TSRProcessor()
{
    *aliveToken = false;
    uiStateCopy.reset();
    jobs.shutdown();
    hostRequestPublisher.reset();
    sampleBanks.clearAll();
}

juce::AudioProcessorValueTreeState::ParameterLayout TSRProcessor::createLayout()
{
    return createHostParamLayout();
}

bool TSRProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return (out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono())
           && layouts.getMainInputChannelSet().isDisabled();
}

void TSRProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0; // also for NaN
    samplerEngine.prepare (rate, maximumBlockSize);
    midiHandOver.prepare (samplerEngine.midiInput(), SamplerEngine::midiBufferBytes);
}

void TSRProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    // The six global settings, then the macros.
    for (int i = 0; i < numHostParams; ++i)
        applyHostParam (i, hostParamValue (i));

    HostTransport transport;
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            transport.hasInfo = true;
            transport.isPlaying = position->getIsPlaying();
            if (const auto bpm = position->getBpm())
                transport.bpm = *bpm;
            if (const auto ppq = position->getPpqPosition())
                transport.ppqPosition = *ppq;
            if (const auto signature = position->getTimeSignature())
                if (signature->denominator >= 1)
                    transport.quarterNotesPerBar = quarterNotesPerBar (signature->numerator, signature->denominator);
        }
    }

    const int n = buffer.getNumSamples();
    buffer.clear();

    // The engine takes this block's events and hands back its own by swapping storage, never
    // by copying them, and writes only into room made in prepareToPlay.
    auto& engineOutput = midiHandOver.begin (midi, samplerEngine.midiInput());
    if (n >= 1)
    {
        float* left = buffer.getWritePointer (0);
        float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
        samplerEngine.hostPlaying.store (transport.hasInfo && transport.isPlaying);
        for (int offset = 0; offset < n; offset += maxChunk)
            samplerEngine.process (left, right, offset, std::min (n - offset, maxChunk), engineOutput,
                                   transport);
    }
    midiHandOver.end (midi);
}

float TSRProcessor::hostParamValue (int index) const noexcept
{
    // A binding's move that the host has not heard of yet wins over the host's value, so the
    // engine keeps it from its block on instead of going back to the old value until the
    // message thread gets a turn.
    const float requested = requestedHostValues[(size_t)index].load();
    if (!std::isnan (requested))
        return hostParams[(size_t)index]->convertFrom0to1 (requested);
    return index < firstMacroParam ? globalParamValues[(size_t)index]->load()
                                   : macroValues[(size_t)(index - firstMacroParam)]->load();
}

void TSRProcessor::applyHostParam (int index, float value) noexcept
{
    switch (index)
    {
        case 0:
            samplerEngine.masterGain.store (masterVolumeGain (value));
            break;
        case 1:
            samplerEngine.globalPoly.store (value >= 0.5f);
            break;
        case 2:
            samplerEngine.clipGuard.store (value >= 0.5f);
            break;
        // A host may set a parameter to NaN; the sequencer then runs on the default instead of
        // stopping.
        case 3:
            sequencerModel.swing.store (finiteOr (value, swingDefault));
            break;
        case 4:
            sequencerModel.humaniseTime.store (finiteOr (value, humaniseDefault));
            break;
        case 5:
            sequencerModel.humaniseVelocity.store (finiteOr (value, humaniseDefault));
            break;
        default:
            if (index >= firstMacroParam && index < numHostParams)
                applyMacro (index - firstMacroParam, value);
            break;
    }
}

void TSRProcessor::applyMacro (int macro, float t) noexcept
{
    const auto i = (size_t)macro;
    const float last = lastMacroValues[i].load (std::memory_order_relaxed);
    if (std::isnan (t) || std::isnan (last) || t == last)
        return;
    lastMacroValues[i].store (t, std::memory_order_relaxed);
    const auto word = macroTargets[i].load();
    if (!MacroTarget::isValid (word) || MacroTarget::paramIndex (word) > numPadParams - 1)
        return;
    const int index = MacroTarget::paramIndex (word);
    padTable.setParam (MacroTarget::row (word), index, paramNormalisedToValue (index, t));
}

void TSRProcessor::setMacroTarget (int macro, int row, int paramIndex)
{
    if (macro < 0 || macro >= numMacros)
        return;
    const auto word = MacroTarget::pack (row, paramIndex);
    macroTargets[(size_t)macro].exchange (word);
    lastMacroValues[(size_t)macro].store (-1.0f);
    if (MacroTarget::isValid (word))
    {
        const int r = MacroTarget::row (word), index = MacroTarget::paramIndex (word);
        if (auto* p = paramState.getParameter (macroParamId (macro)))
            p->setValueNotifyingHost (paramValueToNormalised (index, padTable.param (r, index)));
    }
    sendChangeMessage();
}

juce::String TSRProcessor::macroTargetName (int macro) const
{
    if (macro < 0 || macro >= numMacros)
        return "unassigned";
    const auto word = macroTargets[(size_t)macro].load();
    if (! MacroTarget::isValid (word))
        return "unassigned";
    const int index = juce::jlimit (0, numPadParams - 1, MacroTarget::paramIndex (word));
    const int row = MacroTarget::row (word);
    const auto code = row >= PadTable::numPads ? "Slot " + sampleSlotName (row - PadTable::numPads) : padCode (row);
    return code + " " + padParamTable[(size_t)index].name;
}

void TSRProcessor::hostParamCallback (int index, float value, bool relative, float delta) noexcept
{
    if (index < 0 || index >= numHostParams)
        return;
    auto* param = hostParams[(size_t)index];
    auto& slot = requestedHostValues[(size_t)index];
    const float pending = slot.load();
    const float current = std::isnan (pending) ? param->getValue() : pending;

    float next = value;
    if (! (value >= 0.0f))
        next = current >= 0.5f ? 0.0f : 1.0f;
    else if (relative)
    {
        next = current + delta;
        next = next >= 0.0f ? std::min (next, 1.0f) : 0.0f;
    }
    slot.store (next);
    hostRequestsPending.store (true);

    // The engine follows at once, inside this block; the host hears of it from the message
    // thread (publishHostParamRequests).
    applyHostParam (index, hostParams[(size_t)index]->convertFrom0to1 (next));
}

bool TSRProcessor::publishHostParamRequests()
{
    if (! hostRequestsPending.exchange (false))
        return false;
    for (int i = 0; i < numHostParams; ++i)
    {
        auto& slot = requestedHostValues[(size_t)i];
        float v = slot.load();
        if (std::isnan (v))
            continue;
        // The request stays in force until the parameter holds it, so no block in between
        // reads the old value; a newer request made meanwhile stays for the next round.
        hostParams[(size_t)i]->setValueNotifyingHost (v);
        slot.compare_exchange_strong (v, std::numeric_limits<float>::quiet_NaN());
    }
    return true;
}

void TSRProcessor::setStatus (const juce::String& text, std::uint8_t level)
{
    statusLine.set (text, level);
    sendChangeMessage();
}

} // namespace tsr

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tsr::TSRProcessor();
}
