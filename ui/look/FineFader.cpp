#include "FineFader.h"

namespace tsr::ui
{

FineFader::FineFader() : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox) {}

} // namespace tsr::ui
