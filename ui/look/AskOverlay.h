#pragma once

#include "ui/look/HardwareButton.h"
#include "ui/look/PanelCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tsr::ui
{

/** The question the instrument asks instead of a message box: a card over the whole editor with
    a title, a message and one key per choice, the confirming choice first (orange) and the
    cancelling one last. Return answers the first choice and Escape the last; every other key
    is swallowed while it shows. The answer reaches the asker after the overlay has closed, on a
    later turn of the message loop, and never once the overlay (and the editor that owns it) is
    gone. One question at a time: a new one drops the unanswered callback of the last. Hidden
    until asked. Message thread only. */
class AskOverlay : public juce::Component
{
public:
    AskOverlay();
    ~AskOverlay() override;

    /** Shows a question; onResult later gets the index of the chosen key. */
    void show (const juce::String& title, const juce::String& message, const juce::StringArray& choices,
               std::function<void (int)> onResult);

    /** Hides the overlay and posts result to the waiting callback, if any. */
    void dismiss (int result);

    /** Where the card and the answer keys lie in an overlay of this size with n keys. */
    struct Layout
    {
        juce::Rectangle<float> card;
        std::vector<juce::Rectangle<float>> keys;
    };
    static Layout layoutFor (float width, float height, int numKeys);

    int getNumKeys() const noexcept { return buttons.size(); }
    HardwareButton& getKey (int index) { return *buttons[index]; }
    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getMessage() const noexcept { return message; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    juce::String title;
    juce::String message;
    juce::OwnedArray<HardwareButton> buttons;
    std::function<void (int)> onResult;
    juce::Rectangle<int> card;
    PanelCache cardCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AskOverlay)
};

} // namespace tsr::ui
