#include "FileReplace.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cstdio>
#endif

namespace tsr::platform
{

bool replaceFile (const juce::File& target, const juce::File& replacement)
{
    const auto to = target.getFullPathName();
    const auto from = replacement.getFullPathName();

#if JUCE_WINDOWS
    // ReplaceFileW needs a target; without REPLACE_EXISTING the move refuses a folder.
    if (target.existsAsFile())
        return ReplaceFileW (to.toWideCharPointer(), from.toWideCharPointer(), nullptr,
                             REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)
               != 0;

    return MoveFileExW (from.toWideCharPointer(), to.toWideCharPointer(), MOVEFILE_WRITE_THROUGH) != 0;
#else
    // rename() refuses a folder as the target of a file.
    return std::rename (from.toRawUTF8(), to.toRawUTF8()) == 0;
#endif
}

} // namespace tsr::platform
