#include "TSRProcessor.h"

#include "engine/model/PadParamRules.h"
#include "engine/model/PadParamTable.h"

#include <cmath>

namespace tsr
{

/** Publishes on the message thread the host-parameter moves that the audio thread asked for:
    the framework's notification of the host may lock, so it never runs inside a block. */
struct TSRProcessor::HostRequestPublisher : juce::Timer
{
    explicit HostRequestPublisher (TSRProcessor& p) : processor (p) { startTimer (10); }
    void timerCallback() override { processor.publishHostParamRequests(); }
    TSRProcessor& processor;
};

TSRProcessor::TSRProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      paramState (*this, nullptr, "Params", createLayout())
{
    const char* globals[] = {"master_volume", "global_poly", "clip_guard", "seq_swing", "seq_human_time", "seq_human_vel"};
    for (size_t i = 0; i < globalParamValues.size(); ++i)
        globalParamValues[i] = paramState.getRawParameterValue (globals[i]);
    for (int m = 0; m < numMacros; ++m)
    {
        macroValues[(size_t)m] = paramState.getRawParameterValue (macroParamId (m));
        lastMacroValues[(size_t)m] = -1.0f;
        macroTargets[(size_t)m].store (0);
    }
    for (auto& r : requestedHostValues)
        r.store (std::numeric_limits<float>::quiet_NaN());
    hostRequestPublisher = std::make_unique<HostRequestPublisher> (*this);

    uiState.setProperty ("theme", "color", nullptr);
    uiState.setProperty ("keyboard", true, nullptr);
    uiState.setProperty ("panel", 0, nullptr);
    uiState.setProperty ("exportRate", 0, nullptr);
    uiState.setProperty ("exportBits", 24, nullptr);
}

TSRProcessor::~TSRProcessor()
{
    *aliveToken = false;
    jobPool.removeAllJobs (true, 8000);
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

juce::AudioProcessorEditor* TSRProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void TSRProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    juce::ignoreUnused (sampleRate > 0.0 ? sampleRate : 44100.0, maximumBlockSize);
}

void TSRProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    sequencerModel.swing.store (globalParamValues[3]->load());
    sequencerModel.humaniseTime.store (globalParamValues[4]->load());
    sequencerModel.humaniseVelocity.store (globalParamValues[5]->load());

    applyMacros();

    buffer.clear();
    midi.clear();
}

void TSRProcessor::applyMacros() noexcept
{
    for (size_t i = 0; i < (size_t)numMacros; ++i)
    {
        const float t = macroValues[i]->load();
        if (std::isnan (t) || std::isnan (lastMacroValues[i]) || t == lastMacroValues[i])
            continue;
        lastMacroValues[i] = t;
        const auto word = macroTargets[i].load();
        if (! MacroTarget::isValid (word) || MacroTarget::paramIndex (word) > numPadParams - 1)
            continue;
        const int index = MacroTarget::paramIndex (word);
        padTable.setParam (MacroTarget::row (word), index, paramNormalisedToValue (index, t));
    }
}

void TSRProcessor::setMacroTarget (int macro, int row, int paramIndex)
{
    if (macro < 0 || macro >= numMacros)
        return;
    const auto word = MacroTarget::pack (row, paramIndex);
    macroTargets[(size_t)macro].exchange (word);
    lastMacroValues[(size_t)macro] = -1.0f;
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
    auto* param = getParameters()[index];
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
}

void TSRProcessor::publishHostParamRequests()
{
    if (! hostRequestsPending.exchange (false))
        return;
    for (int i = 0; i < numHostParams; ++i)
    {
        const float v = requestedHostValues[(size_t)i].exchange (std::numeric_limits<float>::quiet_NaN());
        if (! std::isnan (v))
            getParameters()[i]->setValueNotifyingHost (v);
    }
}

void TSRProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree root ("TSRTessara");
    root.setProperty ("formatVersion", 3, nullptr);
    root.setProperty ("app", "1.6.5", nullptr);

    juce::ValueTree apvts ("APVTS");
    apvts.appendChild (paramState.copyState(), nullptr);
    root.appendChild (apvts, nullptr);

    juce::ValueTree macros ("Macros");
    for (int i = 0; i < numMacros; ++i)
    {
        const auto word = macroTargets[(size_t)i].load();
        if (! MacroTarget::isValid (word))
            continue;
        juce::ValueTree m ("M");
        m.setProperty ("i", i, nullptr);
        m.setProperty ("pad", MacroTarget::row (word), nullptr);
        m.setProperty ("param", padParamTable[(size_t)juce::jlimit (0, numPadParams - 1, MacroTarget::paramIndex (word))].id, nullptr);
        macros.appendChild (m, nullptr);
    }
    root.appendChild (macros, nullptr);
    root.appendChild (uiState.createCopy(), nullptr);

    destData.reset();
    if (auto xml = root.createXml())
        copyXmlToBinary (*xml, destData);
}

void TSRProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;
    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.hasType ("TSRTessara"))
        return;

    auto apply = [this, tree, weak = std::weak_ptr<bool> (aliveToken)]
    {
        if (weak.expired())
            return;
        const auto apvts = tree.getChildWithName ("APVTS");
        if (apvts.getNumChildren() > 0 && apvts.getChild (0).hasType ("Params"))
            paramState.replaceState (apvts.getChild (0).createCopy());

        for (auto& t : macroTargets)
            t.store (0);
        for (const auto& m : tree.getChildWithName ("Macros"))
        {
            const int i = m.getProperty ("i", -1);
            const int index = paramIndexForId (m.getProperty ("param").toString());
            if (i >= 0 && i < numMacros && index >= 0)
                setMacroTarget (i, std::max (0, (int)m.getProperty ("pad", 0)), index);
        }

        const auto ui = tree.getChildWithName ("UI");
        if (ui.isValid())
            uiState.copyPropertiesAndChildrenFrom (ui, nullptr);
        undoManager.clearUndoHistory();
        sendChangeMessage();
    };

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        apply();
    else
        juce::MessageManager::callAsync (apply);
}

} // namespace tsr

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tsr::TSRProcessor();
}
