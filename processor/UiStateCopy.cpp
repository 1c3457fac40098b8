#include "UiStateCopy.h"

namespace tsr
{

UiStateCopy::UiStateCopy (juce::ValueTree& s) : source (s)
{
    refresh();
    source.addListener (this);
}

UiStateCopy::~UiStateCopy()
{
    source.removeListener (this);
}

void UiStateCopy::refresh()
{
    auto fresh = source.createCopy();
    const juce::ScopedLock sl (lock);
    copy = std::move (fresh);
}

juce::ValueTree UiStateCopy::get() const
{
    // The copy is only ever replaced, never changed, so a second copy made here under the
    // lock shares nothing with the message thread.
    const juce::ScopedLock sl (lock);
    return copy.createCopy();
}

} // namespace tsr
