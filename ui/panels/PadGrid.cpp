/*
 * Shows the sixteen pads of the active bank as a 4 by 4 grid, plays them from the mouse, and in
 * sample view lets the same sixteen cells stand for the slots of the current sample bank. A
 * timer-style refresh compares the engine's counters and levels with the values seen last and
 * marks only the cells whose look moved. Painting then gathers a cell's state under the table's
 * lock and draws it through cached pictures, with the changing light laid between them. The mouse
 * handlers share one press state: pressedCell is set for either kind of press, pressedPad only
 * while a pad's note was started here, and mouseUp clears both. Cell numbers run 0 to 15, while
 * pad numbers also count the banks before them.
 */
#include "PadGrid.h"

#include "processor/TSRProcessor.h"
#include "ui/look/DirectPixels.h"
#include "ui/look/DragDescriptions.h"
#include "ui/look/EditorEnvironment.h"
#include "ui/look/FontSet.h"
#include "ui/look/LookSettings.h"
#include "ui/look/MouldTextures.h"
#include "ui/look/Painters.h"
#include "ui/look/ThemePalette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tsr::ui
{
namespace
{
constexpr int gap = 14;
// The hold bar in paintPad has its own constants that reach full length at this same time, so the
// two change together.
constexpr double longPressMs = 600.0;
// How long refresh keeps repainting after a hit. The flash in ownLevel decays with a time constant
// of 120 ms, so at 450 ms about exp(-3.75), or 0.023, of it is left, close to the 0.02 below which
// a pad is drawn dark.
constexpr double flashWindowMs = 450.0;
constexpr int semiBold = 1;
constexpr int bold = 2;
const juce::Colour cream{0xffefebe2};
const juce::Colour gold{0xffe0b04c};

// Every grid counts the same ticks, so the full sweeps of two open editors fall together.
int sharedTickCounter = 0;

// Uses floor rather than a cast, so the result also lies between 0 and 1 for a negative input:
// -0.25 gives 0.75.
float frac (double x)
{
    return (float)(x - std::floor (x));
}

// Scrambles the bits so that neighbouring inputs give unrelated outputs. It relies on unsigned
// arithmetic wrapping, and it has no state: the same input gives the same number on every frame,
// which keeps a pattern from flickering.
juce::uint32 mix (juce::uint32 v)
{
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    v ^= v >> 12;
    return v;
}

// Takes the low 24 bits, which a float holds exactly, and divides by 2 to the 24th, so the result
// is at least 0 and stays below 1.
float unit (juce::uint32 v)
{
    return (float)(mix (v) & 0xFFFFFFu) / 16777216.0f;
}

// Gives the hue and the brightness, both in 0 to 1, of cell p at t seconds in pattern k. It is a
// pure function of its arguments, so refresh and paint can each ask for it without sharing any
// animation state. Row 0 is the bottom row, as in cell().
std::pair<float, float> idlePattern (int k, int p, double t)
{
    const int c = p % 4, r = p / 4;
    switch (k)
    {
        // A sine wave along the diagonals. One cycle lasts about 2.2 s, and each diagonal, d from
        // 0 to 6, follows the one before it by about 0.29 s, so the light climbs from the bottom
        // left to the top right.
        case 0:
        {
            const double d = c + r;
            return {frac (0.07 * d + 0.09 * t),
                    (float)(0.5 + 0.5 * std::sin (2.827433388230814 * t - 0.8168140899333463 * d))};
        }
        // A head with a fading tail runs along a spiral, from the bottom left round the edge and
        // into the middle.
        case 1:
        {
            static constexpr int spiral[] = {0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4, 5, 6, 10, 9};
            // Turns the cell into its place on the spiral; cell 7, for instance, is place 4.
            int q = 0;
            for (int i = 0; i < 16; ++i)
                if (spiral[i] == p)
                    q = i;
            // The head passes seven places a second, and e is how many places it is ahead of this
            // cell. Adding 16 before the remainder keeps e from going negative: head 1 and place 4
            // give 13, not -3. With head 6 and place 4, e is 2 and the level is (2/3) to the power
            // 1.6, about 0.52; from 6 places on the cell is dark.
            const double head = std::fmod (7.0 * t, 16.0);
            const double e = std::fmod (head - q + 16.0, 16.0);
            return {frac (0.58 + 0.04 * t + 0.015 * e),
                    e < 6.0 ? (float)std::pow (1.0 - e / 6.0, 1.6) : 0.0f};
        }
        // Cells sparkle on their own. Each has a cycle of 1.9 s that starts at an offset hashed
        // from its number, so they do not flash together.
        case 2:
        {
            const juce::uint32 a = (juce::uint32)p * 0x9E3779B1u;
            const double e = unit (a ^ 0x6B41C904u) + t / 1.9;
            const double n = std::floor (e);
            // The whole cycle number n goes into the hash, so a cell gets a new hue and a new
            // decision in each cycle. About 35 in 100 cycles stay dark; the others start at full
            // level and fall to about 0.01 by the end, which hides the change of hue. The cast
            // goes by way of a 64-bit integer because converting a double outside the unsigned
            // range directly is undefined.
            const juce::uint32 b = (juce::uint32) (juce::int64)n * 0x85EBCA77u + 0xC1CF3FC3u;
            const float level = unit (b ^ a) > 0.35f ? (float)std::exp (-4.5 * (e - n)) : 0.0f;
            return {unit (((juce::uint32)p * 0x28B7BC6Fu + 0x17156075u) ^ b), level};
        }
        // Rings spread from the centre of the grid, which lies between the cells at 1.5, 1.5. A
        // new crest comes about every 1.43 s, and squaring the wave makes the bright rings
        // narrower than the dark gaps.
        case 3:
        {
            const double d = std::hypot (c - 1.5, r - 1.5);
            const double w = 0.5 + 0.5 * std::cos (4.14927331606199 * d - 4.39822971502571 * t);
            return {frac (0.16509433962264147 * d + 0.75 + 0.06 * t), (float)(w * w)};
        }
        // A bright column swings from side to side; the columns one step from its centre get
        // exp(-1.4), about 0.25. The factor 0.4775 is 1.5 divided by pi, so the floor steps
        // exactly when the sine reaches an end of its swing: the hue changes as the bar turns
        // round.
        case 4:
        {
            const double x = c - (1.5 + 1.5 * std::sin (1.5 * t));
            return {frac (0.21 * std::floor (0.477464829275686 * t + 0.5) + 0.05),
                    (float)std::exp (-1.4 * x * x)};
        }
        // A checkerboard whose two halves breathe in opposite phase between 0.15 and 1.0, with
        // hues half a circle apart. The hue steps 0.7 times a second, the same rate as the cosine,
        // so it changes when the odd cells are at their brightest.
        default:
        {
            const double w = 0.425 * std::cos (4.39822971502571 * t);
            const float s = frac (0.13 * std::floor (0.7 * t));
            const bool odd = (c + r) % 2 == 1;
            return {odd ? frac (s + 0.5) : s, (float)(odd ? 0.575 + w : 0.575 - w)};
        }
    }
}

// Up to two lines at the bottom of the area, squeezed rather than cut, over a shadow.
void drawName (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour)
{
    g.setFont (FontSet::font (semiBold, 13.5f));
    // The uint8 casts here and below choose the withAlpha overload that counts from 0 to 255; a
    // float argument would be read as 0 to 1.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8)115));
    g.drawFittedText (text, area.translated (0.0f, 1.0f).toNearestInt(), juce::Justification::bottomLeft, 2,
                      0.85f);
    g.setColour (colour);
    g.drawFittedText (text, area.toNearestInt(), juce::Justification::bottomLeft, 2, 0.85f);
}

// Draws a wide, faint frame and a thin, solid one over it. The wide one reaches 2.5 plus half of
// its 3.5 stroke beyond the well, so a larger frame would have to fit the margin that paintPadBody
// gives its pictures.
void drawSelectionFrames (juce::Graphics& g, juce::Rectangle<float> well, juce::Colour colour,
                          juce::uint8 alpha)
{
    g.setColour (colour.withAlpha (alpha));
    g.drawRoundedRectangle (well.expanded (2.5f), 3.2f, 3.5f);
    g.setColour (colour);
    g.drawRoundedRectangle (well.expanded (1.5f), 3.2f, 1.6f);
}
// Searches the table by text. The id has to be one of the table's own: for another, a debug build
// stops at the assertion and any build goes on with index 0, the first parameter.
int paramIndexOf (const char* id)
{
    for (int i = 0; i < numPadParams; ++i)
        if (std::strcmp (padParamTable[(size_t)i].id, id) == 0)
            return i;
    jassertfalse;
    return 0;
}
} // namespace

// Numbers octaves from 0, so note 36 is "C3" and 60 is "C5". A negative note means none and gives
// "-"; anything above 127 is shown as 127, "G10".
juce::String padNoteName (int note)
{
    if (note < 0)
        return "-";
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const int n = std::min (note, 127);
    return juce::String (names[n % 12]) + juce::String (n / 12);
}

PadGrid::PadGrid (EditorServices& s) : services (s)
{
    // Both kinds of drag in mouseDrag go through this member instead of calling startDragFrom
    // themselves, so what a drag does can be exchanged in one place.
    startDrag = [this] (const juce::String& description, const juce::ScaledImage& card)
    { startDragFrom (this, description, card); };
    services.addRefreshable (this);
}

PadGrid::~PadGrid()
{
    // The constructor handed over a plain pointer to this grid, so it has to be withdrawn before
    // the grid is gone.
    services.removeRefreshable (this);
}

// The one clock, in milliseconds, for press times, hit times and the idle show. Times from another
// source must not be mixed in, because the code subtracts these from each other.
double PadGrid::now() const
{
    return EditorEnvironment::current().highResolutionMillis();
}

// The clamp keeps bank * padsPerBank + p inside the pad table wherever this result is used to form
// a pad number.
int PadGrid::activeBank() const
{
    return PadTable::clampBank (services.processor().padTable.getActiveBank());
}

//==============================================================================
void PadGrid::resized()
{
    // The margin of 7 is what lightArea reaches beyond a cell, so the glow of the outer pads is
    // not cut off by the component's edge.
    area = {7, 7, std::max (0, getWidth() - 14), std::max (0, getHeight() - 14)};
}

// Lays out one cell, with pad 0 at the bottom left and a label strip of at most 17 units on top.
// At 614 by 414 the area is 600 by 400, so a cell is 139 by 89 after integer division, and pad 5
// stands at x = 7 + 153 = 160 and y = 7 + 2 * 103 = 213. In a very small component the sizes go
// negative, which is why the functions below guard theirs.
PadGrid::Cell PadGrid::cell (int p) const
{
    Cell c;
    c.cw = (area.getWidth() - 3 * gap) / 4;
    c.ch = (area.getHeight() - 3 * gap) / 4;
    c.lh = std::min (c.ch, 17);
    c.x0 = area.getX() + (p % 4) * (c.cw + gap);
    c.y0 = area.getY() + (3 - p / 4) * (c.ch + gap);
    return c;
}

// The rubber's face: the cell without its label strip and without 5 units on each side, which the
// well fills. Pad 5 of the example in cell() gets 165, 235, 129 by 62. Sizes stop at zero.
juce::Rectangle<int> PadGrid::padFaceBounds (int p) const
{
    const auto c = cell (p);
    return {c.x0 + 5, c.y0 + c.lh + 5, std::max (0, c.cw - 10), std::max (0, c.ch - c.lh - 10)};
}

// Equals the face grown by 6 units, also when the face has shrunk to nothing and 12 is used. It
// reaches 1 unit beyond the cell, so 12 of the 14 units between two columns belong to no pad.
juce::Rectangle<int> PadGrid::hitBounds (int p) const
{
    const auto c = cell (p);
    return {c.x0 - 1, c.y0 + c.lh - 1, c.cw > 10 ? c.cw + 2 : 12, c.ch - c.lh > 10 ? c.ch - c.lh + 2 : 12};
}

// Equals the face grown by 12 units, which covers the halo at 8 and the selection frames at 9.25.
// Neighbours in a row take 7 units each of the gap of 14, so their areas meet without overlapping
// and one repaint does not drag in the next pad.
juce::Rectangle<int> PadGrid::lightArea (int p) const
{
    const auto c = cell (p);
    return {c.x0 - 7, c.y0 + c.lh - 7, c.cw > 10 ? c.cw + 14 : 24, c.ch - c.lh > 10 ? c.ch - c.lh + 14 : 24};
}

// Comes to the same rectangle as lightArea, by way of the face; if the light is made to reach
// farther, both have to grow.
juce::Rectangle<int> PadGrid::pressedArea (int p) const
{
    return padFaceBounds (p).expanded (12);
}

// Returns the pad number in the table, bank included, or -1 between pads. Callers that need the
// cell take the result modulo 16.
int PadGrid::padAt (juce::Point<int> point) const
{
    for (int p = 0; p < 16; ++p)
        if (hitBounds (p).contains (point))
            return activeBank() * PadTable::padsPerBank + p;
    return -1;
}

// Shows a cell as pressed without the mouse: ownLevel and paintPad treat keyLit like pressedCell.
// Cells outside 0 to 15 are ignored. The repainted area is the face grown by 10 units, enough for
// the halo.
void PadGrid::setKeyLit (int p, bool lit)
{
    if (p < 0 || p > 15)
        return;
    keyLit[(size_t)p] = lit;
    const auto c = cell (p);
    repaint (c.x0 - 5, c.y0 + c.lh - 5, c.cw > 10 ? c.cw + 10 : 20, c.ch - c.lh > 10 ? c.ch - c.lh + 10 : 20);
}

void PadGrid::setIdleShow (bool on)
{
    // Asking for the state it already has must not restart the show, since the lines below reset
    // its clock and forget what was drawn.
    if (on == idleShow)
        return;
    idleShow = on;
    idleStart = now();
    shownIdle = {};
    repaint();
}

void PadGrid::followIdleShow (double t)
{
    // The show moves on every tick, but a cell repaints only when its look changed: a dark cell
    // stays as it was whatever colour it would have.
    const int bank = activeBank();
    std::array<bool, 16> moved{};
    for (int p = 0; p < 16; ++p)
    {
        // The clock counts milliseconds, while the patterns and idleLight count seconds from the
        // start of the show.
        const auto [colour, idle] = idleLight (p, (t - idleStart) / 1000.0);
        // The same mix as in paintPad, the brighter of show and own light, so that the comparison
        // speaks of what will really be drawn.
        const float level = juce::jlimit (0.0f, 1.0f, std::max (idle, ownLevel (p, bank * PadTable::padsPerBank + p, t)));
        // 0.02 is also the level up to which paintPadBody draws the dark picture. Every dark cell
        // is stored as the same pair, so a hue that moves on unseen causes no repaint.
        const auto look = level > 0.02f ? std::pair{colour.getARGB(), level} : std::pair{0u, 0.0f};
        moved[(size_t)p] = look != shownIdle[(size_t)p];
        shownIdle[(size_t)p] = look;
    }
    // Only the light moved: the halo, 8 units round the face, is the farthest it reaches. Cells
    // side by side go as one area across the narrow gap between them: every area is a copy of
    // its own to the screen.
    for (int p = 0; p < 16; ++p)
        if (moved[(size_t)p])
        {
            // Extends the run to the right within one row only. If cells 4, 5 and 6 moved, one
            // area from 4 to 6 is marked and p jumps to 6, so the loop goes on with 7.
            int last = p;
            while (last % 4 < 3 && moved[(size_t)last + 1])
                ++last;
            repaint (padFaceBounds (p).expanded (9).getUnion (padFaceBounds (last).expanded (9)));
            p = last;
        }
}

// Takes a pad number, or -1 for none. The old and the new target both change their look, so the
// grid is repainted as a whole, but only when the target really changes.
void PadGrid::setDropHoverPad (int pad)
{
    if (pad == dropHoverPad)
        return;
    dropHoverPad = pad;
    repaint();
}

// Picks the pattern from the time: each of the six runs for 8 seconds and then the round begins
// again. u is the number of seconds the current one has been running.
std::pair<juce::Colour, float> PadGrid::idleLight (int p, double t)
{
    const int k = (int)std::fmod (std::floor (t / 8.0), 6.0);
    const double u = 8.0 * frac (t / 8.0);
    auto [hue, level] = idlePattern (k, p, t);
    auto colour = juce::Colour::fromHSV (hue, 0.78f, 1.0f, 1.0f);
    if (u > 7.0)
    {
        // In its last second a pattern is blended into the next. At t = 15.5, pattern 1 is 7.5 s
        // old and mixes half and half with pattern 2; pattern 5 blends into 0. Both are read at
        // the same t, so the next one takes over without a jump.
        const auto [nextHue, nextLevel] = idlePattern ((k + 1) % 6, p, t);
        const auto amount = (float)(u - 7.0);
        colour = colour.interpolatedWith (juce::Colour::fromHSV (nextHue, 0.78f, 1.0f, 1.0f), amount);
        level += (nextLevel - level) * amount;
    }
    // The first factor fades the show in over its first second, and 0.92 keeps it a little under
    // full brightness.
    return {colour, juce::jlimit (0.0f, 0.92f, (float)juce::jlimit (0.0, 1.0, t) * level * 0.92f)};
}

// The result points into the asset, so the caller has to keep the asset alive while drawing. It is
// null only for an asset without an overview. A column count of zero or less is counted as one to
// avoid dividing by zero.
const SampleAsset::OverviewLevel* PadGrid::miniWaveformLevel (const SampleAsset& asset, int columns)
{
    // A short sample has fewer frames per column than the finest level's bins: that finest
    // level still draws it, a bin spread over several columns.
    if (asset.overview.empty())
        return nullptr;
    if (const auto* level = asset.overviewLevelFor ((double)asset.length / std::max (1, columns)))
        return level;
    return &asset.overview.front();
}

//==============================================================================
void PadGrid::refresh()
{
    auto& proc = services.processor();
    auto& pads = proc.padTable;
    const double t = now();

    // A press that has neither become a drag nor opened the editor is still being held. Its cell
    // is repainted on each tick so that the hold bar grows.
    if (pressedPad >= 0 && !longPressFired && !padDragStarted)
    {
        if (t - pressTime >= longPressMs && pads.hasSample (pressedPad))
        {
            // Set before the call, so that a refresh arriving while the editor opens would not
            // open it again. It also stops mouseDrag from starting a drag out of the same press.
            longPressFired = true;
            services.editPadSample (pressedPad);
        }
        else if (pressedCell >= 0)
            repaint (pressedArea (pressedCell));
    }

    const int bank = activeBank();
    const int selected = services.selectedPad();
    if (bank != lastActiveBank || selected != lastSelectedPad)
    {
        lastActiveBank = bank;
        lastSelectedPad = selected;
        repaint();
    }

    const bool sampleView = services.sampleBankMode();
    // The change count, bank and slot are compared only while the slots are on show; entering or
    // leaving the view repaints in any case.
    if (sampleView != lastSampleBankMode ||
        (sampleView && (proc.sampleBanks.getChangeCount() != lastBankChangeCount ||
                        proc.sampleBanks.getCurrentBank() != lastSampleBank ||
                        proc.sampleBanks.getCurrentSlot() != lastSampleSlot)))
    {
        lastSampleBankMode = sampleView;
        lastBankChangeCount = proc.sampleBanks.getChangeCount();
        lastSampleBank = proc.sampleBanks.getCurrentBank();
        lastSampleSlot = proc.sampleBanks.getCurrentSlot();
        repaint();
    }
    // The slots have no levels or flashes to follow, so the pad watching below is left out while
    // they cover the pads.
    if (sampleView)
        return;

    if (idleShow)
        followIdleShow (t);

    // Every eighth tick looks for faces that changed without a tick seeing it (a name, a flag,
    // a colour set elsewhere); a face that looks as it was painted is left alone.
    if (++sharedTickCounter % 8 == 0)
        for (int p = 0; p < 16; ++p)
            if (describePad (p).look() != paintedLook[(size_t)p])
                repaint (lightArea (p));

    const auto& engine = proc.samplerEngine;
    // In these two modes the sixteen cells act as keys, so hits and held notes are read per cell
    // and not from the row of the pad that normally sits there.
    const bool keyMode = engine.instrument.load() || engine.sixteenLevels.load();
    for (int p = 0; p < 16; ++p)
    {
        const int pad = bank * PadTable::padsPerBank + p;
        const auto& row = pads.row (PadTable::clampRow (pad));
        auto& light = padLight[(size_t)PadTable::clampPad (pad)];
        const int keyCount = engine.keyHits[(size_t)p].load();
        const int rowCount = row.hitCount.load();
        const int count = keyMode ? keyCount : rowCount;
        const int stored = keyMode ? keyHitSeen[(size_t)p] : light.lastHitCount;
        // The engine only counts upwards and refresh looks for a difference, so a hit shorter than
        // a tick is still noticed; several hits within one tick make one flash.
        const bool marked = count != stored;
        if (marked)
        {
            // For pads, a count going from 0 to 1 lights the pad but is not reported as activity,
            // while 0 to 2 or 1 to 2 is. Keys report every change.
            if (keyMode || stored != 0 || count > 1)
                services.noteActivity();
            light.hitTime = t;
            light.hitVelocity = keyMode ? engine.keyVelocity[(size_t)p].load() : row.lastVelocity.load();
        }
        // Both counts follow, so a switch of mode does not flash every pad.
        keyHitSeen[(size_t)p] = keyCount;
        light.lastHitCount = rowCount;
        // A held key shows a fixed 0.6, since only a hold count is read for it; a pad shows the
        // peak of its row.
        const float level = keyMode ? (engine.keyHeld[(size_t)p].load() > 0 ? 0.6f : 0.0f) : row.peak.load();
        // Repaints on a visible change of level, throughout the time a flash needs to die away,
        // and at once for a new hit. A quiet pad costs nothing.
        if (std::abs (level - light.level) > 0.01f || t - light.hitTime < flashWindowMs || marked)
            repaint (lightArea (p));
        light.level = level;
    }
}

//==============================================================================
void PadGrid::mouseDown (const juce::MouseEvent& e)
{
    const int i = padAt (e.getPosition());
    if (i < 0)
        return;
    const int p = i % 16;
    // The checks below run in order of precedence: sample slots, the pad menu, a press claimed by
    // the services, selecting only, and last playing. Each returns, so only the last one starts a
    // note.
    slotDragStarted = false;

    if (e.mods.isCtrlDown() || services.sampleBankMode())
    {
        if (e.mods.isPopupMenu())
        {
            services.showSampleMenu (p, *this);
            return;
        }
        // A slot press does nothing yet: mouseUp chooses the slot, unless mouseDrag has turned the
        // press into a drag. pressedPad stays -1, which tells the other handlers that no note is
        // sounding.
        pressedCell = p;
        slotPressPending = true;
        repaint (lightArea (p));
        return;
    }

    if (e.mods.isPopupMenu())
    {
        services.showPadMenu (i, *this);
        return;
    }
    // Asked before anything plays or is selected: when the services use the press themselves, no
    // note starts and no press state is kept. The whole grid is repainted because badges on other
    // pads may change with it.
    if (services.interceptPadPress (i))
    {
        repaint();
        return;
    }
    if (e.mods.isShiftDown())
    {
        services.selectPad (i);
        return;
    }
    // When the cell is labelled as an instrument key it stands for a note and not for the pad of
    // that number, so playing it leaves the selection alone.
    if (selectOnHit && services.instrumentKeyLabel (p).isEmpty())
        services.selectPad (i);

    const auto face = padFaceBounds (p);
    // The height of the click sets the velocity, from 1.0 at the top of the face to 0.3 at its
    // foot: halfway down, t is 0.5 and the velocity 0.65. Clicks on the edge round the face are
    // clamped to these ends, and a face without height divides by 1.
    const float t =
        juce::jlimit (0.0f, 1.0f, (float)(e.y - face.getY()) / (float)std::max (face.getHeight(), 1));
    services.processor().padEdits.padNoteOn (i, 0.3f + 0.7f * (1.0f - t), 0);

    // From here on the press is live: refresh times it, mouseDrag may turn it into a drag, and
    // mouseUp or the start of that drag has to end the note.
    pressedCell = p;
    pressedPad = i;
    pressTime = now();
    longPressFired = padDragStarted = false;
    repaint (pressedArea (p));
}

void PadGrid::mouseDrag (const juce::MouseEvent& e)
{
    if (pressedCell < 0)
        return;
    // A drag begins only 10 units outside the face, so a shaky click does not become one. mouseUp
    // uses the same border to decide whether a slot was really clicked.
    const bool outside = !padFaceBounds (pressedCell).expanded (10).contains (e.getPosition());
    auto& proc = services.processor();

    if (slotPressPending && !slotDragStarted)
    {
        if (!outside)
            return;
        // Slots are numbered through all banks, 16 to each: cell 5 of bank 2 is slot 37.
        const int slot = SampleBankTable::clampSlot (proc.sampleBanks.getCurrentBank() * 16 + pressedCell);
        SampleAsset::Ptr asset;
        juce::String name;
        {
            // The lock is held only to copy the pointer and the name; drawing the card and
            // starting the drag happen after it is released.
            const juce::ScopedLock lock (proc.sampleBanks.getLock());
            asset = proc.sampleBanks.slot (slot).asset;
            name = proc.sampleBanks.slot (slot).name;
        }
        // An empty slot cannot be dragged. slotDragStarted stays false, so coming back and letting
        // go inside still counts as a click.
        if (asset == nullptr)
            return;
        slotDragStarted = true;
        repaint (pressedArea (pressedCell));

        // The card is 150 by 44 units drawn at twice the size for sharp displays. The transform
        // lets the code below use units, and the scale of 2.0 given to startDrag brings the
        // picture back to its intended size.
        juce::Image image (juce::Image::ARGB, 300, 88, true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            const auto& screen = ThemePalette::screen();
            g.setColour (screen[0].withAlpha ((juce::uint8)240));
            g.fillRoundedRectangle (1.0f, 1.0f, 148.0f, 42.0f, 1.6f);
            g.setColour (screen[8]);
            g.drawRoundedRectangle (1.0f, 1.0f, 148.0f, 42.0f, 1.6f, 1.5f);
            g.setFont (FontSet::font (bold, 12.0f));
            g.drawText ("SAMPLE " + sampleSlotName (slot), juce::Rectangle<int> (9, 5, 132, 14),
                        juce::Justification::centredLeft);
            g.setColour (screen[3]);
            g.setFont (FontSet::font (semiBold, 13.0f));
            g.drawFittedText (name, {9, 21, 132, 18}, juce::Justification::centredLeft, 1, 0.8f);
        }
        startDrag (juce::String (sampleDragPrefix) + juce::String (slot), juce::ScaledImage (image, 2.0));
        return;
    }

    // Only a press that sounded a pad with a published sample becomes a copy drag, and not once
    // holding it has opened the editor.
    if (pressedPad >= 0 && !padDragStarted && !longPressFired && outside &&
        proc.padTable.row (PadTable::clampRow (pressedPad)).publishedSample() != nullptr)
    {
        padDragStarted = true;
        // The note ends as the drag starts, so the pad does not sound on while it is carried.
        // Because padDragStarted is set, mouseUp leaves its own note-off out and the note is ended
        // once.
        proc.padEdits.padNoteOff (pressedPad, 0);
        juce::String name;
        {
            const juce::ScopedLock lock (proc.padTable.getLock());
            name = proc.padTable.pad (pressedPad).displayName();
        }
        startDrag (padDragDescription (pressedPad), juce::ScaledImage (makePadDragImage (name), 2.0));
        repaint (pressedArea (pressedCell));
    }
}

void PadGrid::mouseUp (const juce::MouseEvent& e)
{
    // A slot is chosen on release, and only if the mouse is still within 10 units of the face:
    // moving away first cancels the choice.
    if (slotPressPending && !slotDragStarted && pressedCell >= 0 &&
        padFaceBounds (pressedCell).expanded (10).contains (e.getPosition()))
        services.pressSampleSlot (pressedCell);
    slotPressPending = slotDragStarted = false;

    // Here a slot press ends. Repainting only marks the area, so the paint that follows already
    // sees the press state cleared below.
    if (pressedCell >= 0 && pressedPad < 0)
        repaint (lightArea (pressedCell));
    if (pressedPad >= 0)
    {
        // Ends the note that mouseDown started, also after a long press. A drag has already ended
        // it.
        if (!padDragStarted)
        {
            EngineCommand off;
            off.kind = EngineCommand::noteOff;
            off.pad = pressedPad;
            off.velocity = 1.0f;
            services.processor().samplerEngine.pushCommand (off);
        }
        repaint (lightArea (pressedCell));
    }
    pressedCell = pressedPad = -1;
    longPressFired = padDragStarted = false;
}

void PadGrid::mouseMove (const juce::MouseEvent& e)
{
    const int i = padAt (e.getPosition());
    updateTooltip (i < 0 ? -1 : i % 16);
}

void PadGrid::mouseExit (const juce::MouseEvent&)
{
    // Forgetting the cell makes the next visit build its tooltip anew, even when the mouse returns
    // to the same pad.
    hoverCell = -1;
}

// Takes a cell, or -1 for none. The text is built only when the mouse reaches another cell, so
// moving about within one pad costs nothing and takes no lock.
void PadGrid::updateTooltip (int h)
{
    if (h == hoverCell)
        return;
    hoverCell = h;
    if (h < 0)
        return;
    auto& proc = services.processor();
    const int pad = activeBank() * PadTable::padsPerBank + h;
    // When the MIDI channel selects the bank, the first sixteen notes serve every bank and the
    // cell is the index; otherwise each pad has a note of its own. With 16 pads to a bank, cell 3
    // of bank 2 reads entry 3 or entry 35.
    const int noteIndex = proc.midiMapping.channelSelectsBank.load() ? h : pad;
    juce::String tip = "PAD " + juce::String (h + 1) + " (" + padCode (pad) + ")  -  MIDI " +
                       padNoteName (proc.midiMapping.padNotes[(size_t)noteIndex].load());
    {
        // The record is read by reference here, so the lock has to last until its path and state
        // have been used.
        const juce::ScopedLock lock (proc.padTable.getLock());
        const auto& record = proc.padTable.pad (pad);
        if (record.filePath.isNotEmpty())
            tip << "\n" << record.filePath;
        if (record.state == LoadState::fileMissing)
            tip << "\nFile is missing: right-click > Relink...";
    }
    tip << "\nClick = play (hit higher = louder), SHIFT+click = select only, right-click = menu."
        << "\nHold Ctrl: the pads show your samples. Ctrl+click = choose a sample (CHOP, its own FX chain), "
           "Ctrl+right-click = its menu,"
        << "\nCtrl+drag = move it to another place (over a bank key: another bank; let Ctrl go over a pad: "
           "the "
           "whole sample onto that pad)."
        << "\nHold = edit its sample (TRIM).  Drag it out onto another pad = copy its sound there."
        << "\nDrop audio files here, drag the waveform from the screen, or a slice from the Sample Editor.";
    setTooltip (tip);
}

//==============================================================================
bool PadGrid::isInterestedInDragSource (const SourceDetails& details)
{
    // A description that is not of a parser's kind gives a negative number, so the grid takes
    // slices, pads and sample slots and refuses other drags.
    return parseSliceDragId (details.description) >= 0 || parsePadDragId (details.description) >= 0 ||
           parseSampleDragId (details.description) >= 0;
}

void PadGrid::itemDragMove (const SourceDetails& details)
{
    // Kept as members because paintPad words the drop overlay after them: a slice number, COPY
    // SOUND or LOAD.
    dragSlice = parseSliceDragId (details.description);
    dragPad = parsePadDragId (details.description);
    const int slot = parseSampleDragId (details.description);
    int target = padAt (details.localPosition);
    if (slot >= 0 && services.sampleBankMode())
    {
        // A thing held over its own place is no target: slot 37 over cell 5 while bank 2 is shown,
        // or, in the branch below, a pad over itself.
        if (target >= 0 && services.processor().sampleBanks.getCurrentBank() * 16 + target % 16 == slot)
            target = -1;
    }
    else if (target == dragPad)
        target = -1;
    setDropHoverPad (target);
}

void PadGrid::itemDragExit (const SourceDetails&)
{
    dragSlice = dragPad = -1;
    setDropHoverPad (-1);
}

void PadGrid::itemDropped (const SourceDetails& details)
{
    // JUCE need not report a drag exit when something is dropped, so the hover state is cleared
    // here. The target is then worked out again from the drop position, since the stored one has
    // just been reset.
    itemDragExit (details);
    const int target = padAt (details.localPosition);
    if (target < 0)
        return;
    if (const int slot = parseSampleDragId (details.description); slot >= 0)
    {
        // Over the slots, a dropped sample moves to another place in the bank; over the pads, the
        // same drag loads it onto the pad.
        if (services.sampleBankMode())
            services.moveSampleSlot (slot, target % 16);
        else
            services.dropSampleOnPad (slot, target);
    }
    else if (const int slice = parseSliceDragId (details.description); slice >= 0)
        services.dropSliceOnPad (slice, target);
    else if (const int from = parsePadDragId (details.description); from >= 0 && from != target)
        services.dropRegionOnPad (from, target);
}

//==============================================================================
void PadGrid::paint (juce::Graphics& g)
{
    const bool slots = services.sampleBankMode();
    for (int p = 0; p < 16; ++p)
    {
        const auto c = cell (p);
        // The light area with 13 more units above and below, so that the label printed over the
        // well is inside as well. A cell that the clip does not touch is skipped before any state
        // is gathered for it.
        const juce::Rectangle<int> test (c.x0 - 7, c.y0 + c.lh - 20, c.cw > 10 ? c.cw + 14 : 24,
                                         c.ch - c.lh > 10 ? c.ch - c.lh + 40 : 50);
        if (!g.clipRegionIntersects (test))
            continue;
        // Each picture drawn below is clipped against what remains of the clip: narrowed to this
        // cell, that is a rectangle or two instead of every area the frame repaints.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (test);
        if (slots)
            paintSampleSlot (g, p);
        else
            paintPad (g, p);
    }
}

namespace
{
// The parts of the pad body that look the same on every frame, each painted once into its
// picture: the well under the light, the rubber with its shadow, and the rim over it all.
void paintWell (juce::Graphics& g, juce::Rectangle<float> well)
{
    g.setColour (juce::Colour (0xff272a2e));
    g.fillRoundedRectangle (well, 5.2f);
    {
        // The shading along the top and left edges is drawn as plain rectangles, so it is clipped
        // to the rounded well. The saved state lifts that clip again before the bright line at the
        // foot is drawn.
        juce::Graphics::ScopedSaveState save (g);
        juce::Path clip;
        clip.addRoundedRectangle (well, 5.2f);
        g.reduceClipRegion (clip);
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8)115), 0.0f,
                                                 well.getY(), juce::Colours::transparentBlack, 0.0f,
                                                 well.getY() + 7.0f, false));
        g.fillRect (well.withHeight (8.0f));
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8)64),
                                                 well.getX(), 0.0f, juce::Colours::transparentBlack,
                                                 well.getX() + 6.0f, 0.0f, false));
        g.fillRect (well.withWidth (7.0f));
    }
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8)61));
    g.drawLine (well.getX() + 4.0f, well.getBottom() - 0.45f, well.getRight() - 4.0f,
                well.getBottom() - 0.45f, 0.9f);
}

