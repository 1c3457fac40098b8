#include "ProjectResetAction.h"

#include "TSRProcessor.h"

namespace tsr
{

ProjectResetAction::ProjectResetAction (TSRProcessor& p, juce::ValueTree s, bool f)
    : processor (p), snapshot (std::move (s)), full (f)
{
}

bool ProjectResetAction::perform()
{
    const auto current = processor.buildStateTree();
    juce::ValueTree fresh ("TSRTessara");
    fresh.setProperty ("formatVersion", ProjectState::formatVersion, nullptr);
    for (const char* kept : {"MidiMap", "UI"})
        fresh.appendChild (current.getChildWithName (kept).createCopy(), nullptr);
    if (!full)
        fresh.appendChild (current.getChildWithName ("Slices").createCopy(), nullptr);

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    auto& sequencer = processor.sequencerModel;
    sequencer.playing.store (false);
    sequencer.recordMode.store (false);
    sequencer.overdubMode.store (false);
    EngineCommand stop;
    stop.kind = EngineCommand::sequencerStop;
    processor.samplerEngine.pushCommand (stop);

    processor.restoreStateTree (fresh, false, !full);
    if (full)
        processor.sampleBanks.clearAll();
    return true;
}

bool ProjectResetAction::undo()
{
    processor.restoreStateTree (snapshot, false, false);
    return true;
}

} // namespace tsr
