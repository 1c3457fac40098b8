#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace tsr::test
{

/** A fresh folder under the system's temporary folder, deleted with everything in it when
    the object goes away. */
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    const juce::File& folder() const noexcept { return root; }
    juce::File file (const juce::String& relativePath) const { return root.getChildFile (relativePath); }

private:
    juce::File root;
};

/** Every file, folder and link below a folder as path -> its bytes (in base 64; a folder's
    "/", a link's "-> " and target), so two trees compare byte for byte. */
std::map<juce::String, juce::String> treeOf (const juce::File& folder);

} // namespace tsr::test