juce::Path rubberShape (juce::Rectangle<float> rubber)
{
    juce::Path shape;
    shape.addRoundedRectangle (rubber, 2.2f);
    return shape;
}

void paintRubber (juce::Graphics& g, juce::Rectangle<float> rubber, bool pressed)
{
    // A pressed pad throws a shorter, fainter shadow. Together with the slightly smaller rubber
    // that paintPadBody passes in, this makes it look pushed down.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (pressed ? 56 : 107)));
    g.fillRoundedRectangle (rubber.translated (pressed ? 0.3f : 0.9f, pressed ? 0.8f : 2.2f), 2.2f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8)64));
    g.fillRoundedRectangle (rubber.expanded (0.8f), 3.0f);

    const auto& palette = ThemePalette::get();
    juce::ColourGradient body (palette[19], 0.0f, rubber.getY(), palette[20], 0.0f, rubber.getBottom(),
                               false);
    body.addColour (0.4, palette[18]);
    g.setGradientFill (body);
    const auto shape = rubberShape (rubber);
    g.fillPath (shape);
    drawMouldTexture (g, shape, false, 0.5f, rubber.getTopLeft());
}

void paintRim (juce::Graphics& g, juce::Rectangle<float> rubber)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentWhite, rubber.getX(), rubber.getY(),
                                             juce::Colours::white.withAlpha ((juce::uint8)20),
                                             rubber.getRight(), rubber.getBottom(), false));
    g.fillPath (rubberShape (rubber));
    // Three nested rings, 0.9, 2.2 and 3.5 units inside the edge and each fainter than the last,
    // run from white at the top left to black at the bottom right and make the edge look rounded.
    // The corner radius would fall below zero for the third, so it stops at 1.
    static constexpr float strengths[] = {0.2f, 0.11f, 0.05f};
    for (int k = 0; k < 3; ++k)
    {
        const float s = strengths[k];
        const auto ring = rubber.reduced (0.9f + 1.3f * (float)k);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.75f * s), ring.getX(),
                                                 ring.getY(), juce::Colours::black.withAlpha (s),
                                                 ring.getRight(), ring.getBottom(), false));
        g.drawRoundedRectangle (ring, std::max (1.0f, 1.57f - 0.91f * (float)k), 1.4f);
    }
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8)140));
    g.drawRoundedRectangle (rubber, 2.2f, 1.0f);
}

