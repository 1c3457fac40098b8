#pragma once

#include "ui/look/HardwareButton.h"

#include <functional>

namespace tsr
{

/** One of the four bank keys above the pads; a drag hovering over it can reach its bank. */
class BankKey : public ui::HardwareButton, public juce::DragAndDropTarget
{
public:
    BankKey (const juce::String& name, int style, int legendPlace);

    /** An accepted drag entered the key. */
    std::function<void()> onDragEnter;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BankKey)
};

} // namespace tsr
