#pragma once

#include "snapshot/SnapshotSubject.h"
#include "processor/TSRProcessor.h"
#include "ui/editor/EditorServices.h"
#include "ui/look/TSRLookAndFeel.h"
#include "ui/look/ThemePalette.h"

#include <functional>
#include <memory>

namespace tsr::snapshot
{

inline constexpr int pageWidth = 844, pageHeight = 260;

/** What a page sees of an editor: the processor, pad 0 selected, and nothing shown. */
struct PageServices : ui::EditorServices
{
    TSRProcessor& processor() override { return owner; }
    int selectedPad() override { return 0; }
    void selectPad (int) override {}
    void setFocus (const ui::FocusTarget&) override {}
    void showPadParamMenu (int, juce::Component&) override {}
    void showHostParamMenu (const juce::String&, juce::Component&) override {}
    void addRefreshable (ui::Refreshable*) override {}
    void removeRefreshable (ui::Refreshable*) override {}
    bool isMidiLearnTarget (int) override { return false; }
    void ask (const juce::String&, const juce::String&, const juce::StringArray&, std::function<void (int)>) override {}
    void showPadMenu (int, juce::Component&) override {}
    juce::String fxChainName() override { return "PAD A01"; }

    TSRProcessor owner;
};

/** A page of type P on its own processor, prepared by a function before it is laid out. */
template <typename P>
struct PageOnProcessor : juce::Component
{
    explicit PageOnProcessor (std::function<void (TSRProcessor&)> prepare)
    {
        // The editor gives its pages the instrument's look; drawn alone, a page needs it too.
        setLookAndFeel (&look);
        if (prepare != nullptr)
            prepare (services.owner);
        page = std::make_unique<P> (services);
        addAndMakeVisible (*page);
    }
    ~PageOnProcessor() override
    {
        page.reset();
        setLookAndFeel (nullptr);
    }
    void resized() override { page->setBounds (getLocalBounds()); }
    // Pages are printed on the dark chassis; on the window's light default their cream
    // legends would read fainter than the grey of disabled ones.
    void paint (juce::Graphics& g) override { g.fillAll (ui::ThemePalette::get()[0]); }

    ui::TSRLookAndFeel look;
    PageServices services;
    std::unique_ptr<P> page;
};

template <typename P>
inline SnapshotSubject pageSubject (const char* name, std::function<void (TSRProcessor&)> prepare,
                             std::function<void (P&)> after = nullptr)
{
    return {name, pageWidth, pageHeight, [prepare, after]
            {
                auto shown = std::make_unique<PageOnProcessor<P>> (prepare);
                shown->setBounds (0, 0, pageWidth, pageHeight);
                shown->page->refresh();
                if (after != nullptr)
                    after (*shown->page);
                return shown;
            }};
}
} // namespace tsr::snapshot
