#pragma once

#include "SampleEditorSupport.h"
#include "SyntheticSamples.h"
#include "ui/editors/SampleTimeText.h"
#include "ui/look/MouseEvents.h"

namespace juce
{
/** Undo step lists read in a failure message. */
inline void PrintTo (const StringArray& names, std::ostream* os)
{
    *os << "[" << names.joinIntoString (", ").toStdString() << "]";
}
} // namespace juce

namespace tsr::test
{

/** A sample editor in CHOP (or TRIM) on pad 0 with a sample of known length, its slice set
    reset to the defaults without snapping and the history emptied, so every test counts its
    own undo steps from nought. */
class SliceEditFixture : public SampleEditorFixture
{
protected:
    /** Recording services that also keep the DATA wheel's last target. */
    struct FocusServices : RecordingServices
    {
        using RecordingServices::RecordingServices;
        void setFocus (const ui::FocusTarget& target) override
        {
            RecordingServices::setFocus (target);
            focus = target;
        }
        ui::FocusTarget focus;
    };

    SliceEditFixture()
    {
        // The editor of the base fixture is replaced by one on services that keep the target.
        editor = std::make_unique<ui::SampleEditor> (data);
        editor->setBounds (0, 0, ui::SampleEditor::designWidth, ui::SampleEditor::designHeight);
        editor->showMenu = [this] (juce::PopupMenu menu, std::function<void (int)> onResult)
        {
            shownMenu = std::move (menu);
            menuResult = std::move (onResult);
        };
    }

    ~SliceEditFixture() override { editor.reset(); }

    /** Whether the menu shown last has an enabled item of that number. */
    bool menuItemEnabled (int id)
    {
        for (juce::PopupMenu::MenuItemIterator it (shownMenu); it.next();)
            if (it.getItem().itemID == id)
                return it.getItem().isEnabled;
        return false;
    }

    void show (SampleAsset::Ptr sample, int mode = ui::SampleEditor::chop, int start = 0, int end = 0)
    {
        asset = sample;
        load (0, asset, start, end);
        editor->openPad (0, mode);
        if (mode == ui::SampleEditor::chop)
        {
            SliceSet plain;
            plain.snapZero = false;
            processor->sliceStore[editor->getSampleKey()] = plain;
        }
        editor->updateWaveMarkers();
        processor->getUndoManager().clearUndoHistory();
    }

    SliceSet& set() { return processor->sliceStore[editor->getSampleKey()]; }

    /** The undo steps, the oldest first. */
    juce::StringArray steps()
    {
        juce::StringArray names;
        for (const auto& name : processor->getUndoManager().getUndoDescriptions())
            names.insert (0, name);
        return names;
    }

    /** Sets the stored markers directly (no undo step). */
    void markers (std::vector<int> at)
    {
        set().markers = std::move (at);
        editor->updateWaveMarkers();
    }

    /** The x in the waveform where a frame is shown. */
    float xOf (double frame) { return editor->getWaveform().frameToX (frame); }

    juce::MouseEvent at (float x, float y = 100.0f, juce::ModifierKeys mods = leftButton(), int clicks = 1)
    {
        return mouseAt (editor->getWaveform(), {x, y}, mods, clicks, juce::Point<float> (downX, downY));
    }

    void press (float x, float y = 100.0f, juce::ModifierKeys mods = leftButton())
    {
        downX = x;
        downY = y;
        editor->waveDown (at (x, y, mods));
    }
    void drag (float x, float y = 100.0f, juce::ModifierKeys mods = leftButton())
    {
        editor->waveDrag (at (x, y, mods));
    }
    void release (float x, float y = 100.0f, juce::ModifierKeys mods = leftButton())
    {
        editor->waveUp (at (x, y, mods));
    }

    FocusServices data{*processor};
    juce::PopupMenu shownMenu;
    std::function<void (int)> menuResult;
    SampleAsset::Ptr asset;
    float downX = 0.0f, downY = 0.0f;
};

} // namespace tsr::test
