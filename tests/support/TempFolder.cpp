#include "TempFolder.h"

namespace tsr::test
{

// ctest runs tests in parallel processes: a name that is merely "not there yet" can be
// picked by two of them at once, and one would then delete the other's files. A UUID cannot.
TempFolder::TempFolder()
    : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getChildFile ("tsr-test-" + juce::Uuid().toString()))
{
    root.createDirectory();
}

TempFolder::~TempFolder() { root.deleteRecursively(); }

} // namespace tsr::test
