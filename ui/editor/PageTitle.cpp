#include "PageTitle.h"

#include <algorithm>

namespace tsr::ui
{

juce::Rectangle<float> pageTitleBox (juce::Rectangle<int> pageBlock)
{
    // The screws' centres sit 9 in from the corners and their heads have a radius of 4: the
    // title starts another 9 beyond the left head, so its first letter never touches the rim.
    const auto page = pageBlock.toFloat();
    return {page.getX() + 22.0f, page.getY() + 2.0f, page.getWidth() - 50.0f,
            std::min (22.0f, page.getHeight())};
}

} // namespace tsr::ui
