// The slice strip: a row of tiles, one per slice of the shown sample, each played by a click,
// dragged onto a pad or given a pad from its menu; a bar under the tiles scrolls the row when
// it is wider than the strip.
#include "SampleEditor.h"

#include "MiniWave.h"
#include "SampleTimeText.h"
#include "processor/TSRProcessor.h"
#include "ui/look/FontSet.h"
#include "ui/look/ThemePalette.h"

namespace tsr::ui
{
namespace
{
constexpr float tilesPerPixel = 0.009615385f; // one tile per 104 pixels
// A wheel delta of 0.25 scrolls the row by 40 pixels.
constexpr float wheelPixels = 160.0f;
// The pointer has to be more than this many pixels from the press, after rounding, so a slightly
// shaky click still counts as a click.
constexpr int dragStartDistance = 5;

// Ids start at 1 because JUCE reports 0 when a menu is dismissed. Pad entries use padIdBase plus
// the pad index, so pad 5 is 1005, and the fixed ids have to stay below padIdBase.
enum MenuId
{
    playId = 1,
    clickPadsId = 2,
    zoomId = 3,
    selectedPadId = 4,
    padIdBase = 1000
};
} // namespace

// Rounds to whole tiles and gives at least one, so tileWidth() never divides by zero. A width of
// 500 gives 4.81, which becomes 5 tiles.
int SampleEditor::SliceStrip::tilesFor (int width) noexcept
{
    return std::max (1, juce::roundToInt ((float)width * tilesPerPixel));
}

// Shares the width out among the whole tiles, so that no tile is cut at the right edge while the
// row is unscrolled. At 500 pixels the 5 tiles are 100 pixels each.
float SampleEditor::SliceStrip::tileWidth() const noexcept
{
    return (float)getWidth() / (float)tilesFor (getWidth());
}

int SampleEditor::SliceStrip::sliceCount() const
{
    return (int)editor.currentSlices().size();
}

// The part of the row that does not fit, in pixels. Eight slices of 100 pixels in a strip of 500
// give 300; a row that fits gives 0, which the other methods read as having no scroll bar.
float SampleEditor::SliceStrip::maxScroll() const
{
    return std::max (0.0f, (float)sliceCount() * tileWidth() - (float)getWidth());
}

juce::Rectangle<float> SampleEditor::SliceStrip::track() const noexcept
{
    return {2.0f, (float)getHeight() - 9.0f, (float)getWidth() - 4.0f, 7.0f};
}

// The thumb takes the share of the track that the strip shows of the row, but at least 24 pixels
// so it can still be grabbed. With a width of 500 and 8 slices the track is 496 wide and the thumb
// 500 * 496 / 800 = 310. At scroll 150 of 300 it has covered half of the remaining 186 pixels, so
// x is 2 + 93 = 95.
juce::Rectangle<float> SampleEditor::SliceStrip::thumb() const
{
    const auto t = track();
    const float w = (float)getWidth();
    // The lower limit of 1 keeps the division below valid when there are no slices.
    const float content = std::max (1.0f, (float)sliceCount() * tileWidth());
    const float width = std::max (24.0f, std::min (t.getWidth(), w * t.getWidth() / content));
    const float most = maxScroll();
    const float x = t.getX() + (most > 0.0f ? (t.getWidth() - width) * scroll / most : 0.0f);
    return {x, t.getY(), width, t.getHeight()};
}

// Turns a position in the strip into a slice index, or -1 beyond the last slice. With scroll 150
// and 100-pixel tiles, x = 120 gives 2.7 and so index 2. The narrow gaps between the drawn cards
// belong to the tiles as well.
int SampleEditor::SliceStrip::tileAt (float x) const
{
    const int index = (int)((scroll + x) * (float)tilesFor (getWidth()) / (float)std::max (1, getWidth()));
    return index >= 0 && index < sliceCount() ? index : -1;
}

void SampleEditor::SliceStrip::setScroll (float newScroll)
{
    scroll = juce::jlimit (0.0f, maxScroll(), newScroll);
    repaint();
}

// Scrolls only as far as needed: a tile cut on the left is aligned to the left edge, one cut on
// the right to the right edge, and a fully visible one leaves the row where it is. In a strip of
// 500 with 100-pixel tiles and scroll 0, index 6 gives 700 - 500 = 200.
void SampleEditor::SliceStrip::scrollToShow (int index)
{
    const float tw = tileWidth(), x = tw * (float)index - scroll;
    if (x < 0.0f)
        scroll = tw * (float)index;
    else if (x + tw > (float)getWidth())
        scroll = tw * (float)(index + 1) - (float)getWidth();
    repaint();
}

void SampleEditor::SliceStrip::paint (juce::Graphics& g)
{
    const auto& screen = ThemePalette::screen();
    const auto* asset = editor.shownAsset.get();
    if (asset == nullptr)
        return;
    const float w = (float)getWidth(), h = (float)getHeight();
    g.setColour (screen[1].withAlpha (0.45f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 1.6f);

    const auto slices = editor.currentSlices();
    const float most = maxScroll();
    // The slices or the width may have changed since scroll was set, so it is limited again before
    // the thumb and the tiles are placed from it.
    scroll = juce::jlimit (0.0f, most, scroll);
    if (most > 0.0f)
    {
        g.setColour (screen[2]);
        g.fillRoundedRectangle (track(), 1.6f);
        g.setColour (barGrabbed ? screen[5] : screen[4].withAlpha (0.9f));
        g.fillRoundedRectangle (thumb(), 1.6f);
    }

    const float tw = tileWidth();
    const bool proposal = editor.hasProposal();
    // A sample without a valid rate is timed as if at 44100, which keeps the length text below
    // from dividing by zero.
    const double rate = asset->sampleRate > 0.0 ? asset->sampleRate : 44100.0;
    for (int i = 0; i < (int)slices.size(); ++i)
    {
        const float x = tw * (float)i - scroll;
        // Tiles wholly outside the strip are skipped, which saves drawing their waveforms.
        if (x + tw <= 0.0f || x >= w)
            continue;
        const auto [start, end] = slices[(size_t)i];
        const bool selected = i == editor.selectedSlice;
        // The card ends 13 pixels above the bottom edge, which leaves room for the scroll track
        // that starts 9 pixels above it.
        const juce::Rectangle<float> card (x + 2.0f, 3.0f, tw - 4.0f, h - 16.0f);
        g.setColour (selected ? screen[8].withAlpha (0.22f) : screen[2]);
        g.fillRoundedRectangle (card, 1.6f);
        drawMiniWave (g, *asset, start, end, card.getX() + 16.0f, card.getY() + 18.0f, card.getWidth() - 32.0f,
                      card.getHeight() - 32.0f, screen[6].withAlpha (0.35f));
        if (selected)
            g.setColour (screen[8]);
        else
            g.setColour ((proposal ? screen[10] : screen[4]).withAlpha (0.6f));
        g.drawRoundedRectangle (card, 1.6f, selected ? 1.6f : 1.0f);

        g.setColour (screen[4].withAlpha (0.8f));
        for (const float dx : {6.0f, 10.0f})
            for (const float dy : {-5.0f, 0.0f, 5.0f})
                g.fillEllipse (card.getX() + dx - 1.2f, card.getCentreY() + dy - 1.2f, 2.4f, 2.4f);

        const juce::Rectangle<float> top (card.getX() + 14.0f, card.getY() + 3.0f, card.getWidth() - 20.0f, 17.0f);
        g.setColour (screen[3]);
        g.setFont (FontSet::font (1, 13.5f));
        g.drawText ("#" + juce::String (i + 1), top, juce::Justification::centredLeft, false);
        g.setColour (screen[4]);
        g.setFont (FontSet::font (3, 11.5f));
        g.drawText (formatSeconds ((end - start) / rate), top, juce::Justification::centredRight, false);

        const juce::Rectangle<float> bottom (card.getX() + 14.0f, card.getBottom() - 20.0f, card.getWidth() - 18.0f,
                                             17.0f);
        juce::String text = "DRAG TO PAD";
        juce::Colour colour = screen[4];
        // A planned pad takes precedence over the pad the slice is already on, so a preview shows
        // where the slice would go. The hint to drag appears only when neither exists.
        const auto planned = std::find_if (editor.plan.begin(), editor.plan.end(),
                                           [i] (const PlanEntry& entry) { return entry.slice == i; });
        if (planned != editor.plan.end())
        {
            text = "> " + padCode (planned->pad);
            colour = screen[10];
        }
        else if (const auto label = editor.slicePadLabels.find (i); label != editor.slicePadLabels.end())
        {
            text = "ON " + label->second;
            colour = screen[5].withAlpha (0.9f);
        }
        g.setColour (colour);
        g.setFont (FontSet::font (1, 12.5f));
        g.drawFittedText (text, bottom.toNearestInt(), juce::Justification::centredLeft, 1, 0.8f);
    }
}

//==============================================================================
void SampleEditor::SliceStrip::jumpScroll (float x)
{
    // The reverse of thumb(): x is the wanted left edge of the thumb, not the pointer. With the
    // thumb 310 wide in a track of 496, x = 95 gives 93 / 186 * 300 = 150. The divisor is kept at
    // 1 or more for a thumb that fills the track.
    const auto t = track(), th = thumb();
    scroll = juce::jlimit (0.0f, maxScroll(),
                           (x - t.getX()) / std::max (1.0f, t.getWidth() - th.getWidth()) * maxScroll());
}

// The bar zone at the bottom is tested first and returns early, so a press there does not select
// or drag a slice.
void SampleEditor::SliceStrip::mouseDown (const juce::MouseEvent& e)
{
    barGrabbed = false;
    const float x = e.position.x;
    if (e.position.y >= (float)(getHeight() - barHeight))
    {
        if (maxScroll() <= 0.0f)
            return;
        // A press beside the thumb centres the thumb on the pointer, as far as the ends of the
        // track allow.
        if (const auto th = thumb(); x < th.getX() || x > th.getRight())
            jumpScroll (x - th.getWidth() / 2.0f);
        barGrabbed = true;
        // Measured from the thumb's place after the jump; the earlier place would make the thumb
        // leap on the first drag.
        grabOffset = x - thumb().getX();
        repaint();
        return;
    }

    pressed = tileAt (x);
    dragStarted = false;
    pressAt = e.position;
    if (pressed < 0)
        return;
    const int slice = pressed;
    if (e.mods.isPopupMenu())
    {
        // Forgetting the press keeps a movement after the right click from starting a drag. The
        // menu answers later, when the editor may be gone, hence the safe pointer.
        pressed = -1;
        juce::Component::SafePointer<SampleEditor> safe (&editor);
        buildMenu (slice).showMenuAsync ({},
                                         [safe, slice] (int id)
                                         {
                                             if (safe != nullptr)
                                                 safe->sliceStrip.handleMenu (slice, id);
                                         });
        return;
    }
    editor.selectSlice (slice, true);
    if (editor.assignMode == 1)
        editor.setStatusText ("Click a pad for slice #" + juce::String (slice + 1) + ".");
}

void SampleEditor::SliceStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (barGrabbed)
    {
        // Taking off the grab offset turns the pointer position into the left edge jumpScroll()
        // expects.
        jumpScroll (e.position.x - grabOffset);
        repaint();
        return;
    }
    if (pressed >= 0 && !dragStarted && juce::roundToInt (e.position.getDistanceFrom (pressAt)) > dragStartDistance)
    {
        // Set before the call, so that one press hands its slice to dragSlice() just once however
        // far the pointer moves.
        dragStarted = true;
        editor.dragSlice (pressed, *this);
    }
}

void SampleEditor::SliceStrip::mouseUp (const juce::MouseEvent&)
{
    pressed = -1;
    dragStarted = false;
    if (barGrabbed)
    {
        barGrabbed = false;
        repaint();
    }
}

void SampleEditor::SliceStrip::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Vertical movement wins; the horizontal value counts only when there is none, so a sideways
    // gesture scrolls the row too.
    const float delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    setScroll (scroll - delta * wheelPixels);
}

