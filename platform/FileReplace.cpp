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
    // A rename within the folder: it refuses a folder as the target and a target that
    // another program holds open without sharing deletion.
    return MoveFileExW (from.toWideCharPointer(), to.toWideCharPointer(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
           != 0;
#else
    // rename() refuses a folder as the target of a file.
    return std::rename (from.toRawUTF8(), to.toRawUTF8()) == 0;
#endif
}

} // namespace tsr::platform
