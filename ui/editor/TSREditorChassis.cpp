// The chassis painter: everything on the face that is not a control. It keeps nothing between
// calls; what it shows is read from the layout, the controls' bounds, the processor and the
// engine on every repaint.

#include "TSREditor.h"

#include "ui/editor/ChassisText.h"
#include "ui/look/EditorEnvironment.h"
#include "ui/look/FontSet.h"
#include "ui/look/Painters.h"
#include "ui/look/ScreenFaces.h"
#include "ui/look/ThemePalette.h"
#include "ui/look/WearPainters.h"
#include "ui/look/Wordmark.h"

namespace tsr
{
namespace
{
using Rect = juce::Rectangle<float>;

// The least horizontal scale drawFittedText may use. At 0.8, a box 100 units wide holds text up to
// 125 units wide before the text is shortened.
constexpr float textSqueeze = 0.8f; // narrowest a line of the info block is squeezed before it is cut

const juce::Colour wordmarkShadow{0xff8f8c86};
const juce::Colour slotAmber{0xffb88e2e};
const juce::Colour bezelTitleInk{0xff8e8e8c};

// The colour is an index into the current theme's palette, looked up at the moment of drawing, so
// a legend takes on a new theme at its next repaint. The index is used as given, with no range
// check here.
void drawLegend (juce::Graphics& g, const juce::String& text, Rect box, juce::Justification justification,
                 float height, int paletteColour)
{
    ui::drawPrintedText (g, text, box, justification, height, ui::ThemePalette::get()[paletteColour]);
}

/** One line of plain text in a typeface of the set, squeezed a little before it is cut. */
void drawLine (juce::Graphics& g, const juce::String& text, Rect box, int typeface, float height,
               juce::Colour colour, juce::Justification justification = juce::Justification::centredLeft)
{
    g.setFont (ui::FontSet::font (typeface, height));
    g.setColour (colour);
    // The box is rounded outwards to whole units, so a fractional edge does not take room away
    // from the text. The 1 keeps it to a single line.
    g.drawFittedText (text, box.getSmallestIntegerContainer(), justification, 1, textSqueeze);
}

/** The first line of the info block: a big code, then a name beside it. */
void drawCodeAndName (juce::Graphics& g, Rect line, const juce::String& code, juce::Colour codeColour,
                      const juce::String& name)
{
    const auto& palette = ui::ThemePalette::get();
    drawLine (g, code, line.removeFromLeft (std::min (62.0f, line.getWidth())), 5, 24.0f, codeColour);
    drawLine (g, name, line, 1, 18.0f, palette[6]);
}

/** Draws the info block's lines. */
struct DrawingPen final : TSREditor::InfoPen
{
    // The pen keeps a reference to the graphics context, so it must not outlive the paint call
    // that made it.
    explicit DrawingPen (juce::Graphics& graphics) : g (graphics) {}
    void line (const juce::String& text, Rect box, int typeface, float height, juce::Colour colour,
               juce::Justification justification) override
    {
        drawLine (g, text, box, typeface, height, colour, justification);
    }
    void codeAndName (Rect box, const juce::String& code, juce::Colour codeColour, const juce::String& name) override
    {
        drawCodeAndName (g, box, code, codeColour, name);
    }
    juce::Graphics& g;
};

/** Mixes everything the info block's lines show into one key. */
struct KeyPen final : TSREditor::InfoPen
{
    void line (const juce::String& text, Rect box, int typeface, float height, juce::Colour colour,
               juce::Justification justification) override
    {
        // The text, colour, left edge, width, typeface and justification go in here and the height
        // just below; the box's top and its height are left out. Justification flags stay under
        // 1000, so typeface and flags share one number without clashing: typeface 0 with
        // centredLeft gives 33, typeface 1 with centredRight gives 1034.
        key = ui::layerKey (ui::layerKey (ui::layerKey (key, text), (std::uint64_t)colour.getARGB()),
                            ui::layerKey (ui::layerKey (ui::layerKey (0, box.getX()), box.getWidth()),
                                          (std::uint64_t) (typeface * 1000 + justification.getFlags())));
        key = ui::layerKey (key, height);
    }
    void codeAndName (Rect box, const juce::String& code, juce::Colour codeColour, const juce::String& name) override
    {
        // The negative typefaces mark the code and the name apart from the real typefaces the
        // block uses. Their text heights and the name's colour are chosen in drawCodeAndName, not
        // by the caller, so plain zeros and an empty colour stand in for them.
        line (code, box, -1, 0.0f, codeColour, juce::Justification::left);
        line (name, box, -2, 0.0f, {}, juce::Justification::left);
    }
    // The mix starts from zero in a new pen, so two keys compare only if each comes from a fresh
    // one, as in padInfoLook.
    std::uint64_t key = 0;
};

/** Takes a line of at most height units off the top of what is left. */
Rect takeLine (Rect& area, float height)
{
    // When the area runs short, the last line gets the remainder and later ones come out empty:
    // from 60 units, requests for 30, 22 and 20 yield 30, 22 and 8.
    return area.removeFromTop (std::min (height, area.getHeight()));
}
} // namespace

void TSREditor::paintChassis (juce::Graphics& g)
{
    const auto& palette = ui::ThemePalette::get();
    const auto& env = ui::EditorEnvironment::current();
    // The time is read once, so the resize test and the MIDI lamp below judge the same moment.
    const double now = env.highResolutionMillis();
    const auto area = [this] (ChassisArea a) { return layoutAreas[(size_t)a].toFloat(); };
    const auto left = juce::Justification::centredLeft;
    const auto centred = juce::Justification::centred;

    // A repaint of a small part (a meter, a key, the pads) draws only what lies in it.
    const auto reaches = [&g] (Rect box) { return g.clipRegionIntersects (box.getSmallestIntegerContainer()); };

    // Body relief, stretched from the last picture while the window is being resized.
    const bool resizing = now - lastResizeTime < liveResizeMs;
    // The relief is the ground for all that follows, so it must be drawn first. The bezel branch
    // below also asks this cache whether its picture is stale, which is meant to be asked after
    // this call.
    panelCache.draw (g, {0, 0, chassisWidth, chassisHeight}, mouldFeatures(), resizing);

    // Wordmark, subtitle and engine line.
    if (reaches ({0.0f, 0.0f, 700.0f, 56.0f}))
    {
        // The wordmark is drawn before the two lines beside it because their left edge is worked
        // out from what drawWordmark returns.
        const float wordmark = ui::drawWordmark (g, {28.0f, 41.0f}, 31.0f, palette[6], wordmarkShadow);
        const float x0 = ui::subtitleX (wordmark);
        drawLegend (g, "PAD SAMPLER  /  ANALOG SIGNAL PATH", {x0, 13.0f, 300.0f, 17.0f}, left, 13.0f, 7);
        drawLegend (g, ui::engineLine(), {x0, 32.0f, 300.0f, 15.0f}, left, 11.5f, 8);
    }

    // MIDI IN lamp and the MIDI LEARN reminder.
    if (reaches ({800.0f, 20.0f, 90.0f, 18.0f}))
    {
        // The lamp is lit while the last MIDI activity is younger than midiLampMs. It goes dark
        // only when something repaints this spot after that time has passed.
        ui::drawLed (g, Rect (8.0f, 8.0f).withCentre ({812.0f, 29.0f}), palette[38],
                     now - lastMidiActivityTime < midiLampMs);
        drawLegend (g, "MIDI IN", {823.0f, 21.0f, 60.0f, 16.0f}, left, 11.5f, 7);
    }

    const auto& mapping = tsrProcessor.midiMapping;
    // Three separate kinds of learning share one reminder: an armed binding, a single pad and a
    // bulk run. For the two pad values, zero or more means a pad is waiting.
    if ((mapping.bindingLearnArmed.load() || mapping.padLearnPad.load() >= 0 ||
         mapping.bulkLearnPad.load() >= 0) &&
        reaches ({680.0f, 20.0f, 116.0f, 18.0f}))
    {
        const auto blue = palette[39];
        // The blink follows the system clock in steps of 300 ms, not the moment learning began. At
        // 1000 ms the quotient is 3, which is odd, so the text is faint; at 1200 ms it is 4 and
        // the text shows in the dimmed blue.
        const bool oddPeriod = (env.systemMillis() / 300u) % 2u == 1u;
        const auto dimmed =
            juce::Colour::fromFloatRGBA (blue.getFloatRed() * 0.8333f, blue.getFloatGreen() * 0.8333f,
                                         blue.getFloatBlue() * 0.8333f, blue.getFloatAlpha());
        drawLine (g, "MIDI LEARN", {680.0f, 20.0f, 116.0f, 18.0f}, 2, 13.0f,
                  oddPeriod ? blue.withAlpha (0.35f) : dimmed, juce::Justification::centredRight);
    }

    // The display's bezel, or only a shadow under the layer that covers it.
    if (sampleEditor.isVisible())
        ui::drawSoftShadow (g, sampleEditor.getBounds().toFloat(), 3.0f, 7.0f, 0.62f);
    else if (seqLayer.isVisible())
        ui::drawSoftShadow (g, seqLayer.getBounds().toFloat(), 3.0f, 7.0f, 0.62f);
    else if (const auto bezel = bezelArea(); reaches (bezel))
    {
        // A stretched or stale relief is not worth keeping, so the bezel is painted straight over
        // it. Otherwise the kept picture is keyed by the address of the relief's pixels, so a
        // relief with new pixel storage gives a new key.
        if (resizing || panelCache.isStale())
            paintDisplayBezel (g);
        else
            // The bezel and the relief under it, kept as one picture for this relief.
            bezelPicture.draw (
                g, chassis, bezel, (std::uint64_t) (juce::pointer_sized_int)panelCache.image().getPixelData(),
                [&] (juce::Graphics& picture)
                {
                    // The bezel's soft shadow blends into the relief, so the relief has to be in
                    // the picture before the bezel is painted. It is drawn with the same bounds
                    // and features as on the face, and with no stretching.
                    panelCache.draw (picture, {0, 0, chassisWidth, chassisHeight}, mouldFeatures(), false);
                    paintDisplayBezel (picture);
                },
                true);
    }

    // Section legends.
    const auto pageKeys = area (pageKeyBlock);
    drawLegend (g, "MODE", pageKeys.withHeight (15.0f), centred, 12.0f, 6);
    const auto region = area (regionBlock);
    drawLegend (g, "QUICK EDIT  -  REGION", region.withHeight (15.0f), centred, 12.0f, 6);
    // The two rows share what is left after 18 units for the legend and its margins. A region 58
    // high gives rows of 20; starting 16 down, they end at 56 and leave 2 at the foot.
    const float rowHeight = (region.getHeight() - 18.0f) * 0.5f;
    const Rect startRow (region.getX() + 8.0f, region.getY() + 16.0f,
                         std::min (region.getWidth() - 16.0f, 52.0f), rowHeight);
    drawLegend (g, "START", startRow, left, 12.5f, 6);
    drawLegend (g, "END", startRow.translated (0.0f, rowHeight), left, 12.5f, 6);

    const float dataTop = area (dataBlock).getY();
    // The legends take their horizontal place from the controls and their top from the data block,
    // so they follow a control that moves sideways yet stay on one line.
    const auto wheel = dataWheel.getBounds().toFloat();
    const auto cursor = cursorPad.getBounds().toFloat();
    drawLegend (g, "DATA", {wheel.getX(), dataTop, wheel.getWidth(), 15.0f}, centred, 12.0f, 6);
    drawLegend (g, "CURSOR", {cursor.getX() - 10.0f, dataTop, cursor.getWidth() + 20.0f, 15.0f}, centred,
                12.0f, 6);

    // Page title, and on the PAD page the pad it edits.
    const auto page = area (pageBlock);
    const Rect titleBox (page.getX() + 14.0f, page.getY() + 2.0f, page.getWidth() - 42.0f,
                         std::min (22.0f, page.getHeight()));
    drawLegend (g, ui::pageTitle (currentPage), titleBox, left, 13.0f, 6);
    if (currentPage == 0)
        drawLegend (g, "PAD " + padCode (selectedPad()), titleBox, juce::Justification::centredRight, 13.0f,
                    7);
    // The key is stored only when the clip covered the whole title band. After a partial paint old
    // pixels may remain in the rest of it, so 0 is stored instead, the same rule as in
    // paintPadInfo.
    paintedPageTitle = g.getClipBounds().contains (pageTitleBand) ? pageTitleLook() : 0;

    const auto performance = area (performanceStrip);
    const auto tempo = tempoField.getBounds().toFloat();
    drawLegend (g, "NOTE VARIATION", performance.withSize (140.0f, 15.0f), centred, 11.5f, 6);
    drawLegend (g, "TEMPO", {tempo.getX(), performance.getY(), tempo.getWidth(), 15.0f}, centred, 11.5f, 6);

    ui::drawSectionTitle (g, area (repeatBlock), "PERFORMANCE");
    drawLegend (g, "LEVEL", {(float)meterLeft.getX() - 8.0f, area (volumeBlock).getY(), 38.0f, 15.0f},
                centred, 10.5f, 6);

    const auto banks = area (bankRow).withWidth (90.0f);
    if (bankView.sampleBankView)
        drawLegend (g, "SAMPLE BANK", banks, left, 11.5f, 6);
    else
        drawLegend (g, "PAD BANK", banks, left, 13.0f, 6);

    // When the clip misses the info block, paintPadInfo is not called and paintedPadInfo keeps its
    // value, which still describes the pixels that were left alone.
    if (reaches (instrumentRow.toFloat()))
        paintPadsTitle (g);
    if (reaches (area (padInfoBlock)))
        paintPadInfo (g);
}

// This rectangle serves both as the clip test and as the bounds of the kept bezel picture. A
// margin smaller than the shadow's reach would cut the shadow off at the picture's edge.
Rect TSREditor::bezelArea() const
{
    // The block and the soft shadow around it, which reaches 4.3 units out and 2.2 down.
    return layoutAreas[displayBlock].toFloat().expanded (8.0f);
}

void TSREditor::paintDisplayBezel (juce::Graphics& g)
{
    const auto block = layoutAreas[displayBlock].toFloat();

    // The parts are laid from the back to the front: shadow, face, recess, screws, screen frame,
    // title. Moving an earlier one down would paint over the later ones.
    ui::drawSoftShadowUnderFace (g, block, 2.0f, 4.0f, 0.55f, 12.0f);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff19191a), block.getY(),
                                                       juce::Colour (0xff0b0b0c), block.getBottom()));
    g.fillPath (ui::chamferedRectPath (block, 12.0f));

    // The sheen is inset by one unit, so a thin edge of the first gradient stays visible around
    // it. It runs from light at the top left to dark at the bottom right, which makes the plate
    // look raised.
    const auto inner = block.reduced (1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.13f), inner.getTopLeft(),
                                             juce::Colours::black.withAlpha (0.6f), inner.getBottomRight(),
                                             false));
    g.fillPath (ui::chamferedRectPath (inner, 11.5f));

    // The recess the soft keys sit in, with a faint lit lip at its foot.
    const auto recess = layoutAreas[softKeyColumn].toFloat().expanded (5.0f, 4.0f);
    g.setColour (juce::Colour (0xff050506));
    g.fillPath (ui::chamferedRectPath (recess, 4.0f));
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    // The lip stops 4 units short at either end because the recess has its corners cut by 4; a
    // full-width line would stick out past them.
    g.drawLine (recess.getX() + 4.0f, recess.getBottom(), recess.getRight() - 4.0f, recess.getBottom(), 0.8f);

    const auto screws = block.reduced (9.0f);
    ui::drawScrew (g, screws.getTopLeft(), 3.6f, 31);
    ui::drawScrew (g, screws.getTopRight(), 3.6f, 32);
    ui::drawScrew (g, screws.getBottomLeft(), 3.6f, 33);
    ui::drawScrew (g, screws.getBottomRight(), 3.6f, 34);

    // The frame the screen is set into, and its rim.
    const auto frame = display.getBounds().toFloat().expanded (3.0f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black, frame.getY(),
                                                       juce::Colour (0xff2c2e31), frame.getBottom()));
    g.fillRect (frame);
    // drawRect draws its thickness inwards, so growing the frame by the same 1.4 puts the rim just
    // around it. Its gradient runs from dark to light, the reverse of the plate's sheen, so the
    // screen looks sunk.
    const auto rim = frame.expanded (1.4f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), rim.getTopLeft(),
                                             juce::Colours::white.withAlpha (0.13f), rim.getBottomRight(),
                                             false));
    g.drawRect (rim, 1.4f);

    ui::drawPrintedText (g, "INTEGRATED SAMPLER  -  WAVEFORM DISPLAY",
                         {block.getX() + 22.0f, block.getY() + 0.5f, 360.0f, 13.0f},
                         juce::Justification::centredLeft, 10.0f, bezelTitleInk);
}

