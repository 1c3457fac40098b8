#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tsr::ui
{

// The small screen-like faces of switches, steppers and readouts, and the engraved frame of a
// panel section. They read the palette and the screen set each time they draw, so a theme
// switch shows at the next paint.

/** The engraved edge and shallow inset in screen colour 0 that every screen face starts from. */
void drawEngravedField (juce::Graphics& g, juce::Rectangle<float> box);

/** The face of a switch (LED, lit when on and enabled) or a stepper (arrows both sides); learn
    adds a steady light-blue ring. */
void drawStepperFace (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& text, bool isSwitch,
                      bool on, bool enabled, bool learn);

/** A small readout box in the monospaced face; bright text or dim text. */
void drawScreenReadout (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& text, bool bright);

/** The glass gloss over the top 46 % of a screen face. */
void drawScreenGloss (juce::Graphics& g, juce::Rectangle<float> box, float corner);

/** The engraved frame of a panel section with its title in the gap of the top edge. */
void drawSectionTitle (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& title);

/** The sizes a stepper face uses for a given box height. */
struct StepperFaceSizes
{
    float led, arrow, text;
};
StepperFaceSizes stepperFaceSizes (float boxHeight) noexcept;

} // namespace tsr::ui
