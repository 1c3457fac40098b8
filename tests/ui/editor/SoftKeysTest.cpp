// The soft keys beside the display: PLAY strikes the selected pad once, LOAD loads onto the
// selected pad as its tooltip says, RESAMPLE asks for a new bank when no pad is free, EXPORT
// shows the PROJECT page as its tooltip says; their tooltips promise no function keys, which are
// not bound to them. The sample editor's own LOAD loads into the sample banks, as its tooltip says.
#include "EditorTestSupport.h"
#include "EngineCommandLog.h"

namespace
{
using tsr::EngineCommand;
using tsr::test::SentCommand;
using SoftKeysTest = tsr::test::EditorFixture;

TEST_F (SoftKeysTest, TooltipsPromiseNoFunctionKeys)
{
    auto& e = open();
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE (e.getSoftKey (i).getTooltip().isNotEmpty()) << i;
        for (int f = 1; f <= 12; ++f)
            EXPECT_FALSE (e.getSoftKey (i).getTooltip().contains ("F" + juce::String (f) + ")")) << i;
    }
}

TEST_F (SoftKeysTest, PlayStrikesTheSelectedPadOnce)
{
    processor->padTable.setSelectedPad (7);
    auto& e = open();
    tsr::test::takeSentCommands (processor->samplerEngine);
    e.getSoftKey (1).onClick();
    const auto sent = tsr::test::takeSentCommands (processor->samplerEngine);
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0], (SentCommand{EngineCommand::noteOn, 7}));
    EXPECT_EQ (sent[1], (SentCommand{EngineCommand::noteOff, 7}));
}

TEST_F (SoftKeysTest, LoadOpensAChooserForTheSelectedPadAsItsTooltipSays)
{
    processor->padTable.setSelectedPad (4);
    auto& e = open();
    e.getSoftKey (3).onClick();
    ASSERT_EQ (machine.openChoosers(), 1);
    EXPECT_EQ (machine.chooserRequests().back().title, "Load audio into pad A05");
    EXPECT_TRUE (e.getSoftKey (3).getTooltip().contains ("onto the selected pad"));
    EXPECT_FALSE (e.getSoftKey (3).getTooltip().contains ("sample banks"));
}

TEST_F (SoftKeysTest, ResampleWithoutAFreePadAsksForABank)
{
    // The last pad of the last bank: there is no pad after it.
    const int last = processor->padTable.getNumBanks() * tsr::PadTable::padsPerBank - 1;
    processor->padTable.setSelectedPad (last);
    auto& e = open();
    e.getSoftKey (4).onClick();
    EXPECT_TRUE (e.getAskOverlay().isVisible());
}

TEST_F (SoftKeysTest, ExportShowsTheProjectPageAndPageKeysLightTheirPage)
{
    auto& e = open();
    e.getSoftKey (5).onClick();
    EXPECT_EQ (e.getCurrentPage(), 4);
    EXPECT_TRUE (e.getSoftKey (5).getTooltip().contains ("show the PROJECT page"));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (e.getPageKey (i).isLedLit(), i == 4) << i;
    e.getPageKey (1).onClick();
    EXPECT_EQ (e.getCurrentPage(), 1);
}

TEST_F (SoftKeysTest, TheSampleEditorsLoadLoadsIntoTheSampleBanksAsItsTooltipSays)
{
    processor->padTable.setSelectedPad (4);
    auto& e = open();
    auto* load = dynamic_cast<juce::Button*> (e.getSampleEditor().findControl ("LOAD"));
    ASSERT_NE (load, nullptr);
    load->onClick();
    ASSERT_EQ (machine.openChoosers(), 1);
    EXPECT_EQ (machine.chooserRequests().back().title, "Load samples");
    EXPECT_TRUE (load->getTooltip().contains ("into the sample banks"));
    EXPECT_FALSE (load->getTooltip().contains ("selected pad")) << load->getTooltip();
}

} // namespace
