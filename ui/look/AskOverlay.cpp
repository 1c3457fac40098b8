/*
 * Puts a modal-looking question over the editor and hands the chosen index back later. Show stores
 * the callback and builds the keys; a click, Return or Escape ends in dismiss, which hides the
 * card and posts the answer to the message loop. Layout is worked out by a static function from
 * size and key count, and resized applies it to the card and the keys.
 */
#include "AskOverlay.h"

#include "ui/look/FontSet.h"
#include "ui/look/Painters.h"
#include "ui/look/ThemePalette.h"

namespace tsr::ui
{

AskOverlay::AskOverlay()
{
    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);
    setVisible (false);
}

AskOverlay::~AskOverlay() = default;

void AskOverlay::show (const juce::String& newTitle, const juce::String& newMessage,
                       const juce::StringArray& choices, std::function<void (int)> callback)
{
    title = newTitle;
    message = newMessage;
    onResult = std::move (callback);

    // Deletes the keys of the previous question, which dismiss left alive.
    buttons.clear();
    for (int i = 0; i < choices.size(); ++i)
    {
        auto* key = buttons.add (new HardwareButton (
            choices[i], i == 0 ? HardwareButton::orange : HardwareButton::cream, HardwareButton::onCap));
        // The index is captured by value, since the loop variable is gone by the time of the
        // click.
        key->onClick = [this, i] { dismiss (i); };
        addAndMakeVisible (key);
    }

    setVisible (true);
    toFront (false);
    // Called by hand because the overlay's size may not have changed, and the new keys would then
    // stay without bounds.
    resized();
    // Focus can only be taken by a component that is really on screen; being visible inside a
    // hidden parent isn't enough.
    if (isShowing())
        grabKeyboardFocus();
}

void AskOverlay::dismiss (int result)
{
    // Moved out first, so an answer runs once only; the keys stay until the next question, so
    // a key is never deleted inside its own click.
    auto callback = std::move (onResult);
    // A moved-from std::function has an unspecified value, so it is cleared for the null test of a
    // second dismiss to hold.
    onResult = nullptr;
    setVisible (false);
    if (callback == nullptr)
        return;
    // The answer may work on the editor that owns this overlay; should the host close the
    // editor before the message loop delivers it, the overlay is gone too and it is dropped.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<AskOverlay> (this), callback = std::move (callback), result]
        {
            if (safe != nullptr)
                callback (result);
        });
}

AskOverlay::Layout AskOverlay::layoutFor (float width, float height, int numKeys)
{
    Layout layout;
    layout.card = juce::Rectangle<float> (juce::jmin (width - 40.0f, 580.0f), 220.0f)
                      .withCentre ({width / 2.0f, height / 2.0f});
    const float available = juce::jmax (0.0f, layout.card.getWidth() - 44.0f);
    const int n = juce::jmax (numKeys, 0);
    // Keys are 170 wide until they no longer fit: a 580 card leaves 536, so two keys stay at 170
    // and four shrink to 128. The inner jmax avoids a division by zero without keys.
    const float keyWidth =
        juce::jmin (170.0f, (available - 8.0f * (float)(n - 1)) / (float)juce::jmax (n, 1));
    const float rowWidth = (float)n * keyWidth + 8.0f * (float)juce::jmax (n - 1, 0);
    // Centres the row: in an 800 wide overlay the card starts at 110, two keys take 348, and the
    // first lies at 226.
    float x = layout.card.getX() + 22.0f + (available - rowWidth) / 2.0f;
    for (int i = 0; i < n; ++i, x += keyWidth + 8.0f)
        layout.keys.emplace_back (x, layout.card.getY() + 158.0f, keyWidth, 40.0f);
    return layout;
}

void AskOverlay::resized()
{
    const auto layout = layoutFor ((float)getWidth(), (float)getHeight(), buttons.size());
    card = layout.card.toNearestInt();
    // layoutFor made one rectangle per button, so the index is in range.
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (layout.keys[(size_t)i].toNearestInt());
}

bool AskOverlay::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown();
    // Return or Escape with Shift, Ctrl or Alt held doesn't answer, but is still swallowed below.
    if (plain && key.getKeyCode() == juce::KeyPress::returnKey)
        dismiss (0);
    else if (plain && key.getKeyCode() == juce::KeyPress::escapeKey)
        dismiss (buttons.size() - 1);
    return true; // a question holds the keyboard until it is answered
}

void AskOverlay::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::get();
    g.fillAll (juce::Colours::black.withAlpha (0.45f));

    const auto cardArea = card.toFloat();
    drawSoftShadow (g, cardArea, 10.0f, 8.0f, 0.6f);
    {
        // The saved state confines the rounded clip to the card's face, so the borders below are
        // drawn unclipped.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path outline;
        outline.addRoundedRectangle (cardArea, 1.6f);
        g.reduceClipRegion (outline);
        cardCache.draw (g, card, {}, false);
    }
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.drawRoundedRectangle (cardArea.reduced (1.0f), 2.5f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawRoundedRectangle (cardArea, 2.5f, 1.0f);

    auto content = cardArea.reduced (22.0f);
    auto titleRow = content.withHeight (juce::jmin (28.0f, content.getHeight()));
    g.setColour (palette[10]);
    g.fillRect (titleRow.withWidth (4.0f));
    g.setColour (palette[6]);
    g.setFont (FontSet::font (6, 20.0f));
    g.drawText (title, titleRow.withTrimmedLeft (14.0f), juce::Justification::centredLeft, true);

    // The bottom 50 hold the 40 high key row and a gap of 10: the text ends 148 below the card's
    // top and the keys start at 158.
    const auto messageBox =
        juce::Rectangle<float>::leftTopRightBottom (content.getX() + 14.0f, titleRow.getBottom() + 12.0f,
                                                    content.getRight(), content.getBottom() - 50.0f);
    g.setFont (FontSet::font (0, 15.5f));
    g.drawFittedText (message, messageBox.getSmallestIntegerContainer(), juce::Justification::topLeft, 5,
                      0.9f);
}

} // namespace tsr::ui
