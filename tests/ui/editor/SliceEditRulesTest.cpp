// The pure rules under slice and TRIM editing: what a typed SOURCE BPM means, where an Up /
// Down step lands, when grid lines are drawn, and the four clamps of the region values.
#include "ui/editors/SliceEditRules.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using namespace tsr::ui;

TEST (SliceEditRulesTest, SourceBpmTexts)
{
    struct Case
    {
        const char* text;
        bool accepted;
        double bpm;
    };
    constexpr std::array<Case, 10> cases{{
        {"29.9", false, 0.0},  // below 30
        {"301", false, 0.0},   // above 300
        {"auto", true, 0.0},   // automatic
        {" AuTo ", true, 0.0}, // any case, blanks around
        {"0", true, 0.0},      // 0 or less: automatic
        {"-5", true, 0.0},
        {"120abc", true, 120.0}, // letters after the number are dropped
        {"30", true, 30.0},
        {"300", true, 300.0},
        {"97.5", true, 97.5},
    }};
    for (const auto& c : cases)
    {
        const auto bpm = parseSourceBpm (c.text);
        EXPECT_EQ (bpm.has_value(), c.accepted) << c.text;
        if (bpm.has_value())
        {
            EXPECT_DOUBLE_EQ (*bpm, c.bpm) << c.text;
        }
    }
}

TEST (SliceEditRulesTest, MarkerSteppingClampsAndSelectionWraps)
{
    // selected, delta, count -> index
    constexpr std::array<std::array<int, 4>, 9> cases{{
        {0, 1, 3, 1},
        {2, 1, 3, 2},   // past the last stays on the last
        {0, -1, 3, 0},  // before the first stays on the first
        {-1, 1, 3, 0},  // no selection: the first going forward
        {-1, -1, 3, 2}, // no selection: the last going back
        {5, 1, 3, 0},   // a selection no longer valid counts as none
        {5, -1, 3, 2},
        {1, -1, 3, 0},
        {0, 1, 0, -1}, // no markers
    }};
    for (const auto& c : cases)
        EXPECT_EQ (steppedMarkerIndex (c[0], c[1], c[2]), c[3]) << c[0] << " " << c[1] << " " << c[2];
}

TEST (SliceEditRulesTest, GridLineThresholds)
{
    struct Case
    {
        double step, visibleStart, visibleEnd, perPixel;
        size_t lines;
        double first;
    };
    constexpr std::array<Case, 9> cases{{
        {4.0, 0.0, 400.0, 0.1, 0, 0.0}, // a step of 4 frames or less: none
        {4.5, 0.0, 45.0, 0.01, 0, 0.0}, // above 4, but a pixel counts as a frame at least
        {7.0, 0.0, 70.0, 0.1, 10, 0.0},
        {600.0, 0.0, 6000.0, 100.0, 0, 0.0},   // exactly 6 pixels apart: none
        {700.0, 0.0, 7000.0, 100.0, 10, 0.0},  // 7 pixels apart
        {60.0, 0.0, 600.0, 0.5, 10, 0.0},      // below a frame per pixel counts as one
        {100.0, 250.0, 600.0, 1.0, 4, 200.0},  // starts on the line at or before the view
        {10.0, 0.0, 100000.0, 1.0, 2000, 0.0}, // at most 2000
        {100.0, -0.0, 300.0, 1.0, 3, 0.0},
    }};
    for (const auto& c : cases)
    {
        const auto lines = sliceGridLines (0, c.step, c.visibleStart, c.visibleEnd, c.perPixel);
        EXPECT_EQ (lines.size(), c.lines) << c.step << " " << c.perPixel;
        if (!lines.empty())
        {
            EXPECT_EQ (lines.front(), c.first) << c.step;
        }
    }
    // From the range start, lines before frame 0 left out.
    const auto offset = sliceGridLines (150, 100.0, 0.0, 400.0, 1.0);
    EXPECT_EQ (offset, (std::vector<double>{50.0, 150.0, 250.0, 350.0}));
}

TEST (SliceEditRulesTest, TheFourClampsOfTrim)
{
    // Region 1000..5000, loop 2000..3000, length 8000.
    struct Case
    {
        int which, value, first, second;
    };
    constexpr std::array<Case, 12> cases{{
        {0, 500, 500, 5000},
        {0, 4990, 4968, 5000}, // start stays 32 before the end
        {1, 1010, 1000, 1032}, // end at least start + 32
        {1, 9000, 1000, 8000}, // end at most the length
        {1, 6000, 1000, 6000},
        {2, 500, 1000, 3000},  // loop start not before the region start
        {2, 2995, 2984, 3000}, // loop start stays 16 before the loop end
        {2, 2500, 2500, 3000},
        {3, 2005, 2000, 2016}, // loop end at least loop start + 16
        {3, 6000, 2000, 5000}, // loop end at most the region end
        {3, 4000, 2000, 4000},
        {0, 0, 0, 5000},
    }};
    for (const auto& c : cases)
        EXPECT_EQ (clampedRegionEdit (c.which, c.value, 1000, 5000, 2000, 3000, 8000),
                   std::make_pair (c.first, c.second))
            << c.which << " " << c.value;
}
} // namespace
