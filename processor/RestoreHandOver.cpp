#include "RestoreHandOver.h"

namespace tsr
{

std::uint32_t RestoreHandOver::post (const juce::ValueTree& t)
{
    // The copy is made outside the lock and is never changed afterwards: readers copy it again.
    auto copy = t.createCopy();
    const juce::ScopedLock sl (lock);
    tree = std::move (copy);
    return ++latest;
}

bool RestoreHandOver::isLatest (std::uint32_t number) const
{
    const juce::ScopedLock sl (lock);
    return number == latest;
}

void RestoreHandOver::settle (std::uint32_t number)
{
    juce::ValueTree gone;
    const juce::ScopedLock sl (lock);
    if (number == latest)
        std::swap (gone, tree);
}

void RestoreHandOver::supersede()
{
    juce::ValueTree gone;
    const juce::ScopedLock sl (lock);
    ++latest;
    std::swap (gone, tree);
}

juce::ValueTree RestoreHandOver::waiting() const
{
    const juce::ScopedLock sl (lock);
    return tree.isValid() ? tree.createCopy() : juce::ValueTree();
}

} // namespace tsr
