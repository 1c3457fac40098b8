/*
 * Lists pictures of the pad and effects pages, each built by pageSubject() in two stages. The
 * first function sets parameters before the page exists; the second acts on the finished page,
 * after its first refresh, to open a module or imitate the mouse.
 */
#include "PageGallery.h"
#include "PageOnProcessor.h"

#include "ui/panels/FxPanel.h"
#include "ui/panels/PadPanel.h"

namespace tsr::snapshot
{
std::vector<SnapshotSubject> pageGallery()
{
    // Writes to row 0, the pad that PageServices reports as selected; another row would not be the
    // one shown.
    const auto set = [] (TSRProcessor& p, int index, float v) { p.padTable.setParam (0, index, v); };
    return {pageSubject<ui::PadPanel> ("padpage", [set] (TSRProcessor& p) { set (p, 19, 0.0f); }),
            pageSubject<ui::FxPanel> (
                "fxdrag", [set] (TSRProcessor& p) { set (p, 54, 1.0f); },
                [] (ui::FxPanel& panel)
                {
                    auto& strip = panel.getStrip();
                    strip.refresh();
                    // `x` is where the pointer is and `down` where it was pressed, both in the
                    // strip's coordinates at height 30.
                    const auto at = [&strip] (float x, float down)
                    {
                        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {x, 30.0f},
                                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f,
                                                 0.0f, 0.0f, 0.0f, 0.0f, &strip, &strip, juce::Time(), {down, 30.0f},
                                                 juce::Time(), 1, false);
                    };
                    strip.mouseDown (at (290.0f, 290.0f));
                    // Drags 220 pixels to the left. No mouseUp() follows, so the strip is drawn
                    // with the drag still under way.
                    strip.mouseDrag (at (70.0f, 290.0f));
                }),
            pageSubject<ui::FxPanel> ("fxcolor", [set] (TSRProcessor& p) { set (p, 61, 1.0f); },
                                      [] (ui::FxPanel& panel) { panel.showModule (4); }),
            pageSubject<ui::FxPanel> ("fxcoloradv", [set] (TSRProcessor& p) { set (p, 61, 1.0f); },
                                      [] (ui::FxPanel& panel)
                                      {
                                          panel.showModule (4);
                                          panel.getAdvancedKey().setToggleState (true, juce::dontSendNotification);
                                          // The toggle was set without notification, so its
                                          // handler is called by hand to make the page follow.
                                          panel.getAdvancedKey().onClick();
                                      }),
            pageSubject<ui::FxPanel> ("fxdelay", [set] (TSRProcessor& p) { set (p, 96, 1.0f); },
                                      [] (ui::FxPanel& panel) { panel.showModule (8); }),
            pageSubject<ui::FxPanel> (
                "fxcomp",
                [set] (TSRProcessor& p)
                {
                    set (p, 45, 1.0f);
                    // Stands in for a running compressor.
                    p.padTable.row (0).gainReduction.store (7.4f);
                },
                [] (ui::FxPanel& panel)
                {
                    panel.showModule (2);
                    // The refresh made by pageSubject() came before this module was shown, so the
                    // reading needs another.
                    panel.refresh();
                })};
}

} // namespace tsr::snapshot
