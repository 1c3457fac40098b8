#pragma once

#include "ui/look/EditorEnvironment.h"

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

/** The machine's own environment with both clocks standing still. What a clock decides on the
    face (whether the opening's resize is still live, so the bezel is drawn directly rather than
    from its kept picture; a lamp's blink phase; the idle show) is then decided alike in every
    picture, however long the machine takes between making a subject and painting it. They
    stand an hour after the machine started, where a blinking lamp is lit. */
struct HeldClock : ui::EditorEnvironment
{
    double highResolutionMillis() const override { return highResolution; }
    juce::uint32 systemMillis() const override { return system; }

    double highResolution = 3600000.0;
    juce::uint32 system = 3600000u;
};

/** Paints a component and its children into an ARGB image at a pixel scale. */
juce::Image renderComponent (juce::Component& component, float scale);

/** Makes the subject's component at its size and draws it at a pixel scale, cut to its crop,
    with the clocks held (HeldClock) from making to painting. */
juce::Image drawSubject (const SnapshotSubject& subject, float scale);

} // namespace tsr::snapshot