// Folds position and size into the key, so a picture made for one rectangle is not taken for
// another after the grid is resized.
std::uint64_t rectKey (std::uint64_t key, juce::Rectangle<float> r)
{
    for (const float v : {r.getX(), r.getY(), r.getWidth(), r.getHeight()})
        key = layerKey (key, v);
    return key;
}
} // namespace

// Draws well, rubber, light and rim in that order. Brightness and colour of the light go into no
// key, because they can change on every frame and are laid between the pictures. What paintFace
// draws is kept inside a picture, so faceKey must change whenever its result would.
void PadGrid::paintPadBody (juce::Graphics& g, int p, juce::Rectangle<float> face, float level, juce::Colour light,
                            bool pressed, std::uint64_t faceKey,
                            const std::function<void (juce::Graphics&)>& paintFace)
{
    auto& layer = layers[(size_t)p];
    const auto well = face.expanded (5.0f);
    const auto rubber = pressed ? face.reduced (1.2f) : face;
    // Names what the rubber's picture depends on: whether it is pressed and where its face lies.
    // The rim and the dark picture add faceKey to it.
    const auto where = rectKey (layerKey (0, (std::uint64_t)pressed), face);

    const auto paintRimAndFace = [rubber, &paintFace] (juce::Graphics& picture)
    {
        paintRim (picture, rubber);
        if (paintFace != nullptr)
            paintFace (picture);
    };
    if (level <= 0.02f)
    {
        // Unlit, the whole pad is one picture: nothing of the light lies between its layers.
        layer.dark.draw (g, *this, well.expanded (5.0f), layerKey (where, faceKey),
                         [&] (juce::Graphics& picture)
                         {
                             paintWell (picture, well);
                             paintRubber (picture, rubber, pressed);
                             paintRimAndFace (picture);
                         });
        return;
    }

    // The rubber's picture is opaque inside its rounded corners and replaces whatever lies under
    // it there: the halo, the well and the lit well are drawn only round that middle.
    const auto middle = rubber.reduced (2.7f).getSmallestIntegerContainer().reduced (1);
    // The area the rubber's picture needs: its dark outline, the longer shadow of the unpressed
    // state, and 1 unit for soft edges. The pressed shadow is shorter and fits in the same area.
    const auto shadow = rubber.expanded (0.8f).getUnion (rubber.translated (0.9f, 2.2f)).expanded (1.0f);
    const auto paintRubberPicture = [rubber, pressed] (juce::Graphics& picture) { paintRubber (picture, rubber, pressed); };
    const auto rimKey = layerKey (where, faceKey);
    const auto shape = rubberShape (rubber);
    const auto litRubber = light.withAlpha (std::min (level * 0.55f, 1.0f));
    // Moves each colour channel 37.5 per cent of its way to white: 95 becomes 255 - 160 * 0.625 =
    // 155.
    const auto lifted =
        juce::Colour ((juce::uint8) (255 - (255 - light.getRed()) * 0.625f),
                      (juce::uint8) (255 - (255 - light.getGreen()) * 0.625f),
                      (juce::uint8) (255 - (255 - light.getBlue()) * 0.625f), (juce::uint8)255);
    // Weak and in the pad's colour at the top, strong and lighter at the foot, so the light seems
    // to shine through from below.
    const juce::ColourGradient litGradient (light.withAlpha (std::min (level * 0.12f, 1.0f)), 0.0f, rubber.getY(),
                                            lifted.withAlpha (std::min (level * 0.75f, 1.0f)), 0.0f,
                                            rubber.getBottom(), false);
    const auto paintLitRubber = [&]
    {
        g.setColour (litRubber);
        g.fillPath (shape);
        g.setGradientFill (litGradient);
        g.fillPath (shape);
    };

    juce::Path halo, litWell;
    halo.addRoundedRectangle (face.expanded (8.0f), 5.2f);
    litWell.addRoundedRectangle (well.reduced (1.2f), 4.2f);
    const auto haloColour = light.withAlpha (std::min (level * 0.1f, 1.0f));
    const auto litWellColour = light.withAlpha (std::min (level * 0.65f, 1.0f));
    const auto wellArea = well.expanded (1.0f);
    const auto paintWellPicture = [well] (juce::Graphics& picture) { paintWell (picture, well); };
    const auto rimArea = well.expanded (5.0f); // the selection frames stand 4.25 units outside the well

    // That middle is most of a lit pad's pixels, and the framework would go over them four times
    // (the rubber, the light, its gradient, the rim): where the pixels can be reached, they are
    // blended in one pass instead, with the same arithmetic, and the framework paints only round
    // them.
    auto direct = DirectPixels::of (g);
    // The direct blending is used for RGB targets only; for any other, the plain drawing at the
    // end of this function does the whole job.
    if (direct && !direct->targetIsRgb())
        direct.reset();
    juce::Rectangle<int> middlePixels;
    std::optional<juce::Point<int>> wellAt, rubberAt, rimAt;
    juce::PixelARGB litPixel;
    DirectPixels::RowGradient litRows;
    if (direct)
    {
        // The pictures have to be brought up to date before the lines below ask where they would
        // be copied and what their pixels hold.
        layer.well.update (g, *this, wellArea, rectKey (0, well), paintWellPicture);
        layer.rubber.update (g, *this, shadow, where, paintRubberPicture);
        layer.rim.update (g, *this, rimArea, rimKey, paintRimAndFace);
        middlePixels = direct->pixelsWithin (middle.toFloat());
        wellAt = direct->copiedAt (layer.well.pictureToOwner(), true);
        rubberAt = direct->copiedAt (layer.rubber.pictureToOwner(), true);
        rimAt = direct->copiedAt (layer.rim.pictureToOwner(), true);
        // Colour and gradient are set only to read back the exact pixel values the framework would
        // use; the saved state undoes both.
        const juce::Graphics::ScopedSaveState saved (g);
        g.setColour (litRubber);
        litPixel = direct->fillColour();
        g.setGradientFill (litGradient);
        // Every condition is checked before the first pixel is drawn, so giving up here leaves the
        // cell untouched for the plain path. The positions are tested first because the last check
        // reads through them.
        if (!wellAt || !rubberAt || !rimAt || layer.well.picture().getFormat() != juce::Image::ARGB ||
            !direct->captureGradient (litRows) ||
            !DirectPixels::canBlendLayers (middlePixels, {layer.rubber.picture(), *rubberAt},
                                           {layer.rim.picture(), *rimAt}))
            direct.reset();
    }
    if (direct)
    {
        {
            // Round the middle, the light's fills step over its pixels and the pictures are
            // copied round it; where the clip is not that simple the fills leave it out of the
            // clip. What lies where a later picture is opaque never shows: the halo stops at the
            // well's solid middle, the well and the lit well at the rubber's.
            const auto solidPart = [&] (const CachedLayer& picture, juce::Point<int> at, juce::Rectangle<float> area)
            {
                // Gives the larger hole only if it encloses the middle and the picture above is
                // opaque throughout it; otherwise just the middle, which is painted over later in
                // any case. Subtracting the position turns target pixels into the picture's own.
                const auto pixels = direct->pixelsWithin (area);
                return pixels.contains (middlePixels) && picture.isOpaqueOver (pixels - at) ? pixels : middlePixels;
            };
            const auto underWell = solidPart (layer.well, *wellAt, well.reduced (2.0f));
            const auto underRubber = solidPart (layer.rubber, *rubberAt, rubber.reduced (1.0f));
            // One answer for all the fills: either each of them can step over its hole, or all go
            // through the framework with the middle cut out of the clip.
            const bool around = direct->canFillAround (middlePixels) && direct->canFillAround (underWell) &&
                                direct->canFillAround (underRubber);
            const auto fill = [&] (const juce::Path& path, juce::Rectangle<int> hole)
            {
                if (around)
                    direct->fillAround (path, hole);
                else
                    g.fillPath (path);
            };
            const juce::Graphics::ScopedSaveState saved (g);
            if (!around)
                g.excludeClipRegion (middle);
            // From here the order is that of the plain path below: halo, well, lit well, rubber,
            // light, gradient, rim. Changing it in one place alone would make a pad look different
            // depending on the target it is drawn to.
            g.setColour (haloColour);
            fill (halo, underWell);
            direct->copyAround ({layer.well.picture(), *wellAt}, underRubber);
            g.setColour (litWellColour);
            fill (litWell, underRubber);
            direct->copyAround ({layer.rubber.picture(), *rubberAt}, middlePixels);
            g.setColour (litRubber);
            fill (shape, middlePixels);
            g.setGradientFill (litGradient);
            fill (shape, middlePixels);
            direct->copyAround ({layer.rim.picture(), *rimAt}, middlePixels);
        }
        // Fills the middle that the steps above left out, with the same stack of rubber, light,
        // gradient and rim.
        direct->blendLayers (middlePixels, {layer.rubber.picture(), *rubberAt}, litPixel, litRows,
                             {layer.rim.picture(), *rimAt});
        return;
    }

    {
        // The middle is cut out only for what lies under the rubber. The scope must end before the
        // rubber is drawn, or the centre of the pad would stay empty.
        const juce::Graphics::ScopedSaveState saved (g);
        g.excludeClipRegion (middle);
        g.setColour (haloColour);
        g.fillPath (halo);
        layer.well.draw (g, *this, wellArea, rectKey (0, well), paintWellPicture);
        g.setColour (litWellColour);
        g.fillPath (litWell);
    }
    layer.rubber.draw (g, *this, shadow, where, paintRubberPicture);
    paintLitRubber();
    layer.rim.draw (g, *this, rimArea, rimKey, paintRimAndFace);
}

