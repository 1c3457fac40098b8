// A control greyed or brought back while nothing else changes (a sample loaded under the PAD
// page, a mode switched from the host) must be painted again: the framework repaints only its
// own widgets when their enablement changes, ours draw their greyed face themselves.
#include "ui/look/ChoiceStepper.h"
#include "ui/look/Knob.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <memory>

namespace
{
/** Counts the areas asked to be painted again of the component it is set on. */
struct AskedAreas : juce::CachedComponentImage
{
    int asked = 0;
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return ++asked > 0; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++asked > 0; }
    void releaseResources() override {}
};

TEST (EnablementRepaint, AControlGreyedOrBroughtBackIsPaintedAgain)
{
    const std::function<std::unique_ptr<juce::Component>()> controls[] = {
        [] { return std::make_unique<tsr::ui::Knob> ("SPEED"); },
        [] { return std::make_unique<tsr::ui::ChoiceStepper> ("GRAIN", juce::StringArray{"TIGHT", "BALANCED"}); },
    };
    for (const auto& make : controls)
    {
        juce::Component face;
        face.setSize (200, 200);
        face.setVisible (true);
        auto control = make();
        control->setBounds (10, 10, 80, 90);
        face.addAndMakeVisible (*control);
        auto* areas = new AskedAreas;
        face.setCachedComponentImage (areas);
        for (const bool enabled : {false, true})
        {
            const int before = areas->asked;
            control->setEnabled (enabled);
            EXPECT_GT (areas->asked, before) << typeid (*control).name() << (enabled ? " enabled" : " greyed");
        }
        face.removeChildComponent (control.get());
    }
}
} // namespace
