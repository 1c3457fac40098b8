/*
 * Draws the edited effect chain as ten tiles and turns mouse gestures into changes of the pad
 * table. refresh() copies the row's order and on/off switches into order and lastMask; painting
 * and hit testing read these copies, so a change in the table shows after the next refresh. A left
 * press takes a hold on the row, a drag past 5 px tracks a gap between tiles, and the release
 * moves the module through that hold before letting it go. A position counts tiles from the left,
 * a module is a kind of effect, and order maps the first to the second.
 */
#include "FxChainStrip.h"

#include "processor/TSRProcessor.h"
#include "ui/look/FontSet.h"
#include "ui/look/Painters.h"
#include "ui/look/ThemePalette.h"

#include <cmath>

namespace tsr::ui
{
namespace
{
// Indexed by module kind, not by position on the strip.
constexpr std::array<const char*, 10> tileNames{"FILTER", "EQ",    "COMP",   "DRIVE", "COLOR",
                                                 "EXCITER", "LO-FI", "CHORUS", "DELAY", "REVERB"};
} // namespace

FxChainStrip::FxChainStrip (EditorServices& s) : services (s)
{
    setTooltip ("Signal flows left to right. Drag a tile to change the order (the blue line shows where it lands), "
                "click the LED to switch a module on / off, click a tile to edit it. Right-click: move menu.");
    // Registers a raw pointer, so the destructor has to take it back before the strip is gone.
    services.addRefreshable (this);
}

FxChainStrip::~FxChainStrip()
{
    services.removeRefreshable (this);
}

juce::String FxChainStrip::tileName (int module)
{
    return tileNames[(size_t)juce::jlimit (0, 9, module)];
}

int FxChainStrip::onOffParam (int module) noexcept
{
    // One past the last module: the end of the parameters, where the tenth module's range ends.
    return module >= 10 ? numPadParams : moduleOnParams[(size_t)std::max (0, module)];
}

// The gap follows the centre of the carried tile, not the pointer. On a strip 1000 px wide a tile
// is 86 px wide; grabbed 40 px in and held at 350, its centre is at 353, which rounds to gap 4. A
// strip without width gives gap 0 instead of a division by zero.
int FxChainStrip::dropGapFor (float x, float grab, float w) noexcept
{
    const float tileWidth = 0.1f * w - 14.0f;
    if (w <= 0.0f)
        return 0;
    return juce::jlimit (0, 10, (int)std::lround ((x - grab + tileWidth / 2.0f) * 10.0f / w));
}

std::optional<int> FxChainStrip::dropTarget (int from, int gap) noexcept
{
    // The gaps from and from + 1 are the two sides of the tile's own place, so dropping there
    // changes nothing. A value of -1 means no tile or no gap yet.
    if (from < 0 || gap < 0 || gap == from || gap == from + 1)
        return std::nullopt;
    // Taking the tile out closes its place, so positions to its right shift down by one: from 2
    // into gap 5 ends at position 4, from 5 into gap 2 at position 2.
    return gap > from ? gap - 1 : gap;
}

// A slot is a tenth of the width, and the tile in it leaves 14 px free before the next one for the
// arrow. At 1000 px, tile 3 spans 304 to 390 and tile 4 starts at 404.
juce::Rectangle<float> FxChainStrip::tileBounds (int i) const noexcept
{
    const float w = (float)getWidth();
    return {4.0f + (float)i * 0.1f * w, 4.0f, 0.1f * w - 14.0f, (float)getHeight() - 9.0f};
}

// Counts slots rather than tiles, so a press in the space after a tile still picks that tile: 395
// of 1000 px gives 3. The clamp covers a pointer outside the strip.
int FxChainStrip::positionAt (float x) const noexcept
{
    return getWidth() > 0 ? juce::jlimit (0, 9, (int)(10.0f * x / (float)getWidth())) : 0;
}

void FxChainStrip::refresh()
{
    auto& pads = services.processor().padTable;
    const int row = PadTable::clampRow (services.fxChain());
    const auto word = pads.chainOrder (row).pack();
    // Bit k stands for module kind k, wherever its tile sits, so moving a module changes the word
    // but not the mask.
    std::uint64_t mask = 0;
    for (int k = 0; k < 10; ++k)
        if (pads.param (row, onOffParam (k)) >= 0.5f)
            mask |= std::uint64_t{1} << k;
    // The row is compared too, so a switch to another chain repaints even when its order and
    // switches are the same.
    if (word == lastWord && mask == lastMask && row == lastRow)
        return;
    lastWord = word;
    lastMask = mask;
    lastRow = row;
    const auto unpacked = unpackChainOrder (word);
    for (int i = 0; i < 10; ++i)
        order[(size_t)i] = unpacked.slots[(size_t)i];
    repaint();
}

// The ids are the cases of handleMoveMenuResult, so both have to change together. Id 0 stays
// unused because JUCE returns it for a dismissed menu. Greying out the moves at either end keeps p
// - 1 and p + 1 within 0..9.
juce::PopupMenu FxChainStrip::buildMoveMenu (int p)
{
    juce::PopupMenu menu;
    menu.addItem (1, "Move first", p > 0);
    menu.addItem (2, "Move left", p > 0);
    menu.addItem (3, "Move right", p < 9);
    menu.addItem (4, "Move last", p < 9);
    menu.addSeparator();
    menu.addItem (5, "Reset order", true);
    return menu;
}

void FxChainStrip::handleMoveMenuResult (PadTable& pads, int result, int row, int p)
{
    switch (result)
    {
        case 1: pads.moveChainSlot (row, p, 0); break;
        case 2: pads.moveChainSlot (row, p, p - 1); break;
        case 3: pads.moveChainSlot (row, p, p + 1); break;
        case 4: pads.moveChainSlot (row, p, 9); break;
        case 5: pads.setChainOrder (row, ChainOrder{}); break;
        default: break;
    }
}

void FxChainStrip::mouseDown (const juce::MouseEvent& e)
{
    const int p = positionAt (e.position.x);
    const int module = order[(size_t)p];
    const int row = PadTable::clampRow (services.fxChain());
    const auto tile = tileBounds (p);
    dragging = false;
    dragFrom = p;
    dropGap = -1;
    grabOffset = e.position.x - tile.getX();
    dragX = e.position.x;

    if (e.mods.isPopupMenu())
    {
        // The popup branch takes no hold. With dragFrom at -1, the drag and release that follow
        // this press neither move a tile nor let go of a hold.
        dragFrom = -1;
        // The menu answers later, when the strip may be deleted or another chain edited; hence the
        // safe pointer and the row and position captured by value.
        juce::Component::SafePointer<FxChainStrip> self (this);
        buildMoveMenu (p).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                         [self, row, p] (int result)
                                         {
                                             if (self == nullptr || result == 0)
                                                 return;
                                             handleMoveMenuResult (self->services.processor().padTable, result, row, p);
                                             self->refresh();
                                         });
        return;
    }

