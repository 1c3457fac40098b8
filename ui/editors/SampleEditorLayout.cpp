#include "SampleEditor.h"

namespace tsr::ui
{
namespace
{
/** Hands out widths from the left of a row, each cut to what is left. */
struct RowCutter
{
    int x, right;

    int take (int width)
    {
        const int w = std::max (0, std::min (width, right - x));
        const int at = x;
        x += w;
        return at;
    }
    void gap (int g) { x = std::min (right, x + g); }
    int rest() const { return std::max (0, right - x); }
};
} // namespace

void SampleEditor::resized()
{
    const int w = getWidth(), h = getHeight();

    // Header: MAIN SCREEN, TRIM and CHOP from the left, LOAD to UNDO from the right.
    headerArea = {12, 0, w - 24, std::min (h, 46)};
    const int keyY = headerArea.getY() + 6, keyH = headerArea.getHeight() - 12;
    {
        RowCutter left{headerArea.getX(), headerArea.getRight()};
        for (auto [key, width, gap] :
             {std::tuple{&mainScreenKey, 136, 18}, {&trimKey, 96, 6}, {&chopKey, 96, 0}})
        {
            const int x = left.take (width);
            key->setBounds (x, keyY, left.x - x, keyH);
            left.gap (gap);
        }
        int right = headerArea.getRight();
        for (auto [key, width, gap] : {std::tuple{&loadKey, 76, 16},
                                       {&fitKey, 60, 4},
                                       {&zoomInKey, 78, 4},
                                       {&zoomOutKey, 78, 16},
                                       {&redoKey, 70, 4},
                                       {&undoKey, 70, 0}})
        {
            const int cut = std::max (0, std::min (width, right - left.x));
            key->setBounds (right - cut, keyY, cut, keyH);
            right = std::max (left.x, right - cut - gap);
        }
    }

    // The screen: info line, waveform, overview, slice strip (CHOP) and status line.
    const int screenTop = headerArea.getBottom() + 4;
    screenArea = {12, screenTop, w - 24, std::max (0, std::min (h - screenTop, 416))};
    {
        const int x = screenArea.getX() + 16, width = screenArea.getWidth() - 32;
        int top = screenArea.getY() + 14 + 26;
        int bottom = screenArea.getBottom() - 22 - 14;
        if (mode == chop)
        {
            sliceStrip.setBounds (x, bottom - 69, width, 69);
            bottom -= 69 + 6;
        }
        overview.setBounds (x, bottom - 30, width, 30);
        bottom -= 30 + 6;
        waveform.setBounds (x, top, width, std::max (0, bottom - top));
    }

    // Three equal rows of controls under the screen.
    const int rowsTop = screenArea.getBottom() + 8;
    const int rowHeight = std::max (0, h - rowsTop) / 3;
    for (int i = 0; i < 3; ++i)
        controlRows[(size_t)i] = {12, rowsTop + i * rowHeight, w - 24, rowHeight};

    layoutControls();
    updateWaveMarkers();
}

void SampleEditor::layoutControls()
{
    // Inside a row, controls start 24 pixels in from each side; each kind has its own height
    // and top.
    enum Kind
    {
        tall,  // steppers, knobs, nudge fields, switches
        key,   // 40 high
        field, // value fields, 28 high
        low    // the SLICES / RANGE field, a little lower
    };
    struct Item
    {
        juce::Component* c;
        int kind;
        int width; // -1: the rest
        int gap;
    };
    auto place = [] (juce::Rectangle<int> row, std::initializer_list<Item> items)
    {
        const int inner = row.getHeight() - 31;
        RowCutter cut{row.getX() + 24, row.getRight() - 24};
        for (const auto& item : items)
        {
            const int x = cut.take (item.width < 0 ? cut.rest() : item.width);
            const int w = cut.x - x;
            switch (item.kind)
            {
                case tall:
                    item.c->setBounds (x, row.getY() + 20, w, std::max (0, inner));
                    break;
                case key:
                    item.c->setBounds (x, row.getY() + 35 + (inner - 55) / 2, w, 40);
                    break;
                case field:
                    item.c->setBounds (x, row.getY() + 35 + (inner - 43) / 2, w, 28);
                    break;
                default:
                    item.c->setBounds (x, row.getY() + 41 + (inner - 55) / 2, w, 28);
                    break;
            }
            cut.gap (item.gap);
        }
    };
    const auto& [r1, r2, r3] = controlRows;
    const auto rest = [] (juce::Rectangle<int> row, int used)
    { return std::max (0, row.getWidth() - 48 - used); };

    // CHOP: DETECT, APPLY, DISCARD and CLEAR ALL share what row 1 leaves; TO SEQ and DRAG MIDI
    // what row 3 leaves. CONFIRM and CANCEL stand where ALL SLICES TO PADS and CLICK PADS are.
    const int each = (rest (r1, 104 + 8 + 92 + 8 + 72 + 8 + 92 + 4 + 70 + 10) - 18) / 4;
    place (r1, {{&modeStepper, tall, 104, 8},
                {&gridStepper, tall, 92, 8},
                {&sensKnob, tall, 72, 8},
                {&bpmField, field, 92, 4},
                {&detectedStepper, tall, 70, 10},
                {&detectKey, key, each, 6},
                {&applyKey, key, each, 6},
                {&discardKey, key, each, 6},
                {&clearAllKey, key, -1, 0}});
    place (r2, {{&markerField, tall, 240, 14},
                {&addKey_, key, 74, 8},
                {&deleteKey, key, 84, 14},
                {&snapGridKey, key, 108, 8},
                {&snapZeroKey, key, 120, 14},
                {&slicesField, low, -1, 0}});
    place (r3, {{&playSliceKey, key, 100, 8},
                {&allToPadsKey, key, 142, 6},
                {&clickPadsKey, key, 98, 6},
                {&rangeToPadKey, key, 110, 6},
                {&tapChopKey, key, 98, 12},
                {&toSeqKey, key, (rest (r3, 100 + 8 + 142 + 6 + 98 + 6 + 110 + 6 + 98 + 12) - 6) / 2, 6},
                {&dragMidiKey, key, -1, 0}});
    confirmKey.setBounds (allToPadsKey.getBounds());
    cancelKey.setBounds (clickPadsKey.getBounds());

    // TRIM: the four keys of row 3 take 17, 21 and 32 percent of what is left less 24.
    place (r1, {{&startField, tall, 236, 14},
                {&endField, tall, 236, 14},
                {&lengthField, field, 132, 14},
                {&trimSnapKey, key, 128, 0}});
    place (r2, {{loopModeSwitch.get(), tall, 108, 14},
                {&loopStartField, tall, 236, 14},
                {&loopEndField, tall, 236, 14},
                {&loopRegionKey, key, 128, 0}});
    const int r = rest (r3, 70 + 6 + 70 + 10 + 92 + 14);
    place (r3, {{fadeInKnob.get(), tall, 70, 6},
                {fadeOutKnob.get(), tall, 70, 10},
                {reverseSwitch.get(), tall, 92, 14},
                {&playKey, key, (r * 17 - 408) / 100, 8},
                {&wholeFileKey, key, (r * 21 - 504) / 100, 8},
                {&copyToPadKey, key, (r * 32 - 768) / 100, 8},
                {&chopRegionKey, key, -1, 0}});
}

} // namespace tsr::ui
