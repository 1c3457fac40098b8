#include "TempFolder.h"

namespace tsr::test
{

TempFolder::TempFolder()
    : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getNonexistentChildFile ("tsr-test-", {}, false))
{
    root.createDirectory();
}

TempFolder::~TempFolder() { root.deleteRecursively(); }

} // namespace tsr::test