    // The hand takes hold of the chain it pressed on: a drop moves nothing once another chain
    // is edited or its hold has ended.
    services.takeParamHold (row);
    // The LED is drawn 7 px wide, but the 22 px corner around its centre takes the click. The
    // press goes on to select the module as well, and it can still turn into a drag.
    if (e.position.x < tile.getX() + 22.0f && e.position.y < tile.getY() + 22.0f)
    {
        auto& pads = services.processor().padTable;
        const int onOff = onOffParam (module);
        pads.setParam (row, onOff, pads.param (row, onOff) >= 0.5f ? 0.0f : 1.0f);
        refresh();
    }
    // Set before the callback, so the strip marks the new module even when the panel puts off its
    // rebuild.
    selectedModule = module;
    if (onSelect != nullptr)
        onSelect (module);
    repaint();
}

void FxChainStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (dragFrom < 0 || e.mods.isRightButtonDown())
        return;
    if (!dragging)
    {
        // Up to 5 px the press stays a click. Once past that, dragging stays on even if the
        // pointer comes back.
        if (juce::roundToInt (e.getDistanceFromDragStart()) <= 5)
            return;
        dragging = true;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }
    dragX = e.position.x;
    dropGap = dropGapFor (dragX, grabOffset, (float)getWidth());
    repaint();
}

