// The CURSOR arrows and the DATA wheel with SHIFT on a focused pad parameter: each kind of
// parameter moves by one step a person can see. A quarter of a whole-unit step would round
// straight back, so a semitone, a choice or a switch moves by its whole unit.
#include "EditorTestSupport.h"
#include "engine/model/PadParamRules.h"
#include "ui/look/PadParamFocus.h"

#include <array>

namespace
{
using tsr::test::EditorFixture;

struct Kind
{
    const char* id;
    float from;
    float right; // after one CURSOR right
    float left;  // after one CURSOR left from `from`
};

// TUNE -36..36 in semitones; FINE -100..100 cents, continuous: a quarter of 0.004 of its
// 200 cents is 0.2 cents; "loopmode" is a three-way choice; "reverse" on/off.
constexpr std::array<Kind, 4> kinds{{
    {"tune", 0.0f, 1.0f, -1.0f},
    {"fine", 0.0f, 0.2f, -0.2f},
    {"loopmode", 1.0f, 2.0f, 0.0f},
    {"reverse", 0.0f, 1.0f, 0.0f},
}};

class CursorNudgeTest : public EditorFixture
{
protected:
    float focusOn (const char* id, float value)
    {
        const int index = tsr::paramIndexForId (id);
        processor->padTable.setParam (0, index, value);
        editor->setFocus (tsr::ui::padParamFocus (*editor, index));
        return index;
    }

    float valueOf (const char* id) { return processor->padTable.param (0, tsr::paramIndexForId (id)); }
};

TEST_F (CursorNudgeTest, CursorRightAndLeftMoveEachKindByOneVisibleStep)
{
    open();
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.id);
        focusOn (kind.id, kind.from);
        editor->cursorPressed (1);
        EXPECT_NEAR (valueOf (kind.id), kind.right, 1.0e-4f);
        focusOn (kind.id, kind.from);
        editor->cursorPressed (3);
        EXPECT_NEAR (valueOf (kind.id), kind.left, 1.0e-4f);
    }
}

TEST_F (CursorNudgeTest, DataWheelWithShiftMovesWholeUnitsAndQuartersOfContinuousSteps)
{
    open();
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.id);
        focusOn (kind.id, kind.from);
        editor->nudgeFocus (1, true);
        EXPECT_NEAR (valueOf (kind.id), kind.right, 1.0e-4f);
    }
    // Without SHIFT a continuous parameter moves a whole focus step: 0.004 of 200 cents.
    focusOn ("fine", 0.0f);
    editor->nudgeFocus (1, false);
    EXPECT_NEAR (valueOf ("fine"), 0.8f, 1.0e-4f);
}

TEST_F (CursorNudgeTest, CursorUpAndDownWalkThePadsOfTheBankAndWrap)
{
    open();
    struct Walk
    {
        int from, direction, to;
    };
    constexpr std::array<Walk, 4> walks{{{16, 0, 31}, {31, 2, 16}, {20, 2, 21}, {20, 0, 19}}};
    for (const auto& walk : walks)
    {
        editor->selectPad (walk.from);
        editor->cursorPressed (walk.direction);
        EXPECT_EQ (editor->selectedPad(), walk.to) << walk.from << " " << walk.direction;
    }
}

TEST_F (CursorNudgeTest, NoFocusNoChange)
{
    open();
    const float before = valueOf ("tune");
    editor->cursorPressed (1);
    editor->nudgeFocus (1, false);
    EXPECT_EQ (valueOf ("tune"), before);
}

} // namespace
