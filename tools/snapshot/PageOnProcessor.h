#pragma once

#include "QuietServices.h"
#include "snapshot/SnapshotSubject.h"
#include "ui/look/TSRLookAndFeel.h"
#include "ui/look/ThemePalette.h"

#include <functional>
#include <memory>

namespace tsr::snapshot
{

inline constexpr int pageWidth = 844, pageHeight = 260;

/** The page's own processor, made before the services that name it. */
struct OwnProcessor
{
    TSRProcessor ownProcessor;
};

/** What a page sees of an editor: its own processor, pad 0 selected, and nothing shown. */
struct PageServices : private OwnProcessor, QuietServices
{
    PageServices() : QuietServices (ownProcessor) {}
    juce::String fxChainName() override { return "PAD A01"; }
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
