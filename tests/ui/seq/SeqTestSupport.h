#pragma once

// The sequencer editor on a live processor, seen through recording services that keep the
// questions it asks (so a test can answer them), with a fake machine and helpers that press,
// drag and release on the note grid at beats and lanes.

#include "support/MessagePump.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/editors/SeqEditorLayer.h"
#include "ui/editors/SeqPanel.h"
#include "ui/look/MouseEvents.h"

#include <gtest/gtest.h>

namespace tsr::test
{

struct SeqServices : RecordingServices
{
    using RecordingServices::RecordingServices;

    struct Question
    {
        juce::String title, message;
        juce::StringArray choices;
        std::function<void (int)> answer;
    };

    void selectPad (int pad) override
    {
        RecordingServices::selectPad (pad);
        selected = pad;
    }
    void ask (const juce::String& title, const juce::String& message, const juce::StringArray& choices,
              std::function<void (int)> onChoice) override
    {
        calls.add ("ask " + title);
        questions.push_back ({title, message, choices, std::move (onChoice)});
    }
    void markCtrlUsed() override { calls.add ("markCtrlUsed"); }
    void showSeqEditor (bool show) override
    {
        calls.add (show ? "showSeqEditor true" : "showSeqEditor false");
    }

    std::vector<Question> questions;
};

/** The page's sequencer panel (844 x 260, the page block's size) on a live processor. */
struct SeqFixture : ::testing::Test
{
    static constexpr int pageWidth = 844, pageHeight = 260;

    SeqFixture()
    {
        panel.setBounds (0, 0, pageWidth, pageHeight);
        grid.refresh();
    }

    PatternStore& pattern()
    {
        return processor.sequencerModel.getPattern (processor.sequencerModel.current.load());
    }

    int add (int pad, int start, int length = 240, int velocity = 100, bool muted = false)
    {
        return pattern().addEvent (pad, {start, length, velocity, muted});
    }

    NoteEvent noteAt (int pad, int slot)
    {
        return unpackEvent (pattern().laneSlots (pad)[(size_t)slot].load());
    }

    bool holds (int pad, int slot) { return isValidWord (pattern().laneSlots (pad)[(size_t)slot].load()); }

    /** The notes of a lane as (start, length) pairs in start order. */
    std::vector<std::pair<int, int>> lane (int pad)
    {
        std::vector<std::pair<int, int>> notes;
        for (const auto& [slot, note] : pattern().laneEvents (pad))
            notes.emplace_back (note.start, note.length);
        return notes;
    }

    /** The middle of a lane at a beat, in the grid's coordinates. */
    juce::Point<float> at (double beat, int laneIndex)
    {
        const auto area = grid.noteArea();
        return {grid.beatToX (beat), area.getY() + ((float)laneIndex + 0.5f) * grid.laneHeight()};
    }

    static juce::ModifierKeys mods (int flags)
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | flags);
    }

    void press (juce::Point<float> p, int flags = 0)
    {
        grid.mouseDown (mouseAt (grid, p, mods (flags)));
        pressed = p;
    }
    void dragTo (juce::Point<float> p, int flags = 0)
    {
        grid.mouseDrag (mouseAt (grid, p, mods (flags), 1, pressed));
    }
    void release (juce::Point<float> p, int flags = 0)
    {
        grid.mouseUp (mouseAt (grid, p, mods (flags), 1, pressed));
    }
    void click (juce::Point<float> p, int flags = 0)
    {
        press (p, flags);
        release (p, flags);
    }

    juce::StringArray undoSteps() { return processor.getUndoManager().getUndoDescriptions(); }
    juce::String status() { return processor.getStatus().text; }
    int statusLevel() { return (int)processor.getStatus().level; }

    FakeEnvironment machine;
    ui::EditorEnvironment::ScopedEnvironment installed{machine};
    TSRProcessor processor;
    SeqServices services{processor};
    ui::SeqPanel panel{services};
    ui::NoteGrid& grid = panel.getGrid();
    juce::Point<float> pressed;
};

} // namespace tsr::test
