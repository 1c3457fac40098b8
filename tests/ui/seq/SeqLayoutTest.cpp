// Where the sequencer panel puts its parts in the page layout and in the large layout, where
// the edit layer puts its header keys (squeezing UNDO first), and the panel's way back from the
// layer into its page.

#include "SeqTestSupport.h"

#include <array>

namespace tsr::test
{
namespace
{

using SeqLayout = SeqFixture;
using R = juce::Rectangle<int>;

TEST_F (SeqLayout, PageLayout)
{
    // All three right-hand rows end at x = 840. The knobs step by their width of 76 from 536, the
    // small keys are 73 wide with gaps of 4 (536 + 73 + 4 = 613), and the wide keys are 149 with a
    // gap of 6.
    const std::array<std::pair<juce::Component*, R>, 16> expected{{
        {&grid, {4, 2, 522, 256}},
        {&panel.getPatternStepper(), {536, 2, 66, 52}},
        {&panel.getBarsStepper(), {604, 2, 56, 52}},
        {&panel.getGridStepper(), {662, 2, 80, 52}},
        {&panel.getSwingKnob(), {536, 54, 76, 66}},
        {&panel.getHumanTimeKnob(), {612, 54, 76, 66}},
        {&panel.getHumanVelocityKnob(), {688, 54, 76, 66}},
        {&panel.getVelocityKnob(), {764, 54, 76, 66}},
        {&panel.getSnapKey(), {536, 122, 73, 30}},
        {&panel.getRecQuantizeKey(), {613, 122, 73, 30}},
        {&panel.getQuantizeKey(), {690, 122, 73, 30}},
        {&panel.getEditorKey(), {767, 122, 73, 30}},
        {&panel.getClearPadKey(), {536, 156, 149, 38}},
        {&panel.getClearAllKey(), {691, 156, 149, 38}},
        {&panel.getExportKey(), {536, 196, 149, 38}},
        {&panel.getDragKey(), {691, 196, 149, 38}},
    }};
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();
    // The readout is a painted box and no component, so it is checked apart from the table. It
    // starts 4 right of the GRID stepper (662 + 80 + 4 = 746) and ends at 840 like the rows below.
    EXPECT_EQ (panel.getReadoutBox(), R (746, 24, 94, 28));
    EXPECT_TRUE (panel.getEditorKey().isVisible());
}

TEST_F (SeqLayout, LargeLayout)
{
    // The mode is switched before the bounds are set, so the layout checked was made with both in
    // place. 832 by 710 is the content area of a layer of 856 by 776.
    panel.setExpanded (true);
    panel.setBounds (0, 0, 832, 710);
    // One entry fewer than in the page layout: the EDITOR key is hidden here, so its bounds are
    // not checked.
    const std::array<std::pair<juce::Component*, R>, 15> expected{{
        {&grid, {0, 0, 832, 570}},
        {&panel.getPatternStepper(), {0, 582, 70, 66}},
        {&panel.getBarsStepper(), {76, 582, 64, 66}},
        {&panel.getGridStepper(), {146, 582, 92, 66}},
        {&panel.getSwingKnob(), {408, 582, 70, 66}},
        {&panel.getHumanTimeKnob(), {478, 582, 70, 66}},
        {&panel.getHumanVelocityKnob(), {548, 582, 70, 66}},
        {&panel.getVelocityKnob(), {618, 582, 70, 66}},
        {&panel.getSnapKey(), {0, 660, 84, 40}},
        {&panel.getRecQuantizeKey(), {88, 660, 84, 40}},
        {&panel.getQuantizeKey(), {176, 660, 108, 40}},
        {&panel.getClearPadKey(), {302, 660, 104, 40}},
        {&panel.getClearAllKey(), {410, 660, 104, 40}},
        {&panel.getExportKey(), {532, 660, 120, 40}},
        {&panel.getDragKey(), {656, 660, 120, 40}},
    }};
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();
    EXPECT_EQ (panel.getReadoutBox(), R (248, 609, 148, 28));
    EXPECT_FALSE (panel.getEditorKey().isVisible());
    EXPECT_TRUE (grid.large);
}

TEST_F (SeqLayout, LayerHeaderAndContent)
{
    ui::SeqEditorLayer layer (services);
    struct Case
    {
        int width;
        std::array<int, 5> widths; // UNDO, REDO, ZOOM -, ZOOM +, FIT
    };
    // The widths follow from packing the keys from the right edge, 12 in, down to the MAIN SCREEN
    // key's end at 148. At 514 the right edge is 502; FIT, both ZOOM keys, REDO and their gaps (4,
    // 4, 16 and 4) leave 188, so UNDO gets 188 - 148 = 40. At 300, FIT leaves 288 - 60 - 4 = 224,
    // and ZOOM + gets 76.
    constexpr std::array cases{
        Case{856, {70, 70, 78, 78, 60}}, Case{514, {40, 70, 78, 78, 60}}, // UNDO squeezed first
        Case{440, {0, 40, 78, 78, 60}},  Case{300, {0, 0, 0, 76, 60}},    // FIT keeps its width to the last
        Case{210, {0, 0, 0, 0, 50}},
    };
    for (const auto& c : cases)
    {
        layer.setBounds (0, 0, c.width, 776);
        const std::array<int, 5> widths{layer.getUndoKey().getWidth(), layer.getRedoKey().getWidth(),
                                        layer.getZoomOutKey().getWidth(), layer.getZoomInKey().getWidth(),
                                        layer.getFitKey().getWidth()};
        EXPECT_EQ (widths, c.widths) << c.width;
    }
    // Wide again after the narrowest case, on the same layer: keys squeezed to nothing must get
    // their full width back.
    layer.setBounds (0, 0, 856, 776);
    EXPECT_EQ (layer.getHeader(), R (12, 0, 832, 46));
    EXPECT_EQ (layer.getMainScreenKey().getBounds(), R (12, 6, 136, 34));
    EXPECT_EQ (layer.getUndoKey().getBounds(), R (460, 6, 70, 34));
    EXPECT_EQ (layer.getRedoKey().getBounds(), R (534, 6, 70, 34));
    EXPECT_EQ (layer.getZoomOutKey().getBounds(), R (620, 6, 78, 34));
    EXPECT_EQ (layer.getZoomInKey().getBounds(), R (702, 6, 78, 34));
    EXPECT_EQ (layer.getFitKey().getBounds(), R (784, 6, 60, 34));
    EXPECT_EQ (layer.getContent(), R (12, 56, 832, 710));
}

// The shell's move, as the layer and the panel see it: into the layer large, and back into the
// page where it was, in its page layout with EDITOR showing.
TEST_F (SeqLayout, ThePanelGoesIntoTheLayerAndBackToItsPage)
{
    juce::Component page;
    page.setBounds (0, 0, 900, 300);
    juce::Component before, after;
    page.addAndMakeVisible (before);
    page.addAndMakeVisible (panel);
    page.addAndMakeVisible (after);
    // With a sibling on each side the panel's index is neither first nor last, so a return to the
    // wrong end would show.
    const int place = page.getIndexOfChildComponent (&panel);

    ui::SeqEditorLayer layer (services);
    layer.setBounds (0, 0, 856, 776);
    page.removeChildComponent (&panel);
    layer.addAndMakeVisible (panel);
    layer.setHostedPanel (&panel);
    panel.setExpanded (true);
    // The layer already has its bounds, and taking in a child does not resize it, so the layout is
    // run by hand.
    layer.resized();
    EXPECT_EQ (panel.getBounds(), layer.getContent());
    EXPECT_DOUBLE_EQ (grid.viewLength, 4.0);
    EXPECT_EQ (grid.getBounds(), R (0, 0, 832, 570));

    // Its keys reach the hosted grid.
    pattern().bars.store (4);
    // The bar count was stored straight into the pattern, so the grid is refreshed before zooming.
    // Four bars of 4 beats make a view of 16; ZOOM + shows two thirds of it, about 10.67 beats,
    // and ZOOM - undoes that.
    grid.refresh();
    layer.getZoomInKey().onClick();
    EXPECT_NEAR (grid.viewLength, 16.0 * 2.0 / 3.0, 1e-9);
    layer.getZoomOutKey().onClick();
    EXPECT_NEAR (grid.viewLength, 16.0, 1e-9);
    layer.getFitKey().onClick();
    EXPECT_DOUBLE_EQ (grid.viewLength, 16.0);
    add (0, 0);
    grid.addToSelection (0, 0);
    EXPECT_TRUE (layer.handleKey (juce::KeyPress (juce::KeyPress::escapeKey)))
        << "Esc clears the selection first";
    EXPECT_FALSE (layer.handleKey (juce::KeyPress (juce::KeyPress::escapeKey))) << "then it is the shell's";

    int closes = 0;
    layer.onClose = [&closes] { ++closes; };
    layer.getMainScreenKey().onClick();
    EXPECT_EQ (closes, 1);

    layer.removeChildComponent (&panel);
    panel.setExpanded (false);
    layer.setHostedPanel (nullptr);
    // The old index is passed to restore the order among the siblings. The bounds come last and by
    // hand, because a plain component does not lay out its children.
    page.addChildComponent (panel, place);
    panel.setBounds (0, 0, pageWidth, pageHeight);
    EXPECT_EQ (page.getIndexOfChildComponent (&panel), place);
    EXPECT_TRUE (panel.getEditorKey().isVisible());
    EXPECT_EQ (grid.getBounds(), R (4, 2, 522, 256));
    // The pattern still has 4 bars, so the page shows 8 of the 16 beats that the layer showed
    // whole.
    EXPECT_DOUBLE_EQ (grid.viewLength, 8.0) << "the page's default view";
    EXPECT_FALSE (layer.handleKey (juce::KeyPress (juce::KeyPress::deleteKey))) << "no hosted panel";
}

TEST_F (SeqLayout, UndoAndRedoKeysUseTheProcessorsHistory)
{
    ui::SeqEditorLayer layer (services);
    click (at (1.0, 0));
    ASSERT_EQ (lane (0).size(), 1u);
    layer.getUndoKey().onClick();
    EXPECT_TRUE (lane (0).empty());
    layer.getRedoKey().onClick();
    EXPECT_EQ (lane (0).size(), 1u);
    layer.getZoomInKey().onClick();     // no hosted panel: nothing
    layer.getMainScreenKey().onClick(); // no close hook: nothing
}

} // namespace
} // namespace tsr::test
