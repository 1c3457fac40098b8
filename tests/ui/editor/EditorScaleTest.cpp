// The size the editor opens at, the scale it keeps, and how far a host may resize it.
#include "EditorTestSupport.h"

#include <array>
#include <cmath>

namespace
{
using tsr::test::EditorFixture;

using EditorScaleTest = EditorFixture;

// Each case opens a fresh editor on the same processor and checks the whole chain: the chosen
// scale, the rounded window size, the chassis transform, and that opening leaves the settings
// alone. For 1366 x 768 the height decides: 0.88 x 768 / 900 = 0.7509 is below 0.92 x 1366 / 1400
// = 0.8977.
TEST_F (EditorScaleTest, OpeningSizeFollowsTheMainDisplayOrTheStoredScale)
{
    // min(1, 0.92 w / 1400, 0.88 h / 900), 0.9 without a display, a stored scale clamped to
    // 0.6..1.6; size = scale x 1400 by 900, rounded.
    struct Case
    {
        int displayWidth, displayHeight; // 0: no display known
        float stored;                    // below 0: no "scale" property
        float scale;
        int width, height;
    };
    constexpr std::array<Case, 7> cases{{
        {1920, 1080, -1.0f, 1.0f, 1400, 900},
        {1366, 768, -1.0f, 0.7509f, 1051, 676},
        {0, 0, -1.0f, 0.9f, 1260, 810},
        {1024, 600, -1.0f, 0.6f, 840, 540}, // 0.5867 clamped up
        {1920, 1080, 2.0f, 1.6f, 2240, 1440},
        {1920, 1080, 0.3f, 0.6f, 840, 540},
        {1366, 768, 1.25f, 1.25f, 1750, 1125},
    }};
    for (const auto& c : cases)
    {
        // The display and the "scale" property outlive a case, so both are cleared first;
        // otherwise the 0 x 0 case would still see the previous display.
        machine.display.reset();
        if (c.displayWidth > 0)
            machine.display = juce::Rectangle<int> (0, 0, c.displayWidth, c.displayHeight);
        settings().removeProperty ("scale", nullptr);
        if (c.stored >= 0.0f)
            settings().setProperty ("scale", c.stored, nullptr);

        auto& e = open();
        EXPECT_NEAR (e.getScale(), c.scale, 1.0e-4) << c.displayWidth << " " << c.stored;
        EXPECT_EQ (e.getWidth(), c.width) << c.displayWidth << " " << c.stored;
        EXPECT_EQ (e.getHeight(), c.height) << c.displayWidth << " " << c.stored;
        // The transform follows the rounded width, not the exact scale: 1051 / 1400 = 0.7507,
        // while getScale() keeps 0.7509.
        EXPECT_NEAR (e.getChassis().getTransform().mat00, c.width / 1400.0f, 1.0e-6);
        EXPECT_EQ (e.getChassis().getBounds(), juce::Rectangle<int> (0, 0, 1400, 900));
        EXPECT_EQ (e.getGrainOverlay().getBounds(), e.getLocalBounds());
        if (c.stored < 0.0f)
            EXPECT_FALSE (settings().hasProperty ("scale")) << "opening wrote the scale";
        else
            EXPECT_FLOAT_EQ ((float)settings()["scale"], c.stored) << "opening rewrote the scale";
        // open() builds the new editor before it lets go of the old one, so without this reset two
        // editors would be alive at once.
        editor.reset();
    }
}

TEST_F (EditorScaleTest, ResizingStoresTheNewScale)
{
    auto& e = open();
    // 1050 / 1400 and 675 / 900 are both 0.75, so the two axes agree on the scale.
    e.setSize (1050, 675);
    EXPECT_FLOAT_EQ (e.getChassis().getTransform().mat00, 0.75f);
    EXPECT_FLOAT_EQ (e.getChassis().getTransform().mat11, 0.75f);
    EXPECT_FLOAT_EQ (e.getScale(), 0.75f);
    EXPECT_FLOAT_EQ ((float)settings()["scale"], 0.75f);

    // UI SIZE on the project page stores "scale" itself; the editor only follows.
    e.getProjectPanel().onScaleChange (1.2f);
    EXPECT_EQ (e.getWidth(), 1680);
    EXPECT_EQ (e.getHeight(), 1080);
    EXPECT_FLOAT_EQ (e.getScale(), 1.2f);
    // Still the 0.75 from setSize(): a resize that comes through onScaleChange is not written
    // back.
    EXPECT_FLOAT_EQ ((float)settings()["scale"], 0.75f);

    // 5.0 is clamped to 1.6, which gives 1.6 x 1400 = 2240 by 1.6 x 900 = 1440.
    e.getProjectPanel().onScaleChange (5.0f);
    EXPECT_EQ (e.getWidth(), 2240);
    EXPECT_EQ (e.getHeight(), 1440);
}

TEST_F (EditorScaleTest, HostResizesStayWithinTheLimitsAtTheFixedAspect)
{
    // What a host asks for, and what the editor's constrainer allows.
    struct Case
    {
        int askedWidth, askedHeight;
        int width, height;
    };
    // The order matters, because one editor runs through all cases and each starts from the size
    // the last one left. From 1050 x 675 the request for 1400 x 700 moves the width by 350 and the
    // height by 25, so the width is kept and the height becomes 1400 x 900 / 1400 = 900.
    constexpr std::array<Case, 4> cases{{
        {400, 300, 840, 540},
        {3000, 2000, 2240, 1440},
        {1050, 675, 1050, 675},
        {1400, 700, 1400, 900}, // the larger move leads
    }};
    auto& e = open();
    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1400.0 / 900.0);
    EXPECT_EQ (constrainer->getMinimumWidth(), 840);
    EXPECT_EQ (constrainer->getMinimumHeight(), 540);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2240);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1440);
    EXPECT_TRUE (e.isResizable());
    for (const auto& c : cases)
    {
        e.setBoundsConstrained ({0, 0, c.askedWidth, c.askedHeight});
        EXPECT_NEAR (e.getWidth(), c.width, 1) << c.askedWidth;
        EXPECT_NEAR (e.getHeight(), c.height, 1) << c.askedWidth;
        // Compared with the width actually reached, since one pixel of allowed rounding is already
        // 0.0007 of scale, more than this tolerance.
        EXPECT_NEAR ((float)settings()["scale"], e.getWidth() / 1400.0f, 1.0e-4);
    }
}

} // namespace
