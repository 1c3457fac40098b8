#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tsr
{

/** A copy of the editor settings tree that other threads may read: the tree itself belongs
    to the message thread, so the copy follows every change of it there, under a lock that
    the readers take too. */
class UiStateCopy : private juce::ValueTree::Listener
{
public:
    explicit UiStateCopy (juce::ValueTree& source);
    ~UiStateCopy() override;

    /** A deep copy of the settings as of the last change. Any thread. */
    juce::ValueTree get() const;

private:
    void refresh();
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { refresh(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { refresh(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { refresh(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { refresh(); }
    void valueTreeRedirected (juce::ValueTree&) override { refresh(); }

    juce::ValueTree& source;
    juce::CriticalSection lock;
    juce::ValueTree copy;
};

} // namespace tsr