void TSREditor::paintPadsTitle (juce::Graphics& g)
{
    const auto& palette = ui::ThemePalette::get();
    const auto& engine = tsrProcessor.samplerEngine;
    // The title starts after the keep-length key when that is shown and after the instrument key
    // when it is not, so the band widens or narrows with that key's visibility.
    const auto& leftKey = keepLengthKey.isVisible() ? keepLengthKey : instrumentKey;
    const float from = (float)leftKey.getRight() + 12.0f;
    const float to = (float)octaveDownKey.getX() - 12.0f;
    const float centreY = (float)instrumentKey.getBounds().getCentreY();
    // If the keys leave no room between them the width is held at zero rather than going negative.
    const Rect band (from, centreY - 8.0f, std::max (0.0f, to - from), 16.0f);

    const auto title = ui::padsTitle (bankView.sampleBankView, tsrProcessor.sampleBanks.getCurrentBank(),
                                      engine.instrument.load(), engine.instrumentOct.load());
    drawLegend (g, title, band, juce::Justification::centred, 12.5f, 14);

    // Rules to either side of the title, stopping short of it.
    const float middle = 0.5f * (from + to);
    // The title is measured at 13.75, which is 1.1 times the height passed to the legend. For a
    // measured width of 200 the rules end 112 units from the middle: half the text and a gap of
    // 12.
    const float halfText = 0.5f * ui::FontSet::font (1, 13.75f).getStringWidthFloat (title);
    g.setColour (palette[14].withAlpha (0.35f));
    const auto rule = [&g, centreY] (float x1, float x2)
    {
        // A rule of 8 units or less is left out. In a band 300 wide, a title measuring 270 leaves
        // 150 - 135 - 12 = 3 units, so neither rule is drawn; a longer title gives a negative
        // length and the same result.
        if (x2 - x1 > 8.0f)
            g.fillRect (Rect (x1, centreY - 0.5f, x2 - x1, 1.0f));
    };
    rule (band.getX(), middle - halfText - 12.0f);
    rule (middle + halfText + 12.0f, band.getRight());
}

