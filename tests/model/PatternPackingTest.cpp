/*
 * Checks that packEvent, unpackEvent and isValidWord agree on one 64-bit word per note, with
 * out-of-range fields clamped on the way in.
 */
#include "engine/model/PatternStore.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

namespace tsr
{
namespace
{
struct PackCase
{
    NoteEvent given;
    NoteEvent stored;
};

// Each field is clamped on its own: below its range to the lower end, above it to the upper.
constexpr std::array packCases{
    PackCase{{-5, 0, 200, false}, {0, 1, 127, false}},
    PackCase{{5000000, 240, 100, false}, {4194303, 240, 100, false}},
    PackCase{{4194303, 1048575, 127, true}, {4194303, 1048575, 127, true}},
    PackCase{{4194304, 1048576, 128, false}, {4194303, 1048575, 127, false}},
    PackCase{{0, 1, 1, false}, {0, 1, 1, false}},
    PackCase{{960, -3, 0, true}, {960, 1, 1, true}},
    PackCase{{INT_MIN, INT_MIN, INT_MIN, false}, {0, 1, 1, false}},
    PackCase{{INT_MAX, INT_MAX, INT_MAX, true}, {4194303, 1048575, 127, true}},
};

// The word layout: start in bits 0-21, length 22-41, velocity 42-48, muted 49, valid 63.
PatternWord wordOf (const NoteEvent& e)
{
    // Nothing is masked here, so e must already be in range; the casts come before the shifts
    // because a 32-bit int cannot be shifted by 42.
    return (PatternWord{1} << 63) | (PatternWord (e.muted ? 1 : 0) << 49) | (PatternWord (e.velocity) << 42) |
           (PatternWord (e.length) << 22) | PatternWord (e.start);
}

TEST (PatternWordPacking, ClampsEachFieldAndKeepsTheLayout)
{
    for (const auto& c : packCases)
    {
        SCOPED_TRACE (testing::Message() << "start " << c.given.start << " length " << c.given.length
                                         << " velocity " << c.given.velocity);
        const auto word = packEvent (c.given);

        EXPECT_EQ (word, wordOf (c.stored));
        EXPECT_TRUE (isValidWord (word));
        // Bit 63 is the sign bit, so a valid word read as a signed number is negative.
        EXPECT_LT (static_cast<std::int64_t> (word), 0);
        EXPECT_EQ (unpackEvent (word), c.stored);
    }
}

TEST (PatternWordPacking, FreeAndUnflaggedWordsAreNotValid)
{
    EXPECT_FALSE (isValidWord (0));
    // The fields stay in range and only the flag is taken away, so its absence alone must make the
    // word invalid.
    EXPECT_FALSE (isValidWord (packEvent ({10, 20, 30, false}) & ~(PatternWord{1} << 63)));
}
} // namespace
} // namespace tsr
