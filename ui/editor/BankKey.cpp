#include "BankKey.h"

namespace tsr
{

BankKey::BankKey (const juce::String& name, int style, int legendPlace)
    : ui::HardwareButton (name, style, legendPlace)
{
}

bool BankKey::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString().startsWith ("tsr-");
}

void BankKey::itemDragEnter (const SourceDetails&)
{
    if (onDragEnter != nullptr)
        onDragEnter();
}

} // namespace tsr
