// The processor's project state: the tree it saves into the host's project, and the restore
// that applies such a tree to the running instrument.

#include "TSRProcessor.h"

#include "StateBlock.h"

#include "engine/model/PadParamRules.h"
#include "engine/model/PadParamTable.h"
#include "engine/model/StateProperties.h"

namespace tsr
{
namespace
{
// The host parameters' element in the project, and the parameter state's own type inside it.
constexpr const char* apvtsType = "APVTS";
constexpr const char* paramsType = "Params";

// The "M" entries a restore uses, each as (macro, row, parameter index); the rest are dropped.
template <typename Fn>
void forEachSavedMacro (const juce::ValueTree& tree, Fn&& fn)
{
    for (const auto& m : tree.getChildWithName ("Macros"))
    {
        const int i = m.getProperty ("i", -1);
        const int index = paramIndexForId (m.getProperty ("param").toString());
        // Rows of sample slots (416 and up) come back as they were saved: a macro aimed at a
        // slot's effect stays there instead of landing on the last pad.
        if (i >= 0 && i < numMacros && index >= 0)
            fn (i, PadTable::clampRow ((int)m.getProperty ("pad", 0)), index);
    }
}
} // namespace

juce::ValueTree TSRProcessor::buildStateTree()
{
    // A restore from a host's thread whose model the message thread has not applied yet:
    // the project is the one the host set, with the host parameters as they stand now.
    if (auto waiting = restoreHandOver.waiting(); waiting.isValid())
    {
        const int at = waiting.indexOf (waiting.getChildWithName (apvtsType));
        waiting.removeChild (at, nullptr);
        juce::ValueTree apvts (apvtsType);
        apvts.appendChild (paramState.copyState(), nullptr);
        waiting.addChild (apvts, at >= 0 ? at : waiting.indexOf (waiting.getChildWithName ("Macros")),
                          nullptr);
        return waiting;
    }

    auto context = modelContext();
    auto root = ProjectState::save (context);

    juce::ValueTree apvts (apvtsType);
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
    // A block that is too short, has another magic or length, nests deeper than any project
    // or holds no XML is ignored.
    const auto tree = readStateBlock (data, sizeInBytes).tree;
    if (!tree.isValid())
        return;

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        restoreStateTree (tree, true, false);
        return;
    }

    // A host reads the parameters and the state back as soon as this returns, on this thread or
    // another: the host parameters take their values here (atomic values, which the audio thread
    // reads without waiting), and until the message thread has applied the model every save
    // returns this tree. The model itself changes on the message thread in one call, so the
    // editor never sees it half restored.
    restoreHostParameters (tree);
    restoreMacroValues (tree);
    const auto number = restoreHandOver.post (tree);
    juce::MessageManager::callAsync (
        [this, tree, number, alive = std::weak_ptr<bool> (aliveToken)]
        {
            if (alive.expired() || !restoreHandOver.isLatest (number))
                return;
            applyStateTree (tree, true, false, false);
            restoreHandOver.settle (number);
        });
}

void TSRProcessor::restoreStateTree (const juce::ValueTree& tree, bool clearUndo, bool keepSampleBanks)
{
    // A restore a host made earlier on its own thread loses to this one.
    restoreHandOver.supersede();
    applyStateTree (tree, clearUndo, keepSampleBanks, true);
}

void TSRProcessor::restoreHostParameters (const juce::ValueTree& tree)
{
    const auto apvts = tree.getChildWithName (apvtsType);
    if (apvts.getNumChildren() == 0 || !apvts.getChild (0).hasType (paramsType))
        return;

    // A value that is no finite number ("nan", "inf") would silence the instrument or stop its
    // sequencer, and be saved again: it goes back to its parameter's default.
    auto params = apvts.getChild (0).createCopy();
    for (auto child : params)
        if (auto* p = paramState.getParameter (child["id"].toString());
            p != nullptr && child.hasProperty ("value") && !numberProperty (child, "value"))
            child.setProperty ("value", p->convertFrom0to1 (p->getDefaultValue()), nullptr);
    paramState.replaceState (params);
}

void TSRProcessor::restoreMacroValues (const juce::ValueTree& tree)
{
    // An assigned macro takes its target's value when the model lands (setMacroTarget); the
    // host reads it now, so it is read from the tree here, as the model's restore will set it.
    forEachSavedMacro (
        tree,
        [this, &tree] (int i, int row, int index)
        {
            const float value =
                row >= PadTable::firstSlotRow
                    ? SampleBankTable::savedSlotParam (tree.getChildWithName ("SampleBanks"),
                                                       row - PadTable::firstSlotRow, index)
                    : ProjectState::savedPadParam (tree, row, index).value_or (padTable.param (row, index));
            if (auto* p = paramState.getParameter (macroParamId (i)))
                p->setValueNotifyingHost (paramValueToNormalised (index, value));
        });
}

void TSRProcessor::applyStateTree (const juce::ValueTree& tree, bool clearUndo, bool keepSampleBanks,
                                   bool withHostParameters)
{
    // Whatever is still open (a gesture, a record take) belongs to the project that goes now:
    // no step of it, and nothing more of it written into this one.
    undoManager.dropOpenEdits();

    EngineCommand panic;
    panic.kind = EngineCommand::panic;
    samplerEngine.pushCommand (panic);

    juce::StringArray warnings;
    auto context = modelContext();
    const auto loads = ProjectState::load (tree, context, warnings);

    if (withHostParameters)
        restoreHostParameters (tree);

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

    // After the slot rows: a macro aimed at a sample slot's effect takes that row's restored
    // value, not the one it held before, which the next block would otherwise write back.
    for (auto& target : macroTargets)
        target.store (0);
    forEachSavedMacro (tree, [this] (int i, int row, int index) { setMacroTarget (i, row, index); });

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
