#include "TSREditor.h"

namespace tsr
{

juce::AudioProcessorEditor* TSRProcessor::createEditor()
{
    return new TSREditor (*this);
}

} // namespace tsr
