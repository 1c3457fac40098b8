#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tsr::snapshot
{

/** One thing the render tool can draw: a component of a fixed logical size, made fresh for
    every picture so that no cache of an earlier scale or theme is reused. */
struct SnapshotSubject
{
    juce::String name;
    int width = 0;
    int height = 0;
    std::function<std::unique_ptr<juce::Component>()> make;

    /** The part of the drawn component the picture keeps, in its logical pixels, asked of the
        component once it is made and laid out; none keeps all of it. */
    std::function<juce::Rectangle<int> (juce::Component&)> crop = {};
};

/** Paints a component and its children into an ARGB image at a pixel scale. */
juce::Image renderComponent (juce::Component& component, float scale);

/** Makes the subject's component at its size and draws it at a pixel scale, cut to its crop. */
juce::Image drawSubject (const SnapshotSubject& subject, float scale);

} // namespace tsr::snapshot
