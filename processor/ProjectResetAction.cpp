/*
 * Empties the project by restoring a nearly bare state tree, and later swaps the emptied parts
 * back and forth. The constructor works out from the snapshot which children of the tree the step
 * touches. The first put runs reset; later ones take the project as it is at that moment, replace
 * just those children through copyFields and restore the result. When files move, movePathsIn
 * rewrites the paths in both stored sides.
 */
#include "ProjectResetAction.h"

#include "TSRProcessor.h"

namespace tsr
{
namespace
{
// ProjectState::load refuses a root of any other type, so the trees built here must carry this
// name.
constexpr const char* projectType = "TSRTessara";

// Kept by every reset, and by one that is not full.
const juce::StringArray keptAlways{"MidiMap", "UI"};
const juce::StringArray keptUnlessFull{"Slices", "SampleBanks"};

// Every text property that names a moved file, at any depth: pads' and slots' files, slice keys.
void movePathsIn (juce::ValueTree tree, const UndoHistory::PathMoves& moves)
{
    if (!tree.isValid())
        return;
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        if (auto path = tree[name].toString(); tree[name].isString() && UndoHistory::movePath (path, moves))
            tree.setProperty (name, path, nullptr);
    }
    for (auto child : tree)
        movePathsIn (child, moves);
}

// With children Global, Pads, Sequencer, MidiMap and Slices, a reset that is not full gives
// Global, Pads and Sequencer; a full one adds Slices.
ProjectParts resetParts (const juce::ValueTree& project, bool full)
{
    ProjectParts parts;
    for (const auto& child : project)
    {
        const auto type = child.getType().toString();
        if (!keptAlways.contains (type) && (full || !keptUnlessFull.contains (type)))
            parts.types.addIfNotAlreadyThere (type);
    }
    return parts;
}
} // namespace

void copyFields (juce::ValueTree& to, const juce::ValueTree& from, const ProjectParts& parts)
{
    if (!to.isValid())
        to = juce::ValueTree (projectType);
    for (const auto& type : parts.types)
    {
        const auto part = from.getChildWithName (type);
        // A part that the target lacks gives -1 here, which makes addChild append; otherwise the
        // new part takes the old one's place. A part the source lacks is just removed.
        const int at = to.indexOf (to.getChildWithName (type));
        if (at >= 0)
            to.removeChild (at, nullptr);
        if (part.isValid())
            to.addChild (part.createCopy(), at, nullptr);
    }
}

ProjectResetAction::ProjectResetAction (TSRProcessor& p, juce::ValueTree s, bool f)
    : processor (p), full (f), sides (s, juce::ValueTree (projectType), resetParts (s, f)),
      paths (p.getUndoManager(), [this] (const UndoHistory::PathMoves& moves)
             { sides.changeBothSides ([&moves] (juce::ValueTree& side) { movePathsIn (side, moves); }); })
{
}

void ProjectResetAction::put (bool afterSide)
{
    const auto& parts = sides.changed();
    const bool banks = parts.types.contains ("SampleBanks");
    sides.put (
        afterSide, [this] { return processor.buildStateTree(); },
        [this, banks, first = !hasRun] (const juce::ValueTree& side, const ProjectParts& written)
        {
            if (first)
            {
                reset();
                return;
            }
            auto project = processor.buildStateTree();
            copyFields (project, side, written);
            processor.restoreStateTree (project, false, !banks);
        });
    hasRun = true;
}

void ProjectResetAction::reset()
{
    const auto current = processor.buildStateTree();
    juce::ValueTree fresh (projectType);
    fresh.setProperty ("formatVersion", ProjectState::formatVersion, nullptr);
    // Copies, because a tree node can have just one parent and these still belong to current.
    for (const auto& kept : keptAlways)
        fresh.appendChild (current.getChildWithName (kept).createCopy(), nullptr);
    if (!full)
        fresh.appendChild (current.getChildWithName ("Slices").createCopy(), nullptr);

    // getDefaultValue and setValueNotifyingHost both use the normalised 0 to 1 range, so no
    // conversion is needed.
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
}

} // namespace tsr