// Drawn straight over the finished face and not into its picture, so hovering with a drag leaves
// the cached pictures valid.
void PadGrid::paintDropOverlay (juce::Graphics& g, juce::Rectangle<float> face, const juce::String& first,
                                bool replace) const
{
    const auto accent = ThemePalette::screen()[10];
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8)107));
    g.fillRoundedRectangle (face, 2.2f);
    g.setColour (accent);
    g.drawRoundedRectangle (face.reduced (1.0f), 2.2f, 2.5f);
    g.setFont (FontSet::font (bold, 15.0f));
    g.drawFittedText (first + "\n" + (replace ? "REPLACE" : "DROP HERE"), face.reduced (6.0f).toNearestInt(),
                      juce::Justification::centred, 2, 0.8f);
}

float PadGrid::ownLevel (int p, int pad, double t) const
{
    const auto& state = padLight[(size_t)PadTable::clampPad (pad)];
    const float flash = (float)std::exp (-(t - state.hitTime) / 120.0) * (0.35f + 0.65f * state.hitVelocity);
    float level = std::max (flash, std::min (0.9f * std::sqrt (std::max (0.0f, state.level)), 0.75f));
    if (pressedCell == p || keyLit[(size_t)p])
        level = std::max (level, 0.85f);
    return level;
}

