#include "EditorEnvironment.h"

namespace tsr::ui
{
namespace
{
const EditorEnvironment* installed = nullptr;
}

double EditorEnvironment::highResolutionMillis() const
{
    return juce::Time::getMillisecondCounterHiRes();
}

juce::uint32 EditorEnvironment::systemMillis() const
{
    return juce::Time::getMillisecondCounter();
}

std::optional<juce::Rectangle<int>> EditorEnvironment::mainDisplayArea() const
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        if (!display->totalArea.isEmpty())
            return display->totalArea;
    return std::nullopt;
}

const EditorEnvironment& EditorEnvironment::current()
{
    static const EditorEnvironment machine;
    return installed != nullptr ? *installed : machine;
}

EditorEnvironment::ScopedEnvironment::ScopedEnvironment (const EditorEnvironment& replacement)
    : previous (installed)
{
    installed = &replacement;
}

EditorEnvironment::ScopedEnvironment::~ScopedEnvironment()
{
    installed = previous;
}

} // namespace tsr::ui
