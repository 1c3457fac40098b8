// Slices onto pads: one slice on one pad (asking before a sound is replaced), CLICK PADS, the
// planned ALL SLICES TO PADS with its preview, the whole range on one pad and the drag of a
// slice. Every assignment goes through the processor as an undo step; a confirmed plan is one.
#include "SampleEditor.h"

#include "MiniWave.h"
#include "SampleTimeText.h"
#include "processor/TSRProcessor.h"
#include "ui/look/DragDescriptions.h"
#include "ui/look/FontSet.h"
#include "ui/look/ThemePalette.h"

namespace tsr::ui
{
namespace
{
// Index into a pad's params where putSliceOnPad() writes the tempo of the slices.
constexpr int padParamSourceBpm = 22;
// The bank count that CREATE may reach but not exceed: with 25 banks one more is offered, two are
// not.
constexpr int maxBanksForCreate = 26;
} // namespace

void SampleEditor::wireSliceKeys()
{
    allToPadsKey.onClick = [this] { buildPlan(); };
    clickPadsKey.onClick = [this] { startClickPads(); };
    confirmKey.onClick = [this] { confirmPlan(); };
    cancelKey.onClick = [this]
    {
        // The text is set after cancelling because stopping a running TAP CHOP writes a status
        // line of its own, which would otherwise stay.
        cancelAssign();
        setStatusText ("Assignment cancelled.");
    };
    rangeToPadKey.onClick = [this] { rangeToPad(); };
    tapChopKey.onClick = [this] { startTapChop(); };
    toSeqKey.onClick = [this] { slicesToSequencer(); };
    // A plain click only explains the gesture; the export starts from onDragOut.
    dragMidiKey.onClick = [this]
    {
        setStatusText ("DRAG MIDI: hold the key and drag it out of the window into the DAW (a track or the "
                       "piano roll).");
    };
    dragMidiKey.onDragOut = [this] { dragMidiOut(); };
}

// Start and end are frames of the shown sample. With open true the assignment begins a new undo
// step, with false it joins the current one, which is how confirmPlan() makes many pads one step.
void SampleEditor::putSliceOnPad (int pad, int start, int end, int slice, const juce::String& name, bool open)
{
    // The slice's tempo goes with it in the same step, so undoing the slice gives the pad its
    // old tempo back too.
    auto& pads = services.processor().padEdits;
    auto after = pads.sampleContent (pad, shownAsset, start, end, slice);
    // A tempo of 1 or less counts as unknown and leaves the parameter as sampleContent() gave it.
    // Higher values are capped, so 320 is stored as 300.
    if (const double bpm = sliceSet().bpm; bpm > 1.0)
        after.params[(size_t)padParamSourceBpm] = (float)juce::jlimit (0.0, 300.0, bpm);
    pads.putPadContent (pad, std::move (after), name, open);
}

void SampleEditor::assignSlice (int slice, int pad)
{
    if (shownAsset == nullptr)
        return;
    // The proposal is applied before the slices are read, because the index has to refer to the
    // list that results from it.
    applyProposal();
    const auto slices = currentSlices();
    if (slice < 0 || slice >= (int)slices.size())
        return;
    const auto region = slices[(size_t)slice];

    // Held as a function because it runs either at once or from the answer to the question. The
    // slice, pad and region are captured by value, since the answer may come after this method has
    // returned.
    auto assign = [this, slice, pad, region]
    {
        putSliceOnPad (pad, region.first, region.second, slice, "Assign slice", true);
        setStatusText ("Slice #" + juce::String (slice + 1) + " -> " + padCode (pad) + "   (Ctrl+Z undoes)");
        const int count = (int)currentSlices().size();
        if (assignMode == 1)
        {
            // While pads are being clicked, the next slice is selected for the next pad. With 4
            // slices, index 2 moves on to 3, and index 3 ends the mode.
            if (slice + 1 < count)
                selectSlice (slice + 1, false);
            else
            {
                // Cancelling first lets the closing text stay as the last status line.
                cancelAssign();
                setStatusText ("All slices assigned.");
            }
        }
        // The pad contents have changed, so the cached labels are dropped; until they are filled
        // again the tiles show no pad for their slices.
        slicePadLabels.clear();
        sliceStrip.repaint();
    };

    auto& table = services.processor().padTable;
    bool holdsSound = false;
    juce::String name;
    {
        // The lock is held just long enough to copy what the question needs. The assignment and
        // the dialog both run after it is released.
        const juce::ScopedLock sl (table.getLock());
        const int p = PadTable::clampPad (pad);
        // A pad whose file is missing counts as occupied, so its reference to that file is not
        // replaced without asking.
        holdsSound = table.hasSample (p) || table.pad (p).state == LoadState::fileMissing;
        name = table.pad (p).displayName();
    }
    if (!holdsSound)
    {
        assign();
        return;
    }
    juce::Component::SafePointer<SampleEditor> safe (this);
    services.ask ("REPLACE " + padCode (pad) + "?",
                  padCode (pad) + " already holds \"" + name + "\". Replace it with slice #" +
                      juce::String (slice + 1) + "?",
                  {"REPLACE", "KEEP"},
                  [safe, assign] (int choice)
                  {
                      // Choice 0 is REPLACE. Any other answer leaves the pad alone, and while pads
                      // are being clicked the same slice stays selected for another try.
                      if (safe != nullptr && choice == 0)
                          assign();
                  });
}

// Enters mode 1, in which interceptPadPress() sends each pad press to assignSlice() with the
// selected slice. A selection that exists is kept, so the run can begin in the middle of the list.
void SampleEditor::startClickPads()
{
    if (shownAsset == nullptr)
        return;
    applyProposal();
    if (selectedSlice < 0)
        selectSlice (0, false);
    assignMode = 1;
    plan.clear();
    updateControls();
    setStatusText ("Click the pad for slice #" + juce::String (selectedSlice + 1) +
                   ", then the next pad for the next slice... Esc stops.");
}

// Pairs the slices in order with free pads, searching from the selected pad on, and assigns
// nothing yet. If all of them find a pad the preview follows, otherwise the user chooses how to go
// on.
void SampleEditor::buildPlan()
{
    if (shownAsset == nullptr)
        return;
    applyProposal();
    const auto slices = currentSlices();
    const int n = (int)slices.size();
    plan.clear();
    auto& processor = services.processor();
    int from = services.selectedPad(), missing = 0;
    for (int i = 0; i < n; ++i)
    {
        const int p = processor.padLoader.nextFreePad (from);
        if (p < 0)
        {
            // If the search fails at index 12 of 20 slices, the plan holds 12 entries and 8 slices
            // are missing.
            missing = n - i;
            break;
        }
        // The plan has not touched the pads, so a planned pad still counts as free; starting the
        // next search behind it keeps it from being planned twice.
        from = p + 1;
        plan.push_back ({i, p});
    }
    // With no slices at all this branch is taken too, and showPlanPreview() returns on the empty
    // plan.
    if (missing == 0)
    {
        showPlanPreview();
        return;
    }

    // Rounds up to whole banks of 16 pads: 16 missing slices need 1 bank, 17 need 2.
    const int m = (missing + 15) / 16;
    juce::StringArray choices;
    if (m + processor.padTable.getNumBanks() <= maxBanksForCreate)
        choices.add ("CREATE " + juce::String (m) + (m == 1 ? " BANK" : " BANKS"));
    choices.add ("CHOOSE PADS");
    if (!plan.empty())
        choices.add ("ASSIGN WHAT FITS");
    choices.add ("CANCEL");
    juce::Component::SafePointer<SampleEditor> safe (this);
    services.ask ("NOT ENOUGH FREE PADS",
                  juce::String (missing) + " of " + juce::String (n) +
                      " slices do not fit into the free pads of the existing banks. Nothing will be replaced "
                      "unless you choose the pads yourself.",
                  choices,
                  [safe, choices, m] (int choice)
                  {
                      if (safe == nullptr || choice < 0 || choice >= choices.size())
                          return;
                      // Some choices are offered only under a condition, so their positions shift;
                      // the handler therefore goes by the text and not by the number.
                      const auto& text = choices[choice];
                      if (text.startsWith ("CREATE"))
                      {
                          for (int i = 0; i < m; ++i)
                              safe->services.processor().padEdits.addBank();
                          // Plans again from the start, now that the new banks offer free pads.
                          safe->buildPlan();
                      }
                      else if (text == "CHOOSE PADS")
                      {
                          const int k = (int)safe->plan.size();
                          safe->plan.clear();
                          safe->selectSlice (k, false);
                          safe->startClickPads();
                      }
                      else if (text == "ASSIGN WHAT FITS")
                          safe->showPlanPreview();
                      else
                          safe->cancelAssign();
                  });
}

// In mode 2 padBadge() shows the planned slice numbers and interceptPadPress() holds back pad
// presses, until confirmPlan() or cancelAssign() leaves the mode.
void SampleEditor::showPlanPreview()
{
    if (plan.empty())
        return;
    assignMode = 2;
    updateControls();
    setStatusText ("Preview: " + juce::String ((int)plan.size()) + " slices -> " + padCode (plan.front().pad) +
                   " ... " + padCode (plan.back().pad) + " (shown on the pads). CONFIRM assigns them.");
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void SampleEditor::confirmPlan()
{
    if (shownAsset == nullptr || plan.empty())
        return;
    const auto slices = currentSlices();
    // Stays true until a slice has really been put on a pad, so skipped entries cannot leave the
    // undo step unopened.
    bool first = true;
    for (const auto& entry : plan)
    {
        // The slice list may have become shorter since the plan was made.
        if (entry.slice >= (int)slices.size())
            continue;
        const auto [start, end] = slices[(size_t)entry.slice];
        putSliceOnPad (entry.pad, start, end, entry.slice, "Assign slices", first);
        first = false;
    }
    const int count = (int)plan.size();
    // Read before cancelAssign(), which empties the plan.
    const int firstPad = plan.front().pad, lastPad = plan.back().pad;
    cancelAssign();
    setStatusText (juce::String (count) + " slices assigned to " + padCode (firstPad) + " ... " +
                   padCode (lastPad) + " (Ctrl+Z to undo).");
}

// The common way out of every assignment mode. It also ends a running TAP CHOP, where false cuts
// the open piece at the play position instead of the end of the range; when none is running that
// call does nothing.
void SampleEditor::cancelAssign()
{
    stopTapChop (false);
    assignMode = 0;
    plan.clear();
    updateControls();
    if (auto* parent = getParentComponent())
        parent->repaint();
}

// Needs a shown sample, which callers check first. An end of 0 or one past the sample means the
// whole length: for 1000 frames, 0 and 1200 both give 1000, while 800 stays 800.
int SampleEditor::sliceSetEnd()
{
    const int length = shownAsset->length;
    const int end = sliceSet().end;
    return end > 0 && end <= length ? end : length;
}

void SampleEditor::rangeToPad()
{
    if (shownAsset == nullptr)
        return;
    const int pad = services.selectedPad();
    // The range is not a slice, so -1 is passed in place of an index. No question is asked here;
    // the assignment is an undo step of its own.
    services.processor().padEdits.setPadSample (pad, shownAsset, sliceSet().start, sliceSetEnd(), -1,
                                                "Range to pad", true);
    setStatusText ("Range assigned to " + padCode (pad) + ".");
}

void SampleEditor::dropSlice (int slice, int pad)
{
    handHold.move (shownTarget(), [this, slice, pad] { assignSlice (slice, pad); });
}

void SampleEditor::dragSlice (int slice, juce::Component& source)
{
    if (shownAsset == nullptr)
        return;
    applyProposal();
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&source);
    const auto slices = currentSlices();
    if (container == nullptr || slice < 0 || slice >= (int)slices.size())
        return;
    selectSlice (slice, false);

    const auto [start, end] = slices[(size_t)slice];
    const auto& screen = ThemePalette::screen();
    // Drawn at twice the size and handed over with a scale of 2, so the card appears 132 by 50 and
    // stays sharp on dense displays. The drawing code below works in those smaller coordinates.
    juce::Image image (juce::Image::ARGB, 264, 100, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        const juce::Rectangle<float> card (1.0f, 1.0f, 130.0f, 48.0f);
        g.setColour (screen[0].withAlpha (0.94f));
        g.fillRoundedRectangle (card, 1.6f);
        g.setColour (screen[8]);
        g.drawRoundedRectangle (card, 1.6f, 1.6f);
        drawMiniWave (g, *shownAsset, start, end, 9.0f, 23.0f, 114.0f, 20.0f, screen[6].withAlpha (0.85f));
        g.setColour (screen[3]);
        g.setFont (FontSet::font (2, 14.0f));
        g.drawText ("SLICE " + juce::String (slice + 1), juce::Rectangle<float> (9.0f, 4.0f, 114.0f, 17.0f),
                    juce::Justification::centredLeft, false);
        g.setColour (screen[4]);
        g.setFont (FontSet::font (3, 11.0f));
        const double rate = shownAsset->sampleRate > 0.0 ? shownAsset->sampleRate : 44100.0;
        g.drawText (formatSeconds ((end - start) / rate), juce::Rectangle<float> (9.0f, 4.0f, 114.0f, 17.0f),
                    juce::Justification::centredRight, false);
    }
    // The description carries the index counted from 0, while the card and the status text count
    // from 1: index 3 is shown as SLICE 4. The final false keeps the drag within the application's
    // windows.
    container->startDragging (juce::String (sliceDragPrefix) + juce::String (slice), &source,
                              juce::ScaledImage (image, 2.0), false);
    setStatusText ("Drop SLICE " + juce::String (slice + 1) + " on a pad. Hover a bank key to reach another bank.");
}

//==============================================================================
juce::String SampleEditor::padBadge (int pad) const
{
    if (mode != chop)
        return {};
    if (tapChopRunning)
    {
        // The open pad is tested first because it may also hold an earlier piece of the same run,
        // and the running one has to show.
        if (pad == tapChop.openPad)
            return "REC " + juce::String (tapChop.pieceCount);
        if (const auto piece = tapChop.piecesByPad.find (pad); piece != tapChop.piecesByPad.end())
            return "T" + juce::String (piece->second);
        return {};
    }
    if (assignMode == 1)
        return "PICK";
    if (assignMode == 2)
        for (const auto& entry : plan)
            if (entry.pad == pad)
                return "#" + juce::String (entry.slice + 1);
    return {};
}

// Returns true when the press has been used up here and should not count as an ordinary hit. TAP
// CHOP comes before the assignment modes.
bool SampleEditor::interceptPadPress (int pad)
{
    if (tapChopRunning)
    {
        // The engine answers with the audition's play position; the timer cuts the piece there.
        EngineCommand query;
        query.kind = EngineCommand::playheadQuery;
        query.pad = pad;
        query.velocity = 1.0f;
        services.processor().samplerEngine.pushCommand (query);
        return true;
    }
    if (assignMode == 1)
    {
        // On an empty pad this also selects the next slice, so repeated presses walk through the
        // list.
        assignSlice (selectedSlice, pad);
        return true;
    }
    // During a preview the press is taken but does nothing, so the plan stays as shown until it is
    // confirmed or cancelled.
    return assignMode == 2;
}

} // namespace tsr::ui
