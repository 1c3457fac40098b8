// What the soft keys, the page keys, the sequencer layer, INSTRUMENT mode and PLAY WITH FX do,
// the global pad light and the bank-tune focus. The FX page's own keys follow the page here too.
#include "TSREditor.h"

#include "ui/editor/ParamMenus.h"
#include "ui/look/ColourPicker.h"
#include "ui/look/LookSettings.h"

#include <algorithm>
#include <array>

namespace tsr
{
namespace
{
// Carries out what the soft keys and page keys ask for and moves the sequencer panel between its
// page and its enlarged layer. currentPage ties these together: showPage sets and stores it,
// showSeqEditor uses it to bring back the right page, and followFxKeys uses it to show or hide the
// FX keys. The sequencer layer and the sample editor share the same area, so opening the layer
// closes the sample editor.
constexpr float softPlayVelocity = 0.85f;
} // namespace

void TSREditor::pushEngineCommand (int kind, int pad, float velocity)
{
    EngineCommand command;
    // The kind is narrowed to eight bits, so only values from 0 to 255 arrive unchanged.
    command.kind = (std::uint8_t)kind;
    command.pad = pad;
    command.velocity = velocity;
    tsrProcessor.samplerEngine.pushCommand (command); // a full queue drops it, as the engine says
}

//==============================================================================
void TSREditor::softKey (int key)
{
    // Read once, so a question answered later still concerns the pad that was selected when the
    // key was pressed.
    const int pad = selectedPad();
    switch (key)
    {
        case 0:
            sampleEditor.openPad (pad, ui::SampleEditor::trim);
            showSampleEditor();
            break;
        case 1:
            // Struck once: a pad in GATE mode sounds only for an instant.
            tsrProcessor.padEdits.padNoteOn (pad, softPlayVelocity, 0);
            tsrProcessor.padEdits.padNoteOff (pad, 0);
            break;
        case 2:
            openSampleEditor (ui::SampleEditor::chop);
            break;
        case 3:
            chooseFilesToLoad (pad);
            break;
        case 4:
        {
            // The search starts after the pad itself, so the source is not its own target. A
            // negative result means no pad is free there.
            const int target = tsrProcessor.padTable.nextFreePad (pad + 1);
            if (target >= 0)
            {
                tsrProcessor.resamplePad (pad, target);
                break;
            }
            juce::Component::SafePointer<TSREditor> self (this);
            ask ("NO FREE PAD",
                 "There is no free pad after " + padCode (pad) +
                     ". Create a new bank for the resampled sound?",
                 {"CREATE BANK", "CANCEL"},
                 [self, pad] (int choice)
                 {
                     if (self == nullptr || choice != 0 || !self->tsrProcessor.padEdits.addBank())
                         return;
                     // The first search found nothing, so the free pad has to be looked up again
                     // now that a bank has been added. If there still is none, nothing is
                     // resampled.
                     if (const int t = self->tsrProcessor.padTable.nextFreePad (pad + 1); t >= 0)
                         self->tsrProcessor.resamplePad (pad, t);
                 });
            break;
        }
        case 5:
            showPage (4);
            break;
        default:
            break;
    }
}

// The page area without its frame: 6 pixels at the left, right and bottom, and 24 at the top. An
// area of 400 by 300 leaves 388 by 270. showSeqEditor uses the same bounds when it returns the
// panel.
juce::Rectangle<int> TSREditor::pagePanelBounds() const
{
    return layoutAreas[pageBlock]
        .withTrimmedLeft (6)
        .withTrimmedRight (6)
        .withTrimmedTop (24)
        .withTrimmedBottom (6);
}

void TSREditor::showPage (int page)
{
    // The sequencer layer is closed first so that its panel is back among the pages before their
    // visibility is set below. Closing it shows the old page for a moment, as currentPage has not
    // changed yet.
    if (seqLayer.isVisible())
        showSeqEditor (false);
    currentPage = juce::jlimit (0, 5, page);
    auto& settings = tsrProcessor.getUiState();
    // A missing property reads as 0, so without the hasProperty test page 0 would never be stored
    // the first time.
    if (!settings.hasProperty ("panel") || (int)settings["panel"] != currentPage)
        settings.setProperty ("panel", currentPage, nullptr);
    for (int i = 0; i < 6; ++i)
        if (auto* p = getPage (i))
            p->setVisible (i == currentPage);
    chassis.repaint (layoutAreas[pageBlock]);
    for (auto* key : pageKeys)
        key->repaint();
}

void TSREditor::showSeqEditor (bool show)
{
    // Asking for the state already in force does nothing. Without this, a second opening would
    // record the layer itself as the panel's home, and the way back would be lost.
    if (seqLayer.isVisible() == show)
        return;
    auto* panel = seqPanel.get();
    if (show)
    {
        if (sampleEditor.isVisible())
            closeSampleEditor();
        // The panel goes back to this parent at this index, so it keeps the chassis' scaling and
        // its place below the overlays.
        seqHomeParent = panel->getParentComponent();
        // The parent and index must be noted before addAndMakeVisible below, which takes the panel
        // out of its old parent.
        seqHomeIndex = seqHomeParent != nullptr ? seqHomeParent->getIndexOfChildComponent (panel) : -1;
        seqLayer.setBounds (sampleEditor.getBounds());
        panel->setVisible (true);
        seqLayer.addAndMakeVisible (panel);
        // The layer places the panel under its header: its keys and title stay uncovered.
        seqLayer.setHostedPanel (panel);
        panel->setExpanded (true);
        seqLayer.setVisible (true);
        seqLayer.toBehind (&logoHotspot);
        tsrProcessor.setStatus (
            "SEQUENCER: click to add a note, drag it in time or onto another pad, its right "
            "edge sets the length. MAIN SCREEN or Esc goes back.",
            0);
    }
    else
    {
        // The panel is taken back only if the layer really holds it, so one that sits elsewhere is
        // not disturbed.
        if (panel->getParentComponent() == &seqLayer)
        {
            seqLayer.removeChildComponent (panel);
            seqLayer.setHostedPanel (nullptr);
            panel->setExpanded (false);
            // If the old parent has been deleted meanwhile, the chassis takes the panel.
            auto* home = seqHomeParent != nullptr ? seqHomeParent.getComponent() : &chassis;
            // addChildComponent does not make the panel visible. The loop below decides that from
            // currentPage, so the panel stays hidden when another page is current.
            home->addChildComponent (panel, seqHomeIndex);
            panel->setBounds (pagePanelBounds());
        }
        seqLayer.setVisible (false);
        for (int i = 0; i < 6; ++i)
            if (auto* p = getPage (i))
                p->setVisible (i == currentPage);
        // JUCE expects a component to be on screen when it asks for the keyboard focus, hence the
        // test.
        if (isShowing())
            grabKeyboardFocus();
    }
    repaint();
    padGrid.repaint();
}

//==============================================================================
void TSREditor::shiftInstrumentOctave (int delta)
{
    auto& engine = tsrProcessor.samplerEngine;
    const int row = PadTable::clampRow (engine.instrumentPad.load());
    // The allowed octaves depend on the instrument pad's root note. A step past either end stays
    // at the end: at a lowest octave of -2, a delta of -1 leaves -2.
    const auto [lowest, highest] =
        ui::instrumentOctaveRange (juce::roundToInt (tsrProcessor.padTable.param (row, 27)));
    const int octave = juce::jlimit (lowest, highest, engine.instrumentOct.load() + delta);
    // The new octave must be stored before the status text is built, because instrumentKeyLabel
    // reads it from the engine.
    engine.instrumentOct.exchange (octave);

    const auto noteName = [this] (int key)
    { return instrumentKeyLabel (key).upToFirstOccurrenceOf (" ", false, false); };
    tsrProcessor.setStatus ("INSTRUMENT octave " + juce::String (octave > 0 ? "+" : "") +
                                juce::String (octave) + "  (" + noteName (0) + " - " + noteName (15) + ")",
                            0);
    padGrid.repaint();
    chassis.repaint (instrumentRow);
}

//==============================================================================
ui::FocusTarget TSREditor::bankTuneFocus (int bank, bool semitones)
{
    // The helper's flag has the opposite sense to the one taken here, so it is inverted on the
    // way.
    return ui::bankTuneFocus (tsrProcessor, bank, !semitones);
}

//==============================================================================
void TSREditor::followFxKeys()
{
    // The three keys belong to page 1 and give way to the sample editor. Their visibility is
    // settled before the early return, so they are also hidden when the page is left.
    const bool wanted = currentPage == 1 && !sampleEditor.isVisible();
    for (auto* key : {&padChainKey, &playWithFxKey, &fxStopKey})
        if (key->isVisible() != wanted)
            key->setVisible (wanted);
    if (!wanted)
        return;

    // A pad whose sample has a chain of its own that does something says so.
    const int chain = fxChain();
    auto text = fxChainName() + " CHAIN";
    // Only a pad's chain can have a sample's chain beside it. When the chain being edited is
    // itself a sample's, this stays null and the addition to the caption is skipped.
    const auto* sample =
        chain < PadTable::firstSlotRow ? tsrProcessor.padTable.row (chain).sample.load() : nullptr;
    if (const int slot = sample != nullptr ? sample->bankSlot.load() : -1;
        slot >= 0 && slot < SampleBankTable::numSlots)
    {
        const int slotRow = PadTable::firstSlotRow + slot;
        // A switch parameter counts as on from 0.5 up, and one active module in the sample's chain
        // is enough for the note.
        if (std::any_of (moduleOnParams.begin(), moduleOnParams.end(),
                         [this, slotRow] (int p)
                         { return tsrProcessor.padTable.param (slotRow, p) >= 0.5f; }))
            text << "  + SAMPLE FX";
    }
    padChainKey.setCapText (text); // repaints only when the text changed
}

} // namespace tsr
