#pragma once

#include "AboutTexts.h"
#include "MarkCache.h"
#include "ui/look/PaperButton.h"
#include "ui/look/PaperScrollLook.h"
#include "update/UpdateManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace tsr::ui
{

/** The About overlay: a paper card over the dimmed editor with three pages, the about page (0,
    its facts and a manual update check), the legal page (1) and the licences page (2), chosen
    by the tabs of its ink header. Hidden until the editor shows it; closed by CLOSE  X, Escape,
    a click outside the card, or when a manual check finds an update, which it hands over to
    the editor. Its only link to the rest of the instrument is the shared update manager.
    Message thread only. */
class AboutOverlay : public juce::Component, private juce::ChangeListener
{
public:
    /** A tab of the header: ink, dark grey while hovered, paper while selected or pressed. */
    class Tab : public juce::Button
    {
    public:
        explicit Tab (const juce::String& text);
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
        bool selected = false;
    };

    /** A scrolling page of numbered headings and paragraphs. */
    class TextPage : public juce::Component
    {
    public:
        explicit TextPage (std::vector<AboutPair> pairs);
        /** The height paint needs at a width. */
        float heightFor (float width) const;
        void paint (juce::Graphics& g) override;
        const std::vector<AboutPair>& getPairs() const noexcept { return pairs; }

    private:
        /** Lays out (and draws, with a context) every pair; returns the height taken. */
        float layOut (juce::Graphics* g, float width) const;
        std::vector<AboutPair> pairs;
    };

    AboutOverlay();
    ~AboutOverlay() override;

    /** Shows page 0..2 (clamped): its tab selected, the check key on page 0 only, the text
        pages in the viewport from their top. */
    void setPage (int newPage);
    int getPage() const noexcept { return page; }

    /** Hides the overlay and forgets a pending manual check and its status line. */
    void close();

    /** Starts a manual update check and reports its outcome beside the check key. */
    void checkForUpdates();

    /** A manual check ended with an update available. */
    std::function<void()> onUpdateAvailable;

    const juce::String& getStatusText() const noexcept { return statusText; }
    bool isWaiting() const noexcept { return waiting; }
    juce::Rectangle<int> getCard() const noexcept { return card; }
    juce::Rectangle<int> getContent() const noexcept { return content; }
    Tab& getTab (int index) noexcept { return *tabs[(size_t)index]; }
    PaperButton& getCheckKey() noexcept { return checkKey; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    TextPage& getTextPage (int index) noexcept { return index == 1 ? legalPage : licencesPage; }
    const MarkCache& getMarkCache() const noexcept { return *marks; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void paintAboutPage (juce::Graphics& g, juce::Rectangle<float> area);

    std::shared_ptr<UpdateManager> manager = UpdateManager::getInstance();
    PaperButton checkKey{"CHECK FOR UPDATES", false};
    juce::String statusText;
    bool waiting = false;
    int page = 0;
    juce::Rectangle<int> card, header, content;
    std::array<std::unique_ptr<Tab>, 4> tabs;
    TextPage legalPage{AboutTexts::legal()};
    TextPage licencesPage{AboutTexts::licences()};
    PaperScrollLook look; // before the viewport, so it outlives it
    juce::Viewport viewport;
    std::shared_ptr<MarkCache> marks = MarkCache::get();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutOverlay)
};

} // namespace tsr::ui
