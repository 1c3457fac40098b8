#pragma once

#include <juce_core/juce_core.h>

namespace tsr::platform
{

/** Puts a finished file in the target's place in one step: the target holds either its old
    content or the replacement's, never nothing, and the replacement's name is gone on
    success. Both lie in the same folder. Windows: MoveFileExW replacing an existing target;
    elsewhere rename(). A target that another program holds open on Windows, or that is a
    folder, is not replaced. (The installer keeps its own ReplaceFileW, which also carries
    the old file's attributes over.) */
bool replaceFile (const juce::File& target, const juce::File& replacement);

} // namespace tsr::platform
