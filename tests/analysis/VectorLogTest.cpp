#include "engine/analysis/VectorLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tsr
{
namespace
{
// The library logarithm is the reference, over the range the onset envelope feeds it
// (1 + 100 × a magnitude) and beyond.
TEST (VectorLog, AgreesWithTheLibraryLogarithm)
{
    std::vector<float> in;
    for (float x = 1.0f; x < 1.0e20f; x *= 1.0001f)
        in.push_back (x);
    for (const float x :
         {1.0e-30f, 0.001f, 0.5f, 0.70710677f, 0.99999994f, 1.4142135f, 1.4142137f, 2.0f, 3.4e38f})
        in.push_back (x);

    std::vector<float> out (in.size());
    naturalLogs (in.data(), out.data(), (int)in.size());

    for (size_t i = 0; i < in.size(); ++i)
    {
        const auto reference = std::log (in[i]);
        const auto ulp = std::max (std::abs (std::nextafter (reference, 1.0e30f) - reference), 1.0e-7f);
        ASSERT_LE (std::abs (out[i] - reference), 2.0f * ulp) << in[i];
    }
    EXPECT_EQ (out[0], 0.0f);
}

} // namespace
} // namespace tsr