juce::PopupMenu SampleEditor::SliceStrip::buildMenu (int) const
{
    juce::PopupMenu menu;
    menu.addItem (playId, "Play");
    menu.addItem (selectedPadId, "Put on the selected pad (" + padCode (editor.services.selectedPad()) + ")");
    juce::PopupMenu pads;
    auto& table = editor.services.processor().padTable;
    {
        // The lock covers only the reading of the pad names and is released before the menu is
        // returned and shown.
        const juce::ScopedLock sl (table.getLock());
        for (int bank = 0; bank < table.getNumBanks(); ++bank)
        {
            juce::PopupMenu sub;
            for (int k = 0; k < PadTable::padsPerBank; ++k)
            {
                const int pad = bank * PadTable::padsPerBank + k;
                const auto name = table.pad (pad).displayName();
                sub.addItem (padIdBase + pad, padCode (pad) + (name.isEmpty() ? "   - free" : "   (" + name + ")"));
            }
            pads.addSubMenu ("Bank " + juce::String::charToString ((juce::juce_wchar)('A' + bank)), sub);
        }
    }
    menu.addSubMenu ("Put on pad", pads);
    menu.addItem (clickPadsId, "Click pads to assign from this slice...");
    menu.addItem (zoomId, "Zoom to slice");
    return menu;
}