// Collects what the pad's face shows. The sweep in refresh and paintPad both use it, so comparing
// looks compares the same facts that were painted.
PadGrid::PadFace PadGrid::describePad (int p) const
{
    auto& proc = services.processor();
    PadFace f;
    f.nameColour = cream.withAlpha ((juce::uint8)89);
    f.pad = activeBank() * PadTable::padsPerBank + p;
    // The record is copied under the lock and read afterwards, so the lock is not held while the
    // rest is worked out.
    PadRecord record;
    {
        const juce::ScopedLock lock (proc.padTable.getLock());
        record = proc.padTable.pad (f.pad);
    }
    const auto& palette = ThemePalette::get();
    // A stored colour of 0 means the pad has none of its own and takes the default for its cell.
    f.light = record.colour != 0 ? juce::Colour (record.colour) : padLightColour (p);
    f.selected = f.pad == services.selectedPad();
    f.broken = record.state == LoadState::fileMissing || record.state == LoadState::loadFailed;
    f.badge = services.padBadge (f.pad);
    f.keyLabel = services.instrumentKeyLabel (p);
    // The key label gives way to a badge and to a drag hovering over the pad, both of which need
    // the normal face beneath them.
    f.keyFace = f.keyLabel.isNotEmpty() && f.pad != dropHoverPad && f.badge.isEmpty();

    // Voice flags as chips along the top, as many as fit.
    const auto& pads = proc.padTable;
    const int row = PadTable::clampRow (f.pad);
    auto paramByName = [&pads, row] (const char* id) { return pads.param (row, paramIndexOf (id)); };
    // Parameters are stored as floats, so choices are rounded and switches compared with 0.5. The
    // order of these checks is the order of the chips, and when space runs out the later ones are
    // dropped.
    const int voice = juce::roundToInt (paramByName ("voicemode"));
    if (voice == 1)
        f.flags.add ("MONO");
    else if (voice == 2)
        f.flags.add ("POLY");
    if (const int choke = juce::roundToInt (paramByName ("choke")); choke > 0)
        f.flags.add ("C" + juce::String (choke));
    if (juce::roundToInt (paramByName ("loopmode")) > 0)
        f.flags.add ("LOOP");
    if (paramByName ("reverse") >= 0.5f)
        f.flags.add ("REV");
    if (paramByName ("chromatic") >= 0.5f)
        f.flags.add ("KEYS");
    if (juce::roundToInt (paramByName ("timemode")) == 1)
        f.flags.add ("STR");

    f.hasSample = pads.hasSample (row);
    // A voice alone is not enough: the level that refresh saw last must also be above silence.
    f.playing = pads.row (row).voiceCount.load() > 0 && padLight[(size_t)PadTable::clampPad (f.pad)].level > 0.001f;
    // A pending load comes before an error, and an error before the name, so reloading a broken
    // pad shows LOADING... at once. With none of the three the name stays empty.
    if (proc.padLoader.isLoadPending (f.pad))
    {
        f.name = "LOADING...";
        f.nameColour = palette[38];
    }
    else if (f.broken)
    {
        f.name = record.state == LoadState::fileMissing ? "MISSING" : "ERROR";
        f.nameColour = palette[25].brighter (0.3f);
    }
    else if (const auto shown = record.displayName(); shown.isNotEmpty())
    {
        f.name = shown;
        f.nameColour = cream;
    }

    // Names what is drawn into the rim's picture and nothing more. A key face shows neither flags,
    // sample nor name, so it leaves them out, and a change in them does not repaint its picture;
    // the word "key" keeps the two kinds of face apart.
    auto key = layerKey (layerKey (0, (std::uint64_t)f.selected), (std::uint64_t)f.broken);
    f.faceKey = f.keyFace ? layerKey (layerKey (key, "key"), f.keyLabel)
                          : layerKey (layerKey (layerKey (layerKey (key, f.flags.joinIntoString ("|")),
                                                          (std::uint64_t)f.hasSample),
                                                (std::uint64_t)f.playing),
                                      layerKey (layerKey (0, f.name), (std::uint64_t)f.nameColour.getARGB()));
    return f;
}