void TSREditor::paintPadInfo (juce::Graphics& g)
{
    DrawingPen pen (g);
    writePadInfo (pen);
    // A block painted only in part may still show old lines elsewhere: the next sweep paints it.
    paintedPadInfo = g.getClipBounds().contains (layoutAreas[padInfoBlock]) ? padInfoLook() : 0;
}

// Runs the same writePadInfo that paints the block, but with a pen that mixes instead of drawing.
// Sharing that one routine keeps the key in step with the picture, and comparing the result with
// paintedPadInfo shows whether the block needs painting.
std::uint64_t TSREditor::padInfoLook()
{
    KeyPen pen;
    writePadInfo (pen);
    return pen.key;
}

std::uint64_t TSREditor::pageTitleLook()
{
    // The pad counts only on page 0, the one page whose title names it. Elsewhere -1 goes in, so
    // selecting another pad does not change the key.
    return ui::layerKey (ui::layerKey (0, (std::uint64_t)currentPage),
                         (std::uint64_t) (currentPage == 0 ? selectedPad() : -1));
}

// Lays out the block for both painting and key making, so everything shown must go through the
// pen. Something drawn past it would be missing from the key, and a change in it would go
// unnoticed.
void TSREditor::writePadInfo (InfoPen& pen)
{
    const auto& palette = ui::ThemePalette::get();
    auto info = layoutAreas[padInfoBlock].toFloat();
    info = info.withTrimmedLeft (4.0f).withTrimmedRight (4.0f).withTrimmedTop (2.0f);
    // The three lines take 30, 22 and 20 units from the top in that order. With the 2 trimmed
    // above them, the block needs 74 units to show them in full.
    auto first = takeLine (info, 30.0f);
    const auto second = takeLine (info, 22.0f);
    const auto third = takeLine (info, 20.0f);

    if (bankView.sampleBankView)
    {
        auto& pool = tsrProcessor.sampleBanks;
        const int slot = pool.getCurrentSlot();
        SampleSlot current;
        int filled = 0;
        {
            // The table is locked just long enough to count the filled slots and copy the current
            // one; the texts are made from the copy after the lock is released. A negative slot
            // leaves the copy in its default state.
            const juce::ScopedLock locked (pool.getLock());
            for (int i = 0; i < SampleBankTable::numSlots; ++i)
                filled += pool.slot (i).filePath.isNotEmpty() ? 1 : 0;
            if (slot >= 0)
                current = pool.slot (slot);
        }
        std::optional<double> seconds;
        double bpm = 0.0;
        if (const auto* asset = current.asset.get())
        {
            // An asset with no usable rate shows as 0 seconds, while no asset at all leaves the
            // value empty, and the summary is handed that difference. At 44100 Hz, a length of
            // 88200 gives 2 seconds.
            seconds = asset->sampleRate > 0.0 ? asset->length / asset->sampleRate : 0.0;
            bpm = asset->bpm * asset->tempoFactor.load();
        }
        pen.codeAndName (first, ui::slotCodeText (slot), slotAmber, ui::slotNameText (slot, current.name));
        pen.line (ui::sampleBankSummary (filled, seconds, bpm), second, 0, 14.0f, palette[7]);
        pen.line (ui::sampleBankHint(), third, 0, 12.5f, palette[8]);
        return;
    }

    const auto& engine = tsrProcessor.samplerEngine;
    if (const int hitPad = engine.lastTriggerPad.load(); hitPad >= 0)
    {
        // The hit's strip is cut from the right of the first line, so the pad's code and name
        // below get only what remains. At its full 226 units it is split into 58 for the label, 50
        // for the source and 118 for the text between.
        auto hit = first.removeFromRight (std::min (226.0f, first.getWidth()));
        pen.line ("LAST HIT", hit.removeFromLeft (std::min (58.0f, hit.getWidth())), 1, 11.5f, palette[8]);
        const auto source = hit.removeFromRight (std::min (50.0f, hit.getWidth()));
        pen.line (ui::lastHitText (hitPad, engine.lastTriggerVelocity.load()), hit, 4, 13.5f, palette[6]);
        pen.line (ui::triggerSourceName (engine.lastTriggerSource.load()), source, 1, 11.5f, palette[7],
                  juce::Justification::centredRight);
    }

    const int pad = PadTable::clampPad (selectedPad());
    PadRecord record;
    {
        const juce::ScopedLock locked (tsrProcessor.padTable.getLock());
        // The record is copied under the lock, so the name, key and path shown below come from one
        // state of the pad.
        record = tsrProcessor.padTable.pad (pad);
    }
    pen.codeAndName (first, padCode (pad), palette[10], ui::padNameText (record.displayName()));

    ui::PadDetail detail;
    const auto& mapping = tsrProcessor.midiMapping;
    // When the MIDI channel selects the bank, the banks share one set of notes and the pad's place
    // in its bank picks the note. With 16 pads to a bank, pad 18 then uses entry 2; otherwise it
    // uses entry 18.
    detail.note =
        mapping.padNotes[(size_t)(mapping.channelSelectsBank.load() ? pad % PadTable::padsPerBank : pad)]
            .load();
    tsrProcessor.padTable.row (pad).copyValues (detail.values);
    // A negative tonic means no key is known, and the detail then keeps its default.
    if (record.asset != nullptr && record.asset->key.tonic >= 0)
        detail.key = record.asset->key;
    detail.bankTune = tsrProcessor.padTable.bankTune (pad / PadTable::padsPerBank);
    pen.line (ui::padDetailLine (detail), second, 0, 14.0f, palette[7]);
    pen.line (ui::padPathText (record.filePath), third, 0, 12.5f, palette[8]);
}

} // namespace tsr
