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
            NarrowVectorsScope nested;
            EXPECT_FALSE (useWideVectors());
        }
        EXPECT_FALSE (useWideVectors());
    }
    EXPECT_EQ (useWideVectors(), before);
    allowWideVectors (true);
    EXPECT_EQ (useWideVectors(), wideVectorsAvailable());
}
} // namespace
} // namespace tsr::dsp
