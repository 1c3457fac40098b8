// The pads' places: cells of a 4 by 4 block counted from the bottom-left pad, a face inside each
// cell below its label strip, and a hit rectangle 6 px around the face.
#include "EditorTestSupport.h"
#include "ui/panels/PadGrid.h"

namespace
{
struct GridFixture : tsr::test::EditorFixture
{
    tsr::test::RecordingServices services{*processor};
    tsr::ui::PadGrid grid{services};
    GridFixture() { grid.setBounds (0, 0, 484, 484); } // area 470: cells 107 x 107, label 17
};

using PadGridGeometryTest = GridFixture;

TEST_F (PadGridGeometryTest, FacesFollowTheCellsFromTheBottomLeft)
{
    struct Case
    {
        int position;
        juce::Rectangle<int> face;
    };
    // x0 = 7 + c * 121, y0 = 7 + (3 - r) * 121; face = (x0 + 5, y0 + 22, 97, 80).
    const Case cases[] = {{0, {12, 392, 97, 80}},
                          {3, {375, 392, 97, 80}},
                          {12, {12, 29, 97, 80}},
                          {15, {375, 29, 97, 80}},
                          {5, {133, 271, 97, 80}}};
    for (const auto& c : cases)
        EXPECT_EQ (grid.padFaceBounds (c.position), c.face) << "position " << c.position;
}

TEST_F (PadGridGeometryTest, HitTestingFindsThePadOfTheActiveBank)
{
    struct Case
    {
        juce::Point<int> at;
        int bank;
        int pad;
    };
    const Case cases[] = {
        {{60, 430}, 0, 0},   // bottom-left
        {{420, 430}, 0, 3},  // bottom-right
        {{60, 60}, 0, 12},   // top-left
        {{420, 60}, 1, 31},  // top-right of bank B
        {{6, 430}, 0, 0},    // the hit rectangle reaches 6 px beyond the face
        {{5, 430}, 0, -1},   // one more is outside
        {{60, 10}, 0, -1},   // in the label strip above the top row
        {{114, 430}, 0, 0},  // between two faces: the left one's last column
        {{118, 430}, 0, -1}, // in the gap
    };
    for (const auto& c : cases)
    {
        processor->padTable.setActiveBank (c.bank);
        EXPECT_EQ (grid.padAt (c.at), c.pad) << c.at.toString();
    }
}

TEST_F (PadGridGeometryTest, TinyGridKeepsTwelvePixelHitRectangles)
{
    grid.setBounds (0, 0, 60, 60); // cells of 1 x 1 px
    EXPECT_EQ (grid.hitBounds (0).getWidth(), 12);
    EXPECT_EQ (grid.hitBounds (0).getHeight(), 12);
    EXPECT_EQ (grid.padFaceBounds (0).getWidth(), 0);
}
} // namespace
