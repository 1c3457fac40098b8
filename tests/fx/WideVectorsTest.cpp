/*
 * Checks the switches that choose between plain, wide and fused vector code. Scope objects turn
 * forms off for a block and put the earlier setting back on leaving it, so expectations hang on
 * what the processor offers.
 */
#include "engine/dsp/WideVectors.h"

#include <gtest/gtest.h>

namespace tsr::dsp
{
namespace
{
TEST (WideVectors, ScopeTurnsTheWideFormsOffAndRestoresThem)
{
    const bool before = useWideVectors();
    EXPECT_TRUE (!before || wideVectorsAvailable());
    {
        NarrowVectorsScope narrow;
        EXPECT_FALSE (useWideVectors());
        {
            // The inner scope starts with the wide forms already off, so its end must leave them
            // off, not switch them on.
            NarrowVectorsScope nested;
            EXPECT_FALSE (useWideVectors());
        }
        EXPECT_FALSE (useWideVectors());
    }
    EXPECT_EQ (useWideVectors(), before);
    // Permission is not enough by itself: without processor support the answer stays false.
    allowWideVectors (true);
    EXPECT_EQ (useWideVectors(), wideVectorsAvailable());
}
TEST (WideVectors, FusedFormsNeedTheWideOnesAndTheirOwnSwitch)
{
    EXPECT_TRUE (!fusedVectorsAvailable() || wideVectorsAvailable());
    EXPECT_EQ (vectorForm(), fusedVectorsAvailable() ? VectorForm::fused
                             : wideVectorsAvailable() ? VectorForm::wide
                                                      : VectorForm::plain);
    {
        UnfusedVectorsScope unfused;
        EXPECT_FALSE (useFusedVectors());
        EXPECT_EQ (useWideVectors(), wideVectorsAvailable());
        EXPECT_EQ (vectorForm(), wideVectorsAvailable() ? VectorForm::wide : VectorForm::plain);
    }
    {
        // Turning the wide forms off turns the fused ones off with them.
        NarrowVectorsScope narrow;
        EXPECT_FALSE (useFusedVectors());
        EXPECT_EQ (vectorForm(), VectorForm::plain);
    }
    EXPECT_EQ (useFusedVectors(), fusedVectorsAvailable());
}
} // namespace
} // namespace tsr::dsp
