// The About overlay's pages, tabs, keys and clicks, and its card and tabs on a small editor.
#include "OverlayTestSupport.h"
#include "update/overlays/AboutOverlay.h"

#include <array>

namespace
{
using tsr::test::pressAt;
using tsr::ui::AboutOverlay;

/** An About overlay over the 1400 by 900 chassis, shown. */
class AboutPagesTest : public ::testing::Test
{
protected:
    AboutPagesTest()
    {
        about.setBounds (0, 0, 1400, 900);
        about.setVisible (true);
    }

    // The index of the selected tab, or -1 for none. The loop includes CLOSE at index 3, so a
    // selected CLOSE would show up as a page mismatch in the caller.
    int selectedTab()
    {
        int selected = -1;
        for (int i = 0; i < 4; ++i)
            if (about.getTab (i).selected)
            {
                EXPECT_EQ (selected, -1) << "two tabs selected";
                selected = i;
            }
        return selected;
    }

    // The order matters: the environment is installed before the overlay is built, and the overlay
    // is destroyed first, while the environment still stands.
    tsr::test::FakeEnvironment machine;
    tsr::ui::EditorEnvironment::ScopedEnvironment installed{machine};
    AboutOverlay about;
};

TEST_F (AboutPagesTest, SetPageClampsAndShowsThatPageAlone)
{
    struct Case
    {
        int asked, shown;
    };
    // There are three pages but four tabs: 3 is the index of CLOSE, not of a page, so it clamps to
    // 2 like any larger number.
    constexpr std::array<Case, 6> cases{{{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {7, 2}}};
    for (const auto& c : cases)
    {
        about.setPage (c.asked);
        EXPECT_EQ (about.getPage(), c.shown) << c.asked;
        EXPECT_EQ (selectedTab(), c.shown);
        EXPECT_EQ (about.getCheckKey().isVisible(), c.shown == 0);
        EXPECT_EQ (about.getViewport().isVisible(), c.shown != 0);
        EXPECT_EQ (about.getViewport().getViewedComponent(),
                   c.shown == 0 ? nullptr : static_cast<juce::Component*> (&about.getTextPage (c.shown)));
    }
}

TEST_F (AboutPagesTest, TabCyclesThePagesAndOnlyPlainTabAndEscapeAreTaken)
{
    about.setPage (0);
    // From page 0, the third Tab wraps from 2 back to 0 and the fourth shows that the cycle goes
    // on; CLOSE is never a stop.
    const std::array<int, 4> expected{1, 2, 0, 1};
    for (const int page : expected)
    {
        EXPECT_TRUE (about.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
        EXPECT_EQ (about.getPage(), page);
    }
    EXPECT_FALSE (about.keyPressed (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (about.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (
        about.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0)));
    EXPECT_FALSE (about.keyPressed (juce::KeyPress ('a')));
    // Page 1 is where the last plain Tab led, so the refused keys above neither turned the page
    // nor closed the overlay.
    EXPECT_EQ (about.getPage(), 1);
    EXPECT_TRUE (about.isVisible());

    // Comes last because it hides the overlay.
    EXPECT_TRUE (about.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (about.isVisible());
}

TEST_F (AboutPagesTest, TheTabsPickPagesAndCloseCloses)
{
    // Going down from 2 makes the second and third clicks real page changes, whichever page was
    // shown at the start.
    for (int i = 2; i >= 0; --i)
    {
        tsr::test::click (about.getTab (i));
        EXPECT_EQ (about.getPage(), i);
    }
    tsr::test::click (about.getTab (3));
    EXPECT_FALSE (about.isVisible());
    EXPECT_EQ (about.getTab (3).getButtonText(), "CLOSE  X");
}

TEST_F (AboutPagesTest, AClickOnTheDimmedAreaClosesAndOneOnTheCardDoesNot)
{
    // 1400 by 900: a 1060 by 640 card at (170, 130).
    ASSERT_EQ (about.getCard(), juce::Rectangle<int> (170, 130, 1060, 640));
    struct Case
    {
        juce::Point<float> at;
        bool staysOpen;
    };
    constexpr std::array<Case, 5> cases{{
        {{700.0f, 600.0f}, true},   // the card's empty paper
        {{171.0f, 131.0f}, true},   // its corner
        {{160.0f, 450.0f}, false},  // left of it
        {{700.0f, 790.0f}, false},  // below it
        {{1229.0f, 769.0f}, true},  // its far corner
    }};
    for (const auto& c : cases)
    {
        // A case that closed the overlay would leave it hidden for the next one, so each starts by
        // showing it again.
        about.setVisible (true);
        about.mouseDown (pressAt (about, c.at));
        EXPECT_EQ (about.isVisible(), c.staysOpen) << c.at.toString();
    }
}

TEST_F (AboutPagesTest, AnotherTextPageShowsFromItsTop)
{
    // A small editor: the licences page, whose list of linked components is shorter on Linux
    // than on Windows, scrolls too.
    about.setBounds (0, 0, 700, 420);
    about.setPage (2);
    about.getViewport().setViewPosition (0, 200);
    // If the page did not scroll, the position would be 0 all along and the check after the page
    // change would prove nothing.
    ASSERT_GT (about.getViewport().getViewPositionY(), 0) << "the licences page must be taller than its viewport";
    about.setPage (1);
    EXPECT_EQ (about.getViewport().getViewPositionY(), 0);
    EXPECT_EQ (about.getViewport().getViewedComponent(), &about.getTextPage (1));
}

TEST_F (AboutPagesTest, TheTextPagesHoldTheirPairsAndTheirHeightIsMeasuredOnLayout)
{
    EXPECT_EQ (about.getTextPage (1).getPairs().size(), 17u);
    EXPECT_EQ (about.getTextPage (2).getPairs().size(), 4u);
    const auto content = about.getContent();
    // Measured from the card at (170, 130): 48 in from each side gives 1060 - 96 = 964, and 80
    // above with 34 below gives 640 - 114 = 526.
    EXPECT_EQ (content, juce::Rectangle<int> (218, 210, 964, 526));
    for (int page : {1, 2})
    {
        auto& text = about.getTextPage (page);
        // The text is 20 narrower than the content, 944 here, and its height has to be measured at
        // that width because the lines wrap by it.
        EXPECT_EQ (text.getWidth(), content.getWidth() - 20);
        EXPECT_EQ (text.getHeight(), (int)std::ceil (text.heightFor ((float)text.getWidth())));
        // A lower bound that grows with the pairs: at least 516 for the 17 of page 1 and 126 for
        // the 4 of page 2. It catches a height measured before the text was there.
        EXPECT_GT (text.getHeight(), 6 + 30 * (int)text.getPairs().size());
    }
    // The viewport gives up the lowest 34 of the content's height, which leaves 492.
    EXPECT_EQ (about.getViewport().getBounds(), content.withHeight (content.getHeight() - 34));
    EXPECT_EQ (about.getCheckKey().getBounds(), juce::Rectangle<int> (218, 610, 230, 34));
}

// The card keeps 30 at the sides and 35 above and below until it reaches 1060 by 640. When the
// tabs no longer fit, ABOUT narrows first and LEGAL only once ABOUT is at 0; LICENCES and CLOSE
// keep their widths.
TEST_F (AboutPagesTest, ASmallEditorShrinksTheCardAndSqueezesAboutFirst)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> card;
        std::array<int, 4> tabWidths; // ABOUT, LEGAL, LICENCES, CLOSE
    };
    // At 700 the four full tabs need 572 of the card's 640 and fit. At 600 the card is 540 wide,
    // so ABOUT drops from 92 to 54; at 440 it is 380 wide, so ABOUT goes to 0 and LEGAL from 176
    // to 72.
    const std::array<Case, 4> cases{{
        {1400, 900, {170, 130, 1060, 640}, {92, 176, 196, 108}},
        {700, 500, {30, 35, 640, 430}, {92, 176, 196, 108}},
        {600, 400, {30, 35, 540, 330}, {54, 176, 196, 108}},
        {440, 300, {30, 35, 380, 230}, {0, 72, 196, 108}},
    }};
    for (const auto& c : cases)
    {
        about.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (about.getCard(), c.card) << c.width;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (about.getTab (i).getWidth(), c.tabWidths[(size_t)i]) << c.width << " tab " << i;
        // CLOSE stays flush with the card's right edge at every size, so the squeeze never pushes
        // it off the card.
        EXPECT_EQ (about.getTab (3).getRight(), c.card.getRight());
    }
}

} // namespace
