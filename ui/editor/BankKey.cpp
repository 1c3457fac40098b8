#include "BankKey.h"

#include "ui/look/DragDescriptions.h"

namespace tsr
{

BankKey::BankKey (const juce::String& name, int style, int legendPlace)
    : ui::HardwareButton (name, style, legendPlace)
{
}

bool BankKey::isInterestedInDragSource (const SourceDetails& details)
{
    // Only what can land on a pad of another bank: a slice or a whole sample.
    return ui::parseSliceDragId (details.description) >= 0 || ui::parseSampleDragId (details.description) >= 0;
}

void BankKey::itemDragEnter (const SourceDetails&)
{
    if (onDragEnter != nullptr)
        onDragEnter();
}

} // namespace tsr
