/*
 * Prints the gesture reference from a fixed table and places three keys beneath it. Painting and
 * entriesShown both go through layoutColumn, so the count matches what is drawn at the same size.
 * The keys only report a page number through onOpenPage; opening the overlay is left to whoever
 * sets it.
 */
#include "HelpPanel.h"

#include "ui/look/FontSet.h"
#include "ui/look/ScreenFaces.h"
#include "ui/look/ThemePalette.h"

namespace tsr::ui
{

// The first '|' of an entry ends the gesture, which is printed in another font and colour than the
// description. A null may stand only after a column's last entry, because layoutColumn stops at
// the first one.
const std::array<HelpPanel::Column, 4> HelpPanel::columns{{
    {"PLAY",
     {"Click a pad|: plays it (hit higher = louder) and selects it.",
      "Hold a pad|: edit its sample. Drag it onto another pad: copy.",
      "Right-click a pad|: load, chop, colour, copy, rename...",
      "INSTRUMENT|: the pads play the selected sound as keys, OCT -/+.",
      "LOAD|puts files in the sample banks: hold Ctrl to see them on the pads."}},
    {"TRIM & CHOP",
     {"TRIM key|: start, end and loop of the selected pad.",
      "Ctrl+click a sample|: it opens in CHOP; drag its slices onto pads.",
      "TAP CHOP|: four clicks, then hit pads while it plays - every hit cuts.",
      "Ctrl+Z / Ctrl+Y|: undo / redo loads, trims and slices.", "Delete|: takes the sample off the selected pad."}},
    {"CONTROLS",
     {"Drag a knob|(SHIFT = fine), double-click = default.",
      "Touch a control|, then turn DATA or press CURSOR left / right.",
      "CURSOR up / down|: previous / next pad.", "Right-click a knob|: MIDI learn or host macro.",
      "FX|: the pad's own chain; after Ctrl+click on a sample, the sample's chain."}},
    {"MIDI & DAW",
     {"Pads play notes 36-51|(change them in MIDI).", "MIDI OUT|sends pad and sequencer notes to the DAW.",
      "DRAG MIDI|(SEQ) drops the pattern into the DAW.", "FX tiles|: drag to reorder, the blue line shows where.",
      nullptr}},
}};

HelpPanel::HelpPanel (EditorServices& s) : services (s)
{
    const std::pair<HardwareButton*, int> keys[]{{&aboutKey, 0}, {&legalKey, 1}, {&licencesKey, 2}};
    for (const auto& [key, page] : keys)
    {
        // The page is copied into the callback, since the keys table and the loop variable are
        // gone by the time a key is clicked.
        key->onClick = [this, page = page]
        {
            if (onOpenPage != nullptr)
                onOpenPage (page);
        };
        addAndMakeVisible (key);
    }
}

HelpPanel::~HelpPanel() {}

std::pair<juce::String, juce::String> HelpPanel::splitEntry (const juce::String& entry)
{
    const int bar = entry.indexOfChar ('|');
    // An entry without a bar is all gesture, with an empty description.
    if (bar < 0)
        return {entry, {}};
    auto description = entry.substring (bar + 1);
    // "LOAD|puts files" becomes "LOAD" and " puts files", while "FX|: the pad's own chain" keeps
    // its colon tight against the gesture.
    if (!description.startsWithChar (':') && !description.startsWithChar (','))
        description = " " + description;
    return {entry.substring (0, bar), description};
}

void HelpPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    int left = std::max (w - 8, 0);
    // The keys are at most 40 high and end 2 above the bottom edge; a panel 20 high gives them 16,
    // starting at y = 2.
    const int kh = std::min (std::max (h - 4, 0), 40);
    const int y = h - 2 - kh;
    int x = 4;
    // Hands out width from the left until none remains, so the rightmost key shrinks first. The
    // full row needs 214 + 10 + 172 + 10 + 206 = 612, a panel 620 wide. At 500 wide the last key
    // gets 86, and no width ever goes negative.
    const auto take = [&x, &left] (int size)
    {
        const int taken = std::min (size, left);
        const int start = x;
        x += taken;
        left -= taken;
        return std::pair (start, taken);
    };
    const std::pair<HardwareButton*, int> keys[]{{&aboutKey, 214}, {&legalKey, 172}, {&licencesKey, 206}};
    for (const auto& [key, width] : keys)
    {
        if (key != &aboutKey)
            take (10);
        const auto [kx, kw] = take (width);
        key->setBounds (kx, y, kw, kh);
    }
}

juce::Rectangle<float> HelpPanel::columnArea (int column) const
{
    // The text ends 50 above the bottom edge, which leaves 8 free over keys of full height.
    const juce::Rectangle<float> text (4.0f, 2.0f, (float)std::max (getWidth() - 8, 0),
                                       (float)std::max (getHeight() - 52, 0));
    // Three gaps of 10 separate the four columns: a panel 838 wide gives (830 - 30) / 4 = 200
    // each, starting at x = 4, 214, 424 and 634.
    const float cw = (text.getWidth() - 30.0f) / 4.0f;
    return {text.getX() + (float)column * (cw + 10.0f), text.getY(), cw, text.getHeight()};
}

int HelpPanel::layoutColumn (int column, juce::Graphics* g) const
{
    const auto& palette = ThemePalette::get();
    const auto box = columnArea (column);
    // The 22 at the top leaves room for the section title that paint draws in the same box.
    const juce::Rectangle<float> area (box.getX() + 12.0f, box.getY() + 22.0f, box.getWidth() - 24.0f,
                                       box.getHeight() - 30.0f);
    float y = area.getY();
    int shown = 0;
    for (const char* entry : columns[(size_t)column].entries)
    {
        if (entry == nullptr)
            break;
        const auto [gesture, description] = splitEntry (entry);
        juce::AttributedString text;
        text.append (gesture, FontSet::font (1, 13.5f), palette[6]);
        text.append (description, FontSet::font (0, 13.5f), palette[7]);
        text.setWordWrap (juce::AttributedString::byWord);
        juce::TextLayout layout;
        // The 14 taken off is the indent behind the bullet. The floor of 1 keeps the wrap width
        // positive in a very narrow panel.
        layout.createLayout (text, std::max (area.getWidth() - 14.0f, 1.0f));
        // Stopping here, rather than trying the next entry, keeps the printed ones an unbroken run
        // from the top, even if a later, shorter one would fit.
        if (y + layout.getHeight() > area.getBottom())
            break; // an entry is printed whole or not at all
        if (g != nullptr)
        {
            g->setColour (palette[10].withAlpha (0.85f));
            g->fillEllipse (area.getX() + 1.0f, y + 6.5f, 5.0f, 5.0f);
            layout.draw (*g, {area.getX() + 14.0f, y, area.getWidth() - 14.0f, layout.getHeight()});
        }
        y += layout.getHeight() + 8.0f;
        ++shown;
    }
    return shown;
}

int HelpPanel::entriesShown (int column) const
{
    return layoutColumn (column, nullptr);
}

void HelpPanel::paint (juce::Graphics& g)
{
    for (int i = 0; i < (int)columns.size(); ++i)
    {
        drawSectionTitle (g, columnArea (i), columns[(size_t)i].title);
        layoutColumn (i, &g);
    }
}

} // namespace tsr::ui
