#include "TSREditor.h"

namespace tsr
{

// The processor's editor is made here, with the editor's library, so the processor's own library
// needs nothing of the user interface.
juce::AudioProcessorEditor* TSRProcessor::createEditor()
{
    return new TSREditor (*this);
}

} // namespace tsr
