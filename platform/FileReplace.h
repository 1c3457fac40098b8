#pragma once

#include <juce_core/juce_core.h>

namespace tsr::platform
{

/** Puts a finished file in the target's place in one step: the target holds either its old
    content or the replacement's, never nothing, and the replacement's name is gone on
    success. Both lie in the same folder. Windows: ReplaceFileW over an existing target
    (merge and ACL errors ignored), MoveFileExW onto a new one; elsewhere rename(). A target
    that another program holds open on Windows, or that is a folder, is not replaced. */
bool replaceFile (const juce::File& target, const juce::File& replacement);

} // namespace tsr::platform
