#include "processor/TSRProcessor.h"

namespace tsr
{

// The processor's tests under ThreadSanitizer are linked without the user interface; a host
// that asked for the editor here would be told there is none.
juce::AudioProcessorEditor* TSRProcessor::createEditor()
{
    return nullptr;
}

} // namespace tsr
