// A module change asked for while the editor's refresh walk runs must not destroy the
// controls that walk may still visit: the FX page rebuilds once the walk is over.
#include "OnScreen.h"
#include "PanelFixture.h"
#include "ui/editor/RefreshList.h"
#include "ui/panels/FxPanel.h"

namespace
{
// A window shows a probe and the FX page; the probe's refresh switches the page to DELAY.
struct Switcher : juce::Component, tsr::ui::Refreshable
{
    void refresh() override
    {
        if (onRefresh != nullptr)
            onRefresh();
    }
    std::function<void()> onRefresh;
};

using FxRebuild = tsr::test::PanelFixture<tsr::ui::FxPanel>;

TEST_F (FxRebuild, ModuleChangeInsideTheWalkWaitsForItsEnd)
{
    TSR_SKIP_WITHOUT_WINDOWS();
    juce::Component window;
    window.setBounds (0, 0, 1000, 400);
    Switcher probe;
    window.addAndMakeVisible (probe);
    window.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 1000, 360);
    window.addToDesktop (0);
    window.setVisible (true);

    tsr::ui::RefreshList list;
    list.add (&probe);
    list.add (&panel);
    juce::Component::SafePointer<juce::Component> firstControl (panel.getControls().front().get());
    bool stillThere = false;
    probe.onRefresh = [&]
    {
        panel.showModule (8);
        stillThere = firstControl != nullptr;
    };
    list.refreshShowing();
    probe.onRefresh = nullptr;
    EXPECT_TRUE (stillThere);
    EXPECT_EQ (panel.getCurrentModule(), 0);

    machine.advance (1.0);
    EXPECT_EQ (panel.getCurrentModule(), 8);
    EXPECT_EQ (panel.getControls().size(), 9u);
    window.removeFromDesktop();
}

} // namespace
