// TRIM: what the shown pad plays of its sample. The four region values change in the pad's row
// live, so the engine hears every step; a gesture (a drag, a burst of wheel turns or nudges)
// becomes one undo step from the snapshot its first edit took.
#include "SampleEditor.h"

#include "SampleTimeText.h"
#include "SliceEditRules.h"
#include "processor/TSRProcessor.h"
#include "ui/look/EditorEnvironment.h"

namespace tsr::ui
{
namespace
{
// The time comes from the editor environment, in milliseconds, and is what the trim gesture is
// given at each edit.
double now()
{
    return EditorEnvironment::current().highResolutionMillis();
}

// The order is the index used throughout this code as "which": 0 start, 1 end, 2 loop start, 3
// loop end. The names below follow it too and become the undo names of typed values.
constexpr std::array<const char*, 4> regionLabels{"Start", "End", "Loop start", "Loop end"};
constexpr std::array<const char*, 4> typedNames{"Trim start", "Trim end", "Loop start", "Loop end"};
constexpr int padParamLoopMode = 12;
} // namespace

// Reads the live row of the shown pad, so an edit shows at once. An index other than 0, 1 or 2
// gives the loop end.
int SampleEditor::regionValue (int which) const
{
    const auto& row = services.processor().padTable.row (PadTable::clampRow (shownPad));
    switch (which)
    {
        case 0:
            return row.regionStart.load();
        case 1:
            return row.regionEnd.load();
        case 2:
            return row.loopStart.load();
        default:
            return row.loopEnd.load();
    }
}

// A coarse step is 10 ms of the shown sample, 441 frames at 44100 Hz, and never less than one
// frame. A fine step is one frame.
int SampleEditor::nudgeStep (bool coarse) const
{
    if (coarse && shownAsset != nullptr)
        return std::max (1, juce::roundToInt (shownAsset->sampleRate * 0.01));
    return 1;
}

// The shown sample and the one the pad's row has published can differ. setRegionValue refuses to
// write then, because it limits values by the length of the shown sample.
bool SampleEditor::regionPlaysShownAsset() const
{
    return shownAsset != nullptr &&
           services.processor().padTable.row (PadTable::clampRow (shownPad)).publishedSample() ==
               shownAsset.get();
}

// True only for a gesture this editor opened; one from elsewhere does not count.
bool SampleEditor::trimPending() const
{
    return services.processor().regionGesture.isOpenFrom (this);
}

// Call this before the value changes, since the gesture's first edit takes the snapshot for undo.
// With ownStep the edit opens a gesture of its own, which the caller closes at once through
// endTrim. Without it, repeated nudges keep touching one gesture and become one step.
void SampleEditor::beginTrim (bool ownStep)
{
    if (shownAsset == nullptr)
        return;
    auto& gesture = services.processor().regionGesture;
    if (ownStep)
        gesture.open (this, shownPad, now());
    else
        gesture.touch (this, shownPad, now());
}

void SampleEditor::endTrim (const juce::String& name)
{
    // This runs even when no trim is open, so callers can use endTrim freely before another
    // action.
    endMarkerWheel();
    if (!trimPending())
        return;
    services.processor().regionGesture.end (name);
    updateControls();
}

// The one path for moving a single value: limit it to the file, snap it if wanted, fit it against
// the other three, then write it. It does not open a gesture, so callers that want undo call
// beginTrim first.
void SampleEditor::setRegionValue (int which, int value, bool snap)
{
    if (!regionPlaysShownAsset())
        return;
    auto& table = services.processor().padTable;
    const int rowIndex = PadTable::clampRow (shownPad);
    const int length = shownAsset->length;
    int v = juce::jlimit (0, length, value);
    // The search distance is 1.5 ms, which is 66 frames at 44100 Hz. Holding Alt turns snapping
    // off for the moment.
    if (snap && trimSnapZero && !EditorEnvironment::current().currentModifiers().isAltDown())
        v = shownAsset->findZeroCrossing (v, (int)(shownAsset->sampleRate * 0.0015));

    // The result is a pair: start and end of the region for index 0 or 1, of the loop for 2 or 3.
    // Both are written together below, whichever of them was edited.
    const auto [first, second] = clampedRegionEdit (which, v, regionValue (0), regionValue (1),
                                                    regionValue (2), regionValue (3), length);
    if (which <= 1)
        table.setRegion (rowIndex, first, second);
    else
        table.setLoop (rowIndex, first, second);
    focusedRegionValue = juce::jlimit (0, 3, which);
    // Tells a gesture that is already open about this edit; it never starts one.
    if (trimPending())
        services.processor().regionGesture.touch (this, shownPad, now());
    updateWaveMarkers();
}

// Snapping is off, as a step of one frame would otherwise be pulled to a zero crossing.
void SampleEditor::nudgeRegionValue (int which, int direction, bool coarse)
{
    beginTrim();
    setRegionValue (which, regionValue (which) + direction * nudgeStep (coarse), false);
    focusRegionValue (which);
}

// Offers the value to the focus control as a fraction of the file: frame 22050 of 88200 reads as
// 0.25, and setting 0.5 writes frame 44100. The file length is captured now, while the value is
// read afresh at each call.
void SampleEditor::focusRegionValue (int which)
{
    if (shownAsset == nullptr)
        return;
    which = juce::jlimit (0, 3, which);
    // The focus target may outlive the editor, so each callback checks this pointer before use.
    juce::Component::SafePointer<SampleEditor> safe (this);
    const double length = std::max (1, shownAsset->length);
    FocusTarget target;
    target.label = juce::String (regionLabels[(size_t)which]) + " " + padCode (shownPad);
    target.get = [safe, which, length]
    { return safe != nullptr ? (float)(safe->regionValue (which) / length) : 0.0f; };
    target.set = [safe, which, length] (float v)
    {
        if (safe == nullptr)
            return;
        safe->beginTrim();
        safe->setRegionValue (which, juce::roundToInt (v * length), false);
    };
    target.text = [safe, which]() -> juce::String
    {
        if (safe == nullptr || safe->shownAsset == nullptr)
            return {};
        const int value = safe->regionValue (which);
        return juce::String (value) + " smp  " + juce::String (value / safe->shownAsset->sampleRate, 4) +
               " s";
    };
    // One step of the focus control is 16 frames, expressed as a fraction of the file.
    target.step = (float)(16.0 / length);
    services.setFocus (target);
    focusedRegionValue = which;
}

bool SampleEditor::typeRegionValue (int which, const juce::String& text)
{
    if (shownAsset == nullptr)
        return false;
    // A text without a number is a slip of the keyboard: it never moves the value to 0.
    const auto position = parseTimeText (text, shownAsset->sampleRate);
    if (!position.has_value())
        return false;
    beginTrim (true);
    setRegionValue (which, (int)*position, false);
    endTrim (typedNames[(size_t)juce::jlimit (0, 3, which)]);
    return true;
}

void SampleEditor::wholeFile()
{
    if (shownAsset == nullptr)
        return;
    beginTrim (true);
    auto& table = services.processor().padTable;
    const int rowIndex = PadTable::clampRow (shownPad);
    auto& row = table.row (rowIndex);
    if (const auto* sample = row.publishedSample(); sample != nullptr && sample->length > 0)
    {
        // The new end fits both the published and the shown sample, and is at least 1 so that the
        // loop limits below stay in order.
        const int end = juce::jlimit (1, sample->length, shownAsset->length);
        row.regionStart.store (0);
        row.regionEnd.store (end);
        // The loop is first fitted inside the new region and kept at least one frame long. With an
        // end of 1000, a loop from 1500 to 2000 becomes 999 to 1000. The setLoop call below then
        // asks for the whole file.
        const int loopStart = juce::jlimit (0, end - 1, row.loopStart.load());
        row.loopStart.store (loopStart);
        row.loopEnd.store (juce::jlimit (loopStart + 1, end, row.loopEnd.load()));
    }
    table.setLoop (rowIndex, 0, shownAsset->length);
    endTrim ("Whole file");
    updateWaveMarkers();
}

void SampleEditor::loopEqualsRegion()
{
    if (shownAsset == nullptr)
        return;
    beginTrim (true);
    services.processor().padTable.setLoop (PadTable::clampRow (shownPad), regionValue (0), regionValue (1));
    endTrim ("Loop = region");
    updateWaveMarkers();
}

void SampleEditor::setPlayHeld (bool down)
{
    // A button also reports a state change when the mouse merely moves over it. Only a real change
    // of the held state may pass, or hovering would send notes.
    if (down == playHeld)
        return;
    playHeld = down;
    auto& pads = services.processor().padEdits;
    if (down)
        pads.padNoteOn (shownPad, 0.85f, 0);
    else
        pads.padNoteOff (shownPad, 0);
}

void SampleEditor::copyToNewPad()
{
    if (shownAsset == nullptr)
        return;
    auto& processor = services.processor();
    auto& table = processor.padTable;
    // The search starts after the shown pad, so the copy lands behind its source.
    const int target = table.nextFreePad (shownPad + 1);
    if (target < 0)
    {
        setStatusText ("No free pad after " + padCode (shownPad) + " - add a bank first.");
        return;
    }
    // A trim still open is closed first, so that it stays an undo step separate from the copy.
    endTrim ("Trim");
    // The sample and the copied values are one step, so undo gives the target back all it had.
    auto after = processor.padEdits.sampleContent (target, shownAsset, regionValue (0), regionValue (1), -1);
    after.loopStart = regionValue (2);
    after.loopEnd = regionValue (3);
    table.row (PadTable::clampRow (shownPad)).copyValues (after.params);
    processor.padEdits.putPadContent (target, std::move (after), "Region to new pad", true);
    setStatusText ("Region copied to " + padCode (target) + ".");
}

//==============================================================================
juce::String SampleEditor::regionFieldText (int which) const
{
    if (shownAsset == nullptr)
        return "-";
    const int value = regionValue (which);
    return juce::String (value) + "  " + formatSeconds (value / shownAsset->sampleRate);
}

juce::String SampleEditor::lengthText() const
{
    if (shownAsset == nullptr)
        return "-";
    const int length = regionValue (1) - regionValue (0);
    return formatSeconds (length / shownAsset->sampleRate) + "  " + juce::String (length);
}

// Equal loop flags mean there is no loop to draw; trimFlags leaves both at 0 when the loop mode is
// off.
bool SampleEditor::loopFlagsShown() const
{
    return waveform.loopStart != waveform.loopEnd;
}

// An end that lies before its start is drawn at the start. Only the flags are adjusted, not the
// values in the row.
std::array<int, 4> SampleEditor::trimFlags() const
{
    const int start = regionValue (0);
    std::array<int, 4> flags{start, std::max (start, regionValue (1)), 0, 0};
    const int loopMode = juce::roundToInt (
        services.processor().padTable.param (PadTable::clampRow (shownPad), padParamLoopMode));
    if (loopMode != 0)
    {
        flags[2] = regionValue (2);
        flags[3] = std::max (flags[2], regionValue (3));
    }
    return flags;
}

void SampleEditor::updateTrimMarkers()
{
    const auto flags = trimFlags();
    waveform.regionStart = flags[0];
    waveform.regionEnd = flags[1];
    waveform.loopStart = flags[2];
    waveform.loopEnd = flags[3];
}

void SampleEditor::wireTrimControls()
{
    std::array<NudgeField*, 4> fields{&startField, &endField, &loopStartField, &loopEndField};
    for (int which = 0; which < 4; ++which)
    {
        auto& f = *fields[(size_t)which];
        // A key held to repeat nudges the pad it was pressed on, and only while its hold
        // stands.
        f.onPress = [this] { takeHold(); };
        f.onNudge = [this, which] (int direction, bool coarse)
        {
            handHold.move (shownTarget(),
                           [this, which, direction, coarse] { nudgeRegionValue (which, direction, coarse); });
        };
        f.onRelease = [this] { letGoOfHold(); };
        // The mouse wheel over the value: a burst of notches on the pad it began on.
        f.field().onNudge = [this, which, field = &f] (int direction, bool fine)
        {
            if (shownAsset == nullptr)
                return;
            // The burst is tied to this field and to the pad shown now.
            notches.notch (field, shownTarget(),
                           [this, which, direction, fine]
                           {
                               beginTrim();
                               // The wheel works the other way round from the nudge keys: its
                               // plain notch is the coarse 10 ms step, and the fine modifier gives
                               // one frame.
                               const int step = fine ? 1 : nudgeStep (true);
                               setRegionValue (which, regionValue (which) + direction * step, false);
                               focusRegionValue (which);
                           });
        };
        f.field().onTextEntered = [this, which] (const juce::String& text)
        { return typeRegionValue (which, text); };
        f.field().display = [this, which] { return regionFieldText (which); };
    }
    lengthField.display = [this] { return lengthText(); };
    wholeFileKey.onClick = [this] { wholeFile(); };
    loopRegionKey.onClick = [this] { loopEqualsRegion(); };
    playKey.onStateChange = [this] { setPlayHeld (playKey.isDown()); };
    copyToPadKey.onClick = [this] { copyToNewPad(); };
    chopRegionKey.onClick = [this] { rangeFromPad(); };
}

} // namespace tsr::ui