void FxChainStrip::mouseUp (const juce::MouseEvent&)
{
    if (dragging)
        if (const auto to = dropTarget (dragFrom, dropGap))
        {
            // Read again at the release, so it can differ from the row pressed on; going through
            // moveParamHold ties the drop to the hold.
            const int row = PadTable::clampRow (services.fxChain());
            services.moveParamHold (row, [this, row, from = dragFrom, to = *to]
                                    { services.processor().padTable.moveChainSlot (row, from, to); });
            refresh();
        }
    // Needs dragFrom as the press left it, so this comes before the reset below.
    if (dragFrom >= 0)
        services.letGoParamHold();
    dragging = false;
    dragFrom = dropGap = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

// The name, LED and colours follow module m; position supplies just the printed number, counted
// from 1.
void FxChainStrip::paintTile (juce::Graphics& g, int m, int position, juce::Rectangle<float> r, bool lifted) const
{
    const auto& palette = ThemePalette::get();
    const bool on = (lastMask >> m) & 1u;
    if (lifted)
        drawSoftShadow (g, r, 4.0f, 6.0f, 0.5f);
    else
    {
        drawKeyWell (g, r, 4.0f);
        drawSoftShadow (g, r, 4.0f, 2.4f, 0.32f);
    }
    const auto base = palette[35];
    g.setColour (juce::Colour::fromRGB ((juce::uint8)(base.getRed() * 5 / 6), (juce::uint8)(base.getGreen() * 5 / 6),
                                        (juce::uint8)(base.getBlue() * 5 / 6)));
    g.fillRoundedRectangle (r, 1.6f);
    const auto top = palette[34].interpolatedWith (juce::Colours::white, on ? 0.18f : 0.05f);
    g.setGradientFill (juce::ColourGradient (top, r.getX(), r.getY(), on ? palette[34] : palette[35], r.getX(),
                                             r.getBottom(), false));
    g.fillRoundedRectangle (r, 1.6f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8)46));
    g.fillRect (r.getX() + 4.0f, r.getY() + 0.8f, std::max (r.getWidth() - 8.0f, 0.0f), 0.9f);

    if (m == selectedModule)
    {
        g.setColour (palette[30]);
        g.drawRoundedRectangle (r.reduced (0.3f), 1.6f, 1.8f);
        g.setColour (palette[30].withAlpha ((juce::uint8)230));
        const float bar = std::min (3.0f, r.getHeight());
        g.fillRect (r.withTop (r.getBottom() - bar));
    }
    else
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8)128));
        g.drawRoundedRectangle (r.reduced (0.3f), 1.6f, 0.8f);
    }
    drawLed (g, juce::Rectangle<float> (7.0f, 7.0f).withCentre (r.getTopLeft() + juce::Point<float> (11.0f, 11.0f)),
             palette[38], on);

    g.setColour (juce::Colour (0xff9e9b93));
    g.setFont (FontSet::font (1, 10.5f));
    g.drawText (juce::String (position + 1), r.reduced (6.0f, 4.0f), juce::Justification::topRight,
                true);
    g.setColour (juce::Colour (on ? 0xfff4f1e8 : 0xffb3b0a7));
    g.setFont (FontSet::font (2, 13.0f));
    const auto nameArea = r.withTrimmedTop (r.getHeight() * 0.38f).reduced (6.0f, 3.0f);
    g.drawFittedText (tileName (m), nameArea.toNearestInt(), juce::Justification::centred, 1, 0.75f);
}

void FxChainStrip::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::get();
    const float w = (float)getWidth(), h = (float)getHeight();
    for (int i = 0; i < 10; ++i)
    {
        const auto r = tileBounds (i);
        if (i < 9)
            drawArrowGlyph (g, juce::Rectangle<float> (7.0f, 7.0f).withCentre ({r.getRight() + 7.0f, r.getCentreY()}), 1,
                            palette[5].withAlpha ((juce::uint8)166));
        // The lifted tile leaves an empty recess at its old place; the tile itself is painted
        // last, above its neighbours and the drop line.
        if (dragging && i == dragFrom)
        {
            const auto c = palette[1];
            drawInsetField (g, r, 4.0f,
                            juce::Colour::fromRGB ((juce::uint8)(c.getRed() * 25 / 28), (juce::uint8)(c.getGreen() * 25 / 28),
                                                   (juce::uint8)(c.getBlue() * 25 / 28)),
                            false);
        }
        else
            paintTile (g, order[(size_t)i], i, r, false);
    }
    if (dragging && dropTarget (dragFrom, dropGap))
    {
        const float x = (float)dropGap * 0.1f * w;
        // The space between tiles runs from 10 px before a slot's edge to 4 px after it, so its
        // middle is 3 px to the left. Gap 4 on 1000 px lies between 390 and 404 and gets its line
        // at 397. Gap 0 has no tile before it and uses 2.
        const float e = x >= 5.0f ? std::min (x - 3.0f, w - 2.0f) : 2.0f;
        const auto line = palette[39];
        g.setColour (line.withAlpha ((juce::uint8)76));
        g.fillRect (e - 4.0f, 0.0f, 8.0f, h);
        g.setColour (line);
        g.fillRect (e - 1.5f, 1.0f, 3.0f, h - 2.0f);
        juce::Path arrows;
        arrows.addTriangle (e - 5.0f, 0.0f, e + 5.0f, 0.0f, e, 6.0f);
        arrows.addTriangle (e - 5.0f, h, e + 5.0f, h, e, h - 6.0f);
        g.fillPath (arrows);
    }
    if (dragging && dragFrom >= 0)
    {
        auto r = tileBounds (dragFrom);
        r.setPosition (juce::jlimit (0.0f, std::max (w - r.getWidth(), 0.0f), dragX - grabOffset), 2.0f);
        juce::Graphics::ScopedSaveState save (g);
        // The layer fades the tile and its shadow as one picture, so overlapping shapes don't show
        // through each other.
        g.beginTransparencyLayer (0.92f);
        paintTile (g, order[(size_t)dragFrom], dragFrom, r, true);
        g.endTransparencyLayer();
    }
}

} // namespace tsr::ui
