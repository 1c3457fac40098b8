// The processor's one region gesture: what ends it and what it records. Pad 0 plays a sample of
// 48000 frames with the region 0 .. 10000; source A and source B stand for two panels.
#include "EditFixture.h"

#include <array>
#include <functional>

namespace
{
using tsr::EditHistory::clear;

class RegionGestureTest : public tsr::test::EditFixture
{
protected:
    RegionGestureTest()
    {
        processor->padTable.setPadSample (0, memoryAsset (48000), 0, 10000);
        clear (history());
    }

    juce::UndoManager& history() { return processor->getUndoManager(); }
    tsr::RegionGesture& gesture() { return processor->regionGesture; }
    int end() const { return processor->padTable.row (0).regionEnd.load(); }
    void moveEnd (const void* source, int to, double nowMs)
    {
        gesture().touch (source, 0, nowMs);
        processor->padTable.setRegion (0, 0, to);
    }

    const int a = 0, b = 0; // their addresses are the two sources
};

// A's move to 9000 is open when something else happens; A's step is recorded first, from 10000,
// and the step after it starts at 9000.
TEST_F (RegionGestureTest, WhatComesNextEndsAnOpenGestureFirst)
{
    struct Case
    {
        const char* name;
        std::function<void()> next;
        const char* steps; // newest first
    };
    const std::array<Case, 4> cases{{
        {"a move from another source", [this] { moveEnd (&b, 8000, 1.0); }, "Trim|Trim"},
        {"a new gesture from the same source", [this] { gesture().open (&a, 0, 1.0); }, "Trim"},
        {"another step",
         [this] { processor->padEdits.setPadSample (1, memoryAsset (100), 0, 0, -1, "Sample to pad", true); },
         "Sample to pad|Trim"},
        {"an undo", [this] { tsr::EditHistory::undo (history()); }, ""},
    }};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor->padTable.setRegion (0, 0, 10000);
        clear (history());
        moveEnd (&a, 9000, 0.0);
        c.next();
        gesture().end ("Trim");
        EXPECT_EQ (history().getUndoDescriptions().joinIntoString ("|"), juce::String (c.steps));
        while (tsr::EditHistory::undo (history()))
        {
        }
        EXPECT_EQ (end(), 10000);
        ASSERT_TRUE (history().canRedo());
        ASSERT_TRUE (history().redo()) << "the first step is A's";
        EXPECT_EQ (end(), 9000);
    }
}

TEST_F (RegionGestureTest, AHeldGestureOutlastsItsPauseUntilLetGo)
{
    moveEnd (&a, 9000, 0.0);
    gesture().endIfPaused (700.0);
    EXPECT_TRUE (gesture().isOpenFrom (&a)) << "at 700 ms";
    gesture().hold();
    gesture().endIfPaused (5000.0);
    EXPECT_TRUE (gesture().isPending()) << "held";
    moveEnd (&a, 8000, 5000.0);
    gesture().letGo();
    EXPECT_FALSE (gesture().isPending());
    EXPECT_EQ (history().getUndoDescriptions().joinIntoString ("|"), "Trim");

    // A burst nobody holds goes on when a hand lets go elsewhere, and ends after its pause.
    moveEnd (&b, 7000, 6000.0);
    gesture().letGo();
    EXPECT_TRUE (gesture().isOpenFrom (&b));
    gesture().endIfPaused (6701.0);
    EXPECT_FALSE (gesture().isPending());
    EXPECT_EQ (history().getUndoDescriptions().joinIntoString ("|"), "Trim|Trim");
}

} // namespace