std::uint64_t PadGrid::PadFace::look() const noexcept
{
    // Adds what is drawn outside the cached face: the light's colour, the badge and the pad
    // number, on which the note name depends. Brightness is missing because refresh follows it on
    // its own.
    return layerKey (layerKey (layerKey (faceKey, (std::uint64_t)light.getARGB()), badge), (std::uint64_t)pad);
}

void PadGrid::paintPad (juce::Graphics& g, int p)
{
    auto& proc = services.processor();
    const auto described = describePad (p);
    const int pad = described.pad;
    const bool selected = described.selected, broken = described.broken, keyFace = described.keyFace;
    const bool hasSample = described.hasSample, playing = described.playing;
    const auto& badge = described.badge;
    const auto& keyLabel = described.keyLabel;
    const auto& flags = described.flags;
    const auto& name = described.name;
    const auto nameColour = described.nameColour;
    const auto key = described.faceKey;
    // A face painted only in part may still show its old look elsewhere: the next sweep paints it.
    paintedLook[(size_t)p] = g.getClipBounds().contains (lightArea (p)) ? described.look() : 0;
    const auto& palette = ThemePalette::get();
    const auto face = padFaceBounds (p).toFloat();
    const auto well = face.expanded (5.0f);

    // The labels stand on the case above the well, outside the cached pictures, and are drawn
    // again with each paint.
    drawPrintedText (g, "PAD " + juce::String (p + 1),
                     {well.getX(), well.getY() - 17.0f, 0.6f * well.getWidth(), 15.0f},
                     juce::Justification::centredLeft, 11.5f, palette[14]);
    const int noteIndex = proc.midiMapping.channelSelectsBank.load() ? p : pad;
    g.setFont (FontSet::font (semiBold, 11.0f));
    g.setColour (palette[15]);
    g.drawText (padNoteName (proc.midiMapping.padNotes[(size_t)noteIndex].load()),
                juce::Rectangle<float> (well.getRight() - 54.0f, well.getY() - 17.0f, 54.0f, 15.0f),
                juce::Justification::centredRight);

    auto light = described.light;
    const double t = now();
    float level = ownLevel (p, pad, t);
    const bool pressed = pressedCell == p || keyLit[(size_t)p];
    if (idleShow)
    {
        // The show replaces the pad's own colour altogether, but the brighter of the two levels
        // wins, so a hit still stands out while the show runs.
        const auto [colour, idleLevel] = idleLight (p, (t - idleStart) / 1000.0);
        light = colour;
        level = std::max (level, idleLevel);
    }

    // What the face shows over the rim; all of it goes into the rim's picture, so faceKey names
    // each thing it reads.
    const auto text = face.reduced (8.0f, 7.0f);
    const auto ledBox =
        juce::Rectangle<float> (7.0f, 7.0f).withCentre ({text.getRight() - 3.5f, text.getY() + 7.0f});

    paintPadBody (g, p, face, juce::jlimit (0.0f, 1.0f, level), light, pressed, key,
                  [&] (juce::Graphics& picture)
                  {
                      if (selected)
                          drawSelectionFrames (picture, well, palette[24], (juce::uint8)71);
                      if (broken)
                      {
                          picture.setColour (palette[25]);
                          picture.drawRoundedRectangle (face.reduced (2.0f), 1.2f, 2.0f);
                      }
                      if (keyFace)
                      {
                          // The label is split at its first space, with the note large in the
                          // middle and the rest small at the foot. Without a space the whole label
                          // counts as the note and the rest is empty.
                          const auto noteName = keyLabel.upToFirstOccurrenceOf (" ", false, false);
                          const auto rest = keyLabel.fromFirstOccurrenceOf (" ", false, false);
                          picture.setFont (FontSet::font (bold, 22.0f));
                          picture.setColour (juce::Colours::black.withAlpha ((juce::uint8)115));
                          picture.drawText (noteName, text.translated (0.0f, 1.0f), juce::Justification::centred);
                          picture.setColour (noteName.contains ("#") ? cream.withAlpha ((juce::uint8)219) : cream);
                          picture.drawText (noteName, text, juce::Justification::centred);
                          picture.setFont (FontSet::font (semiBold, 12.0f));
                          picture.setColour (palette[38].withAlpha ((juce::uint8)230));
                          picture.drawText (rest,
                                            text.withTrimmedTop (text.getHeight() - std::min (text.getHeight(), 16.0f)),
                                            juce::Justification::centred);
                          drawLed (picture, ledBox, palette[38], true);
                          // Leaves only the painting of the picture; chips, sample lamp and name
                          // belong to the normal face.
                          return;
                      }
                      const auto chipFont = FontSet::font (bold, 10.5f);
                      float x = text.getX();
                      for (const auto& flag : flags)
                      {
                          const float w = chipFont.getStringWidthFloat (flag) + 8.0f;
                          // Keeps 12 units free at the right for the lamp, which is 7 wide. The
                          // first chip that does not fit ends the row, even if a later one is
                          // shorter.
                          if (x + w > text.getRight() - 12.0f)
                              break;
                          const juce::Rectangle<float> chip (x, text.getY(), w, 15.0f);
                          picture.setColour (juce::Colours::black.withAlpha ((juce::uint8)82));
                          picture.fillRoundedRectangle (chip, 3.0f);
                          picture.setColour (cream.withAlpha ((juce::uint8)230));
                          picture.setFont (chipFont);
                          picture.drawText (flag, chip, juce::Justification::centred);
                          x += w + 3.0f;
                      }
                      drawLed (picture, ledBox, playing ? palette[38] : palette[36], hasSample);
                      drawName (picture, name,
                                text.withTrimmedTop (text.getHeight() - std::min (text.getHeight(), 34.0f)),
                                nameColour);
                  });
    if (keyFace)
        return;

    // The hold bar runs along the face's foot, below the name: it touches nothing in the picture.
    if (pad == pressedPad && !longPressFired && !padDragStarted && hasSample)
    {
        // Waits 0.15 s, so that a short tap shows no bar, and then fills in 1 / 2.2222 = 0.45 s:
        // empty at 150 ms, half full at 375 ms and full at 600 ms, when the long press fires.
        const float held = (float)juce::jlimit (0.0, 1.0, ((t - pressTime) / 1000.0 - 0.15) * 2.2222);
        if (held > 0.0f)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8)140));
            g.fillRoundedRectangle (face.getX() + 6.0f, face.getBottom() - 4.5f,
                                    (face.getWidth() - 12.0f) * held, 2.0f, 1.0f);
        }
    }

    if (pad == dropHoverPad)
    {
        paintDropOverlay (g, face,
                          dragSlice >= 0 ? "SLICE " + juce::String (dragSlice + 1)
                                         : (dragPad >= 0 ? "COPY SOUND" : "LOAD"),
                          hasSample);
        // While a drag hovers here its overlay takes the place of the badge.
        return;
    }
    if (badge.isNotEmpty())
    {
        const bool pick = badge == "PICK";
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (pick ? 46 : 122)));
        g.fillRoundedRectangle (face, 2.2f);
        g.setColour (ThemePalette::screen()[10]);
        g.setFont (FontSet::font (bold, pick ? 14.0f : 26.0f));
        g.drawText (pick ? (hasSample ? "REPLACE?" : "PUT HERE") : badge, face, juce::Justification::centred);
    }
}

