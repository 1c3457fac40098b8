// Where everything sits on the 1400 by 900 face. The layout runs once; a resize only scales
// the chassis, so nothing here ever runs again for the same editor.
#include "TSREditor.h"

#include "ui/editor/KeyLegends.h"
#include "ui/look/Wordmark.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace tsr
{
namespace
{
/** The areas of the face, in ChassisArea order. */
constexpr int areaTable[TSREditor::numChassisAreas][4] = {{768, 78, 92, 310},   // soft-key column
                                                          {0, 0, 1400, 58},     // top strip
                                                          {20, 64, 856, 338},   // display block
                                                          {20, 416, 250, 124},  // page-key block
                                                          {282, 416, 392, 124}, // region block
                                                          {682, 410, 194, 134}, // DATA block
                                                          {20, 548, 856, 290},  // page block
                                                          {20, 842, 856, 52},   // performance strip
                                                          {896, 66, 352, 96},   // repeat block
                                                          {1254, 62, 126, 104}, // volume block
                                                          {896, 170, 484, 46},  // bank row
                                                          {896, 222, 484, 518}, // pad block
                                                          {896, 748, 484, 86},  // pad info block
                                                          {20, 62, 856, 776},   // left column
                                                          {690, 14, 196, 30}};  // top readout

/** One control of a row or a stack: how much room it takes along the run, and the gap that
    follows it. */
struct Slot
{
    juce::Component* control;
    int length;
    int gapAfter;
};

/** Places controls left to right from x, all at y with one height; returns the x after the
    last one. */
int placeRow (int x, int y, int height, std::initializer_list<Slot> slots)
{
    for (const auto& slot : slots)
    {
        slot.control->setBounds (x, y, slot.length, height);
        x += slot.length + slot.gapAfter;
    }
    return x;
}

/** Places controls top to bottom from y, all at x with one width. */
void placeStack (int x, int y, int width, std::initializer_list<Slot> slots)
{
    for (const auto& slot : slots)
    {
        slot.control->setBounds (x, y, width, slot.length);
        y += slot.length + slot.gapAfter;
    }
}

juce::Rectangle<float> screwAt (float x, float y, float radius)
{
    return {x - radius, y - radius, 2.0f * radius, 2.0f * radius};
}
} // namespace

void TSREditor::layoutChassis()
{
    for (int i = 0; i < numChassisAreas; ++i)
        layoutAreas[(size_t)i] = {areaTable[i][0], areaTable[i][1], areaTable[i][2], areaTable[i][3]};
    auto area = [this] (ChassisArea a) { return layoutAreas[(size_t)a]; };

    // The wordmark's own width decides how much of the top strip answers a click on the logo.
    logoHotspot.setBounds (18, 6, (int)(ui::wordmarkWidth() + 10.0f) + 10, 46);
    placeRow (902, 12, 36,
              {{&polyKey, 84, 8},
               {&clipGuardKey, 110, 8},
               {&midiOutKey, 100, 8},
               {&keysKey, 80, 8},
               {&lcdKey, 72, 0}});

    // The display takes the block less its margins and the soft-key column at its right.
    const auto displayBlockArea = area (displayBlock);
    auto screen = displayBlockArea.reduced (16, 14);
    const auto softColumn = screen.removeFromRight (92);
    screen.removeFromRight (12);
    display.setBounds (screen);
    const auto stacked = [this] (size_t place) { return softKeys[ui::softKeyStack[place]]; };
    placeStack (softColumn.getX(), displayBlockArea.getY() + 16, softColumn.getWidth(),
                {{stacked (0), 54, 13},
                 {stacked (1), 46, 6},
                 {stacked (2), 46, 13},
                 {stacked (3), 38, 5},
                 {stacked (4), 38, 5},
                 {stacked (5), 38, 0}});

    // The job strip sits low inside the screen, clear of its edges.
    const int stripHeight = std::min (screen.getHeight(), 38);
    jobStrip.setBounds (screen.getX() + 60, screen.getBottom() - stripHeight - 30, screen.getWidth() - 120,
                        stripHeight - 4);

    // Page keys: three columns, two rows; each key leaves room for its legend below.
    const auto keyBlock = area (pageKeyBlock);
    const int column = keyBlock.getWidth() / 3;
    const int row = (keyBlock.getHeight() - 16) / 2;
    for (int i = 0; i < pageKeys.size(); ++i)
        pageKeys[i]->setBounds (keyBlock.getX() + (i % 3) * column + 6, keyBlock.getY() + (i / 3) * row + 17,
                                column - 12, row - 2);

    // Region START above END: a jog, then its fader and its field centred on the jog.
    const auto region = area (regionBlock);
    constexpr int jogSize = 53, fieldHeight = 30;
    for (const bool end : {false, true})
    {
        const int y = region.getY() + 16 + (end ? jogSize : 0);
        auto& field = end ? regionEndField : regionStartField;
        const int x =
            placeRow (region.getX() + 60, y, jogSize, {{end ? &regionEndJog : &regionStartJog, jogSize, 8}});
        const int fieldX = placeRow (x, y + (jogSize - fieldHeight) / 2, fieldHeight,
                                     {{end ? &regionEndFader : &regionStartFader, 119, 8}});
        field.setBounds (fieldX, y + (jogSize - fieldHeight) / 2, region.getRight() - 8 - fieldX,
                         fieldHeight);
    }

    const auto data = area (dataBlock);
    dataWheel.setBounds (data.getX(), data.getY() + 19, 112, 112);
    cursorPad.setBounds (data.getRight() - 78, data.getY() + 38, 78, 78);

    // The pages share the page block below its 24 high title band; a page that the
    // sequencer layer holds stays where the layer put it.
    const auto pages = area (pageBlock);
    for (int i = 0; i < 6; ++i)
        if (auto* page = getPage (i); page != nullptr && page->getParentComponent() == &chassis)
            page->setBounds (pagePanelBounds());
    placeRow (pages.getX() + 406, pages.getY() + 1, 24,
              {{&playWithFxKey, 132, 4}, {&fxStopKey, 70, 8}, {&padChainKey, 206, 0}});

    // The performance strip: the small controls stand on its floor, the keys fill its height.
    const auto strip = area (performanceStrip);
    int x = placeRow (strip.getX(), strip.getBottom() - 32, 30, {{&noteVariation, 122, 6}});
    x = placeRow (x, strip.getBottom() - 52, 50, {{&targetStepper, 84, 12}});
    x = placeRow (x, strip.getY(), strip.getHeight(),
                  {{&recKey, 74, 6},
                   {&overdubKey, 70, 12},
                   {&stopKey, 62, 6},
                   {&playKey, 76, 6},
                   {&fromStartKey, 70, 12},
                   {&tapTempoKey, 62, 6},
                   {&clickKey, 50, 8}});
    placeRow (x, strip.getBottom() - 32, 30, {{&tempoField, strip.getRight() - x, 0}});

    const auto repeat = area (repeatBlock);
    x = placeRow (repeat.getX() + 14, repeat.getY() + 17, 70,
                  {{&maxVelocityKey, 74, 8}, {&sixteenStepsKey, 74, 8}, {&noteRepeatKey, 74, 10}});
    rateStepper.setBounds (x, repeat.getY() + 28, 76, 50);

    const auto volume = area (volumeBlock);
    mainVolume.setBounds (volume.withWidth (94));
    placeRow (volume.getX() + 100, volume.getY() + 18, 80, {{&meterLeft, 11, 4}, {&meterRight, 11, 0}});

    // The bank row leaves its left end free for the BANK legend.
    const auto bank = area (bankRow);
    placeRow (bank.getX() + 92, bank.getY() + 3, 40,
              {{&bankPreviousKey, 40, 6},
               {bankKeys[0], 57, 6},
               {bankKeys[1], 57, 6},
               {bankKeys[2], 57, 6},
               {bankKeys[3], 57, 8},
               {&bankNextKey, 40, 12},
               {&bankAddKey, 40, 0}});

    // The pad block: the instrument keys in its top band, the grid below with a thin margin.
    const auto pads = area (padBlock);
    placeRow (pads.getX() + 18, pads.getY() + 8, 28,
              {{&instrumentKey, 114, 6},
               {&keepLengthKey, 104, 86},
               {&octaveDownKey, 66, 6},
               {&octaveUpKey, 66, 0}});
    padGrid.setBounds (pads.getX() + 9, pads.getY() + 35, pads.getWidth() - 18, pads.getHeight() - 40);

    // The pad action keys stand under the pad info block, as wide as the pad column.
    const auto info = area (padInfoBlock);
    placeRow (info.getX(), info.getBottom() + 16, 44,
              {{&loadKey, 86, 5},
               {&newKey, 72, 5},
               {&trimKey, 76, 12},
               {&copyKey, 72, 5},
               {&pasteKey, 72, 7},
               {&clearKey, 72, 0}});

    sampleEditor.setBounds (area (leftColumn));
    seqLayer.setBounds (area (leftColumn));
    for (auto* overlay : std::initializer_list<juce::Component*>{&aboutOverlay, &updateOverlay, &askOverlay})
        overlay->setBounds (0, 0, chassisWidth, chassisHeight);
}

std::vector<ui::MouldFeature> TSREditor::mouldFeatures() const
{
    using Feature = ui::MouldFeature;
    const auto top = layoutAreas[(size_t)topStrip].toFloat();
    const auto pages = layoutAreas[(size_t)pageBlock].toFloat();
    const auto pads = layoutAreas[(size_t)padBlock].toFloat();

    std::vector<Feature> features{
        {{top.getX(), top.getBottom(), top.getWidth(), 1.0f}, Feature::engravedGroove, 0.0f},
        {pages, Feature::screenWindow, 10.0f},
        {pads, Feature::raisedCard, 14.0f}};
    auto screw = [&features] (float x, float y, float radius) {
        features.push_back ({screwAt (x, y, radius), Feature::screwHead, 0.0f});
    };

    using Centre = std::pair<float, float>;
    const float w = (float)chassisWidth, h = (float)chassisHeight;
    for (const auto& [x, y] : {Centre{11.0f, 11.0f}, Centre{w - 11.0f, 11.0f}, Centre{11.0f, h - 11.0f},
                               Centre{w - 11.0f, h - 11.0f}})
        screw (x, y, 5.5f);
    for (const auto& [x, y] :
         {Centre{pads.getX() + 9.0f, pads.getY() + 9.0f}, Centre{pads.getRight() - 9.0f, pads.getY() + 9.0f},
          Centre{pads.getX() + 9.0f, pads.getBottom() - 8.0f},
          Centre{pads.getRight() - 9.0f, pads.getBottom() - 8.0f}})
        screw (x, y, 4.5f);
    screw (pages.getX() + 9.0f, pages.getY() + 9.0f, 4.0f);
    screw (pages.getRight() - 9.0f, pages.getY() + 9.0f, 4.0f);
    return features;
}

} // namespace tsr
