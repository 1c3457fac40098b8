#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** The instrument dimmed by black at the alpha over the whole context, the sheet's halftone
    shadow, the sheet framed in ink and its ink title bar with the maker's mark: what every paper
    dialog draws before its own content. */
void paintPaperSheet (juce::Graphics& g, juce::Rectangle<int> sheet, juce::Rectangle<int> titleBar, float backdropAlpha);

/** A sheet of paper laid over the dimmed instrument, with the maker's mark and a title in an
    ink title bar: the base of the paper dialogs. It lays out in resized and keeps no cache;
    subclasses set the sheet height and place their children in the content rectangle. */
class PaperWindow : public juce::Component
{
public:
    explicit PaperWindow (const juce::String& title);

    void resized() override;
    void paint (juce::Graphics& g) override;

    juce::Rectangle<int> getSheet() const noexcept { return sheet; }
    juce::Rectangle<int> getTitleBar() const noexcept { return titleBar; }
    juce::Rectangle<int> getContent() const noexcept { return content; }
    const juce::String& getTitle() const noexcept { return title; }

protected:
    int sheetHeight = 600;       // preferred; the window's height less 70 limits it
    float backdropAlpha = 0.55f; // of the black that dims the instrument

private:
    juce::Rectangle<int> sheet, titleBar, content;
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaperWindow)
};

} // namespace tsr::ui