void PadGrid::paintSampleSlot (juce::Graphics& g, int p)
{
    auto& proc = services.processor();
    auto& banks = proc.sampleBanks;
    const int slot = SampleBankTable::clampSlot (banks.getCurrentBank() * 16 + p);
    SampleSlot record;
    {
        // The copy also holds a reference to the asset, so the waveform can be drawn after the
        // lock is released even if the slot is changed meanwhile.
        const juce::ScopedLock lock (banks.getLock());
        record = banks.slot (slot);
    }
    const bool current = banks.getCurrentSlot() == slot;
    const bool loaded = record.state == LoadState::loaded && record.asset != nullptr;
    const auto& palette = ThemePalette::get();
    const auto face = padFaceBounds (p).toFloat();
    const auto well = face.expanded (5.0f);

    drawPrintedText (g, "SAMPLE " + sampleSlotName (slot),
                     {well.getX(), well.getY() - 17.0f, well.getWidth(), 15.0f},
                     juce::Justification::centredLeft, 11.5f, current ? gold : palette[14]);
    const bool pressed = p == pressedCell;
    // Pressed, current and loaded slots glow with falling strength; for the others level 0 leads
    // to the single dark picture. The word "slot" in the key matters because pads and slots use
    // the same cached layers of a cell.
    paintPadBody (g, p, face, pressed ? 0.9f : (current ? 0.85f : (loaded ? 0.22f : 0.0f)), gold, pressed,
                  layerKey (layerKey (0, "slot"), (std::uint64_t)current),
                  [&] (juce::Graphics& picture)
                  {
                      if (current)
                          drawSelectionFrames (picture, well, gold, (juce::uint8)89);
                  });

    const auto text = face.reduced (8.0f, 7.0f);
    if (loaded)
    {
        const auto& asset = *record.asset;
        // Leaves 18 units above for tempo and FX, and 34 below for the name. A face 102 high has
        // 88 for its text and 36 for the strip; on a low face the height comes out at 6 or less
        // and no waveform is drawn.
        const juce::Rectangle<int> strip ((int)text.getX(), (int)text.getY() + 18, (int)text.getWidth(),
                                          (int)text.getHeight() - 52);
        const int columns = strip.getWidth();
        if (strip.getHeight() > 6 && columns > 0 && asset.length > 0)
            if (const auto* level = miniWaveformLevel (asset, columns))
            {
                const float half = strip.getHeight() / 2.0f;
                // Quiet samples are drawn taller by dividing by their peak. The floor of 0.05
                // limits that to 20 times, so near silence does not look loud.
                const float peak = juce::jlimit (0.05f, 1.0f, asset.peak);
                const float middle = strip.getY() + half;
                g.setColour (cream.withAlpha ((juce::uint8) (current ? 191 : 115)));
                for (int k = 0; k < columns; ++k)
                {
                    // Finds the bins under column k. With 96000 frames, 120 columns and 256 frames
                    // to a bin, column 10 covers frames 8000 to 8799, which are bins 31 to 34. The
                    // product is taken in 64 bits because 30 million frames times 100 columns is
                    // already too much for an int.
                    const int first = (int)((juce::int64)asset.length * k / columns) / level->samplesPerBin;
                    // In a short sample a column may cover no whole frame and its end would fall
                    // before its start; the maximum makes it show at least its first bin.
                    const int last =
                        std::max (first, (int)((juce::int64)asset.length * (k + 1) / columns - 1) /
                                             level->samplesPerBin);
                    float v = 0.0f;
                    for (int b = first; b <= last && b < level->binCount; ++b)
                        v = std::max ({v, level->maximum[(size_t)b], -level->minimum[(size_t)b]});
                    const float a = std::min (v * half / peak, half);
                    const float h = std::max (1.0f, 2.0f * a);
                    g.fillRect ((float)(strip.getX() + k), middle - h / 2.0f, 1.0f, h);
                }
            }
        const double bpm = asset.bpm * asset.tempoFactor.load();
        // A tempo of 1 or less is not shown, which covers a sample whose tempo is 0.
        if (bpm > 1.0)
        {
            g.setFont (FontSet::font (bold, 10.5f));
            g.setColour (cream.withAlpha ((juce::uint8)204));
            g.drawText (juce::String (bpm, 1) + " BPM", text.withHeight (15.0f),
                        juce::Justification::centredLeft);
        }
        // Slots keep their parameters in the pad table too, in rows counted from firstSlotRow. One
        // switched-on module is enough for the FX mark.
        const int row = PadTable::firstSlotRow + slot;
        if (std::any_of (moduleOnParams.begin(), moduleOnParams.end(),
                         [&] (int index) { return proc.padTable.param (row, index) >= 0.5f; }))
        {
            const juce::Rectangle<float> chip (text.getRight() - 24.0f, text.getY(), 24.0f, 15.0f);
            g.setColour (juce::Colours::black);
            g.fillRoundedRectangle (chip, 3.0f);
            g.setColour (gold);
            g.setFont (FontSet::font (bold, 10.5f));
            g.drawText ("FX", chip, juce::Justification::centred);
        }
    }

    const auto nameArea = text.withTrimmedTop (text.getHeight() - std::min (text.getHeight(), 34.0f));
    const auto warning = palette[25].brighter (0.3f);
    switch (record.state)
    {
        case LoadState::empty:
            drawName (g, "EMPTY", nameArea, cream.withAlpha ((juce::uint8)77));
            break;
        case LoadState::loading:
            drawName (g, "LOADING...", nameArea, palette[38]);
            break;
        case LoadState::fileMissing:
            drawName (g, "MISSING  " + record.name, nameArea, warning);
            break;
        case LoadState::loadFailed:
            drawName (g, "ERROR  " + record.name, nameArea, warning);
            break;
        default:
            drawName (g, record.name, nameArea, cream);
    }

    // Drop targets are pad numbers of the active bank even while slots are shown, because they
    // come from padAt; so the cell is turned into a pad number and not into a slot.
    if (activeBank() * PadTable::padsPerBank + p == dropHoverPad)
        paintDropOverlay (g, face, "SAMPLE", record.state != LoadState::empty);
}

} // namespace tsr::ui
