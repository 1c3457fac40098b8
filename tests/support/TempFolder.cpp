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

std::map<juce::String, juce::String> treeOf (const juce::File& folder)
{
    std::map<juce::String, juce::String> tree;

    for (const auto& item : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                   juce::File::FollowSymlinks::no))
    {
        const auto path = item.getRelativePathFrom (folder);

        if (item.isSymbolicLink())
            tree[path] = "-> " + item.getLinkedTarget().getFullPathName();
        else if (item.isDirectory())
            tree[path] = "/";
        else if (juce::MemoryBlock bytes; item.loadFileAsData (bytes))
            tree[path] = bytes.toBase64Encoding();
        else
            tree[path] = "unreadable";
    }

    return tree;
}

} // namespace tsr::test
