#pragma once

#include "SampleEditorSupport.h"
#include "SyntheticSamples.h"
#include "engine/model/SliceStore.h"

#include <functional>
#include <vector>

namespace tsr::test
{

/** Recording services that keep the last question with its choices and answer, so a test
    can read it and answer it. */
class AskingServices : public RecordingServices
{
public:
    using RecordingServices::RecordingServices;

    void ask (const juce::String& title, const juce::String& message, const juce::StringArray& choices,
              std::function<void (int)> onChoice) override
    {
        RecordingServices::ask (title, message, choices, nullptr);
        askedTitle = title;
        askedMessage = message;
        askedChoices = choices;
        answer = std::move (onChoice);
    }

    /** Answers the waiting question by the text of a choice; false when there is none. */
    bool answerWith (const juce::String& choice)
    {
        const int index = askedChoices.indexOf (choice);
        if (answer == nullptr || index < 0)
            return false;
        auto call = std::move (answer);
        answer = nullptr;
        call (index);
        return true;
    }

    juce::String askedTitle, askedMessage;
    juce::StringArray askedChoices;
    std::function<void (int)> answer;
};

/** A sample editor on asking services with a sine of known frames cut by markers of the
    test's choosing (no DETECT: the regions are exactly the markers'), shown in CHOP. */
class SliceFixture : public ::testing::Test
{
protected:
    SliceFixture() { editor->setBounds (0, 0, ui::SampleEditor::designWidth, ui::SampleEditor::designHeight); }

    /** Shows a 48 kHz sine of this many frames cut at the markers, at the set's tempo (0:
        none typed). */
    SampleAsset::Ptr show (int frames, std::vector<int> markers, double bpm = 0.0)
    {
        asset = sineAsset (frames, 96);
        {
            auto& store = processor->sliceStore;
            const juce::ScopedLock sl (store.getLock());
            auto& set = store[sampleKey (*asset)];
            set.markers = std::move (markers);
            set.bpm = bpm;
        }
        editor->openSample (asset);
        return asset;
    }

    /** Slices of equal length: count of them, each frames long. */
    SampleAsset::Ptr showEqual (int count, int frames, double bpm = 0.0)
    {
        std::vector<int> markers;
        for (int i = 1; i < count; ++i)
            markers.push_back (i * frames);
        return show (count * frames, markers, bpm);
    }

    juce::StringArray undoSteps() { return processor->getUndoManager().getUndoDescriptions(); }

    /** The region and slice a pad plays, as {start, end, slice}; {-1, -1, -1} without the
        shown sample. */
    std::array<int, 3> padPlays (int pad)
    {
        auto& table = processor->padTable;
        const juce::ScopedLock sl (table.getLock());
        if (table.pad (pad).asset != asset)
            return {-1, -1, -1};
        return {table.row (pad).regionStart.load(), table.row (pad).regionEnd.load(), table.pad (pad).slice};
    }

    FakeEnvironment machine;
    ui::EditorEnvironment::ScopedEnvironment installed{machine};
    std::unique_ptr<TSRProcessor> processor = std::make_unique<TSRProcessor>();
    AskingServices services{*processor};
    std::unique_ptr<ui::SampleEditor> editor = std::make_unique<ui::SampleEditor> (services);
    SampleAsset::Ptr asset;
};

} // namespace tsr::test
