/*
 * Places a value field between two keys and turns a held key into a run of nudges.
 * RepeatKey::buttonStateChanged reports the press and release to the owner and starts
 * nudgeAndWait, which nudges once and books its own next call. The booked call is kept in `next`,
 * so resetting that ends the run.
 */
#include "NudgeField.h"

#include "ui/look/Painters.h"
#include "ui/look/ThemePalette.h"

namespace tsr::ui
{

NudgeField::RepeatKey::RepeatKey (NudgeField& o, int glyphIndex, int dir)
    : HardwareButton ({}, cream, onCap), owner (o), direction (dir)
{
    glyph = glyphIndex;
    setTooltip ("Nudge (hold to repeat). SHIFT: coarse steps.");
}

void NudgeField::RepeatKey::buttonStateChanged()
{
    HardwareButton::buttonStateChanged();
    const bool down = getState() == buttonDown;
    // Hovering changes the button state too; without this check it would restart or end a run.
    if (down == held)
        return;
    held = down;
    next.reset();
    if (held)
    {
        if (owner.onPress != nullptr)
            owner.onPress();
        nudgeAndWait (firstRepeatMs);
    }
    else if (owner.onRelease != nullptr)
        owner.onRelease();
}

void NudgeField::RepeatKey::nudgeAndWait (int delayMs)
{
    // The next repeat is asked for before the nudge: the hook may do anything, and the call
    // running now is the one it replaces.
    auto following = EditorEnvironment::current().callAfter (delayMs,
                                                             [this]
                                                             {
                                                                 if (held)
                                                                     nudgeAndWait (repeatMs);
                                                             });
    const bool coarse = EditorEnvironment::current().currentModifiers().isShiftDown();
    if (owner.onNudge != nullptr)
        owner.onNudge (direction, coarse);
    // The hook may have caused the release. Then `following` is not kept and dies with this call,
    // so no repeat comes.
    if (held)
        next = std::move (following);
}

NudgeField::NudgeField (const juce::String& labelText) : label (labelText)
{
    addAndMakeVisible (valueField);
    addAndMakeVisible (minus);
    addAndMakeVisible (plus);
}

NudgeField::~NudgeField() = default;

void NudgeField::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::get();
    const auto strip = getLocalBounds().withHeight (std::min (getHeight(), 15)).toFloat();
    drawPrintedText (g, label, strip, juce::Justification::centred, 11.5f,
                     isEnabled() ? palette[6] : palette[8]);
}

void NudgeField::resized()
{
    // At 160 x 60 the label takes 15, the keys are 38 square at y 18, and the field is 76 x 26 at
    // (42, 24). When narrow, the minus key gets its width first and the field shrinks to 0, never
    // below.
    const int w = getWidth(), h = getHeight();
    const int c = std::min (h, 15);
    const int d = std::min (h - c, 38);
    const int top = c + (h - c - d) / 2;
    const int m1 = std::min (w, 38);
    const int m2 = std::min (w - m1, 38);
    minus.setBounds (0, top, m1, d);
    plus.setBounds (w - m2, top, m2, d);
    valueField.setBounds (m1 + 4, top + 6, std::max (0, w - (m1 + m2 + 8)), std::max (0, d - 12));
}

} // namespace tsr::ui