// The slices are fetched and the index checked again because the menu answers later, when the list
// may have become shorter. A dismissed menu arrives as 0 and falls through to the default case,
// where nothing happens.
void SampleEditor::SliceStrip::handleMenu (int slice, int id)
{
    const auto slices = editor.currentSlices();
    if (slice < 0 || slice >= (int)slices.size())
        return;
    switch (id)
    {
        case playId:
            editor.selectSlice (slice, true);
            break;
        case selectedPadId:
            // The selection comes before the assignment: while pads are being clicked,
            // assignSlice() moves the selection on to the next slice, and selecting afterwards
            // would move it back.
            editor.selectSlice (slice, false);
            editor.assignSlice (slice, editor.services.selectedPad());
            break;
        case clickPadsId:
            // startClickPads() keeps an existing selection, so selecting first makes the run begin
            // at this slice.
            editor.selectSlice (slice, false);
            editor.startClickPads();
            break;
        case zoomId:
            // Leaves 64 frames of surroundings on either side, so both cuts can be seen inside the
            // view.
            editor.waveform.setVisibleRange (slices[(size_t)slice].first - 64.0, slices[(size_t)slice].second + 64.0);
            editor.selectSlice (slice, false);
            break;
        default:
            if (id >= padIdBase && id < padIdBase + PadTable::numPads)
            {
                editor.selectSlice (slice, false);
                editor.assignSlice (slice, id - padIdBase);
            }
            break;
    }
}

} // namespace tsr::ui
