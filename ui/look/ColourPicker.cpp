/*
 * Shows a JUCE colour selector in a call-out box and passes on each colour it reports.
 * showColourPicker hands a new ColourPicker to the box, which owns it from then on, and the picker
 * listens to its own selector until it is destroyed.
 */
#include "ColourPicker.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace tsr::ui
{
namespace
{
struct ColourPicker : juce::Component, juce::ChangeListener
{
    ColourPicker (juce::Colour initial, std::function<void (juce::Colour)> changed)
        : onChange (std::move (changed))
    {
        selector.setColour (juce::ColourSelector::backgroundColourId, juce::Colour (0xff161b20));
        selector.setColour (juce::ColourSelector::labelTextColourId, juce::Colour (0xffe9e6dd));
        // The selector has no alpha slider, so the colour goes in opaque.
        selector.setCurrentColour (initial.withAlpha ((juce::uint8)0xff), juce::dontSendNotification);
        addAndMakeVisible (selector);
        setSize (280, 300);
        // Listening starts once the initial colour is set, so opening the box does not report a
        // change.
        selector.addChangeListener (this);
    }

    ~ColourPicker() override { selector.removeChangeListener (this); }

    void resized() override { selector.setBounds (getLocalBounds()); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        if (onChange != nullptr)
            onChange (selector.getCurrentColour().withAlpha ((juce::uint8)0xff));
    }

    juce::ColourSelector selector{juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders |
                                      juce::ColourSelector::showColourspace,
                                  4};
    std::function<void (juce::Colour)> onChange;
};
} // namespace

void showColourPicker (juce::Component& target, juce::Colour initial,
                       std::function<void (juce::Colour)> onChange)
{
    auto* top = target.getTopLevelComponent();
    // The box is placed within the top-level component, so target's bounds are converted to that
    // component's coordinates.
    const auto area = top->getLocalArea (&target, target.getLocalBounds());
    juce::CallOutBox::launchAsynchronously (std::make_unique<ColourPicker> (initial, std::move (onChange)),
                                            area, top);
}

} // namespace tsr::ui
