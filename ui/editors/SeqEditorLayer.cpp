/*
 * Shows a sequencer panel large under a header of keys, without owning it: setHostedPanel hands
 * over a pointer, and the zoom keys, the layout and handleKey go through it when it is not null.
 * Undo and redo go to the processor's undo manager instead, so they need no panel. Whether those
 * two keys are enabled is asked from refresh, and also after a click and when the layer's
 * visibility changes to shown.
 */
#include "SeqEditorLayer.h"

#include "processor/TSRProcessor.h"
#include "ui/look/Painters.h"
#include "ui/look/ThemePalette.h"

namespace tsr::ui
{

SeqEditorLayer::SeqEditorLayer (EditorServices& s) : services (s)
{
    setOpaque (true);
    for (auto* key : {&mainScreenKey, &undoKey, &redoKey, &zoomOutKey, &zoomInKey, &fitKey})
        addAndMakeVisible (key);
    mainScreenKey.setTooltip ("Back to the main screen (Esc): the sequencer goes back into SEQ (mode 3).");
    undoKey.setTooltip ("Undo (Ctrl+Z).");
    redoKey.setTooltip ("Redo (Ctrl+Shift+Z).");
    zoomOutKey.setTooltip ("Show more bars (Ctrl+wheel on the grid).");
    zoomInKey.setTooltip ("Show fewer bars, larger (Ctrl+wheel on the grid).");
    fitKey.setTooltip ("Show the whole pattern (or double-click the bar ruler).");
    mainScreenKey.onClick = [this]
    {
        if (onClose != nullptr)
            onClose();
    };
    undoKey.onClick = [this]
    {
        EditHistory::undo (services.processor().getUndoManager());
        updateUndoKeys();
    };
    redoKey.onClick = [this]
    {
        EditHistory::redo (services.processor().getUndoManager());
        updateUndoKeys();
    };
    zoomOutKey.onClick = [this]
    {
        // The factors 1.5 and 2/3 are reciprocals, so one ZOOM + takes back one ZOOM - (8 bars, 12
        // bars, 8 bars), unless the grid limits a step.
        if (hosted != nullptr)
            hosted->getGrid().zoom (1.5);
    };
    zoomInKey.onClick = [this]
    {
        if (hosted != nullptr)
            hosted->getGrid().zoom (2.0 / 3.0);
    };
    fitKey.onClick = [this]
    {
        if (hosted != nullptr)
            hosted->getGrid().fitPattern();
    };
    updateUndoKeys();
    // Registered last, when the keys are wired up; the destructor has to take the registration
    // back.
    services.addRefreshable (this);
}

SeqEditorLayer::~SeqEditorLayer()
{
    services.removeRefreshable (this);
}

void SeqEditorLayer::updateUndoKeys()
{
    const auto offer = EditHistory::offer (services.processor().getUndoManager());
    undoKey.setEnabled (offer.canUndo);
    redoKey.setEnabled (offer.canRedo);
}

void SeqEditorLayer::refresh()
{
    // The sample editor's pace: what an open edit would record is worth asking only now and
    // then.
    constexpr int slowRefreshEvery = 10;
    if (++refreshes % slowRefreshEvery == 0)
        updateUndoKeys();
}

void SeqEditorLayer::visibilityChanged()
{
    if (isVisible())
        updateUndoKeys();
}

void SeqEditorLayer::setHostedPanel (SeqPanel* panel)
{
    // Only the pointer is kept, so null has to be passed in before the panel goes away.
    hosted = panel;
    resized();
}

bool SeqEditorLayer::handleKey (const juce::KeyPress& key)
{
    return hosted != nullptr && hosted->getGrid().keyPressed (key);
}

void SeqEditorLayer::resized()
{
    const int w = getWidth(), h = getHeight();
    header = {12, 0, std::max (0, w - 24), std::min (46, std::max (0, h))};
    const int keyY = 6, keyHeight = std::max (0, header.getHeight() - 12);
    mainScreenKey.setBounds (12, keyY, std::min (136, std::max (0, w - 12)), keyHeight);

    // The right-hand group from the right: what is left runs out at UNDO first.
    int right = header.getRight();
    // With the layer 500 wide, the right edge is 488, MAIN SCREEN ends at 148 and 340 are left:
    // FIT, both zooms and REDO with their gaps take 314, so UNDO gets 26 instead of 70.
    int room = std::max (0, right - mainScreenKey.getRight());
    const auto place = [&] (juce::Component* key, int width)
    {
        const int used = std::min (width, room);
        room -= used;
        right -= used;
        if (key != nullptr)
            key->setBounds (right, keyY, used, keyHeight);
    };
    place (&fitKey, 60);
    // A null key only uses up space, which makes a gap.
    place (nullptr, 4);
    place (&zoomInKey, 78);
    place (nullptr, 4);
    place (&zoomOutKey, 78);
    place (nullptr, 16);
    place (&redoKey, 70);
    place (nullptr, 4);
    place (&undoKey, 70);

    // At a height of 600 the content starts at 56 and is 534 high, which leaves 10 free below.
    const int gap = std::min (10, h - header.getHeight());
    content = {12, header.getHeight() + gap, std::max (0, w - 24),
               std::max (0, h - header.getHeight() - gap - 10)};
    if (hosted != nullptr)
        hosted->setBounds (content);
}

void SeqEditorLayer::paint (juce::Graphics& g)
{
    const std::vector<MouldFeature> features{
        {juce::Rectangle<float> (0.0f, (float)header.getBottom() - 1.0f, (float)getWidth(), 1.0f),
         MouldFeature::engravedGroove, 0.0f}};
    background.draw (g, getLocalBounds(), features, false);
    // The title starts 22 after MAIN SCREEN; taking 34 from the space between the keys ends it 12
    // before UNDO.
    const int left = mainScreenKey.getRight() + 22;
    drawPrintedText (
        g, "SEQUENCER",
        juce::Rectangle<float> ((float)left, (float)header.getY(),
                                (float)std::max (0, undoKey.getX() - mainScreenKey.getRight() - 34),
                                (float)header.getHeight()),
        juce::Justification::centredLeft, 15.0f, ThemePalette::get()[6]);
}

} // namespace tsr::ui
