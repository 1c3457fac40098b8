// The processor's project state: the tree it saves into the host's project, and the restore
// that applies such a tree to the running instrument.

#include "TSRProcessor.h"

#include "engine/model/PadParamRules.h"
#include "engine/model/PadParamTable.h"

namespace tsr
{

juce::ValueTree TSRProcessor::buildStateTree()
{
    auto context = modelContext();
    auto root = ProjectState::save (context);

    juce::ValueTree apvts ("APVTS");
    apvts.appendChild (paramState.copyState(), nullptr);
    root.appendChild (apvts, nullptr);

    juce::ValueTree macros ("Macros");
    for (int i = 0; i < numMacros; ++i)
    {
        const auto word = macroTargets[(size_t)i].load();
        if (!MacroTarget::isValid (word))
            continue;
        juce::ValueTree m ("M");
        m.setProperty ("i", i, nullptr);
        m.setProperty ("pad", MacroTarget::row (word), nullptr);
        m.setProperty ("param",
                       padParamTable[(size_t)juce::jlimit (0, numPadParams - 1, MacroTarget::paramIndex (word))].id,
                       nullptr);
        macros.appendChild (m, nullptr);
    }
    root.appendChild (macros, nullptr);

    auto banks = sampleBanks.writeState();
    SampleBankTable::writeSlotRows (banks, padTable);
    root.appendChild (banks, nullptr);

    root.appendChild (uiStateCopy != nullptr ? uiStateCopy->get() : juce::ValueTree ("UI"), nullptr);
    return root;
}

void TSRProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
    if (const auto xml = buildStateTree().createXml())
        copyXmlToBinary (*xml, destData);
}

void TSRProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A block that is too short, has another magic or length, or holds no XML is ignored.
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;
    const auto tree = juce::ValueTree::fromXml (*xml);

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        restoreStateTree (tree, true, false);
        return;
    }
    juce::MessageManager::callAsync (
        [this, tree, alive = std::weak_ptr<bool> (aliveToken)]
        {
            if (!alive.expired())
                restoreStateTree (tree, true, false);
        });
}

void TSRProcessor::restoreStateTree (const juce::ValueTree& tree, bool clearUndo, bool keepSampleBanks)
{
    EngineCommand panic;
    panic.kind = EngineCommand::panic;
    samplerEngine.pushCommand (panic);

    juce::StringArray warnings;
    auto context = modelContext();
    const auto loads = ProjectState::load (tree, context, warnings);

    const auto apvts = tree.getChildWithName ("APVTS");
    if (apvts.getNumChildren() > 0 && apvts.getChild (0).hasType (paramState.state.getType()))
        paramState.replaceState (apvts.getChild (0).createCopy());

    for (auto& target : macroTargets)
        target.store (0);
    for (const auto& m : tree.getChildWithName ("Macros"))
    {
        const int i = m.getProperty ("i", -1);
        const int index = paramIndexForId (m.getProperty ("param").toString());
        // Rows of sample slots (416 and up) come back as they were saved: a macro aimed at a
        // slot's effect stays there instead of landing on the last pad.
        if (i >= 0 && i < numMacros && index >= 0)
            setMacroTarget (i, PadTable::clampRow ((int)m.getProperty ("pad", 0)), index);
    }

    if (const auto ui = tree.getChildWithName ("UI"); ui.isValid())
        uiState.copyPropertiesFrom (ui, nullptr);

    std::vector<int> slotsToLoad;
    bool fillPoolFromPads = false;
    if (!keepSampleBanks)
    {
        const auto banks = tree.getChildWithName ("SampleBanks");
        fillPoolFromPads = !banks.isValid();
        slotsToLoad = sampleBanks.readState (banks, padTable);
    }

    if (clearUndo)
        EditHistory::clear (undoManager);

    // Loads of an earlier restore still in flight lose to this one.
    for (int p = 0; p < PadTable::numPads; ++p)
        padLoader.supersedeLoad (p);
    loadRestoredPads (loads);

    for (const int slot : slotsToLoad)
    {
        juce::String path;
        {
            const juce::ScopedLock sl (sampleBanks.getLock());
            path = sampleBanks.slot (slot).filePath;
        }
        poolEdits.loadPoolSlot (slot, juce::File (path), false);
    }

    if (fillPoolFromPads)
        for (const auto& load : loads)
        {
            if (sampleBanks.findSlotByPath (load.path) >= 0)
                continue;
            if (const int free = poolEdits.firstEmptySlot (0); free >= 0)
                poolEdits.loadPoolSlot (free, juce::File (load.path), false);
        }

    if (!warnings.isEmpty())
        setStatus (warnings[0], StatusLine::warning);
    sendChangeMessage();
}

void TSRProcessor::loadRestoredPads (const std::vector<ProjectState::PendingLoad>& loads)
{
    for (const auto& load : loads)
        padLoader.loadAndAssign (load.pad, juce::File (load.path));
}

} // namespace tsr
