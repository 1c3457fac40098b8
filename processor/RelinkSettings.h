#pragma once

#include <juce_core/juce_core.h>

namespace tsr
{

class TSRProcessor;

/** Carries a relinked sample's slices, tune and tempo factor from its old path to the file it
    was found as, taking the place of whatever an earlier use of that file left, but only where
    no other sound changes by it: when no pad or pool slot uses the file and no sample in memory
    holds it (the undo history, an editor), or when the file's settings already are the ones
    carried (a second pad that lost the same file). Otherwise the file keeps its own, and the
    relinked pad or slot plays with them: true when the settings went along (or there were none).
    Message thread. */
bool carryRelinkSettings (TSRProcessor& processor, const juce::String& oldPath, const juce::String& newPath);

/** The status note for relinks whose files kept their own settings: one file by its name, more
    by their number. Empty for none. */
juce::String keptSettingsNote (const juce::StringArray& fileNames);

} // namespace tsr
