#pragma once

#include "FloatLanes.h"

namespace tsr::dsp
{

/** The reverb network's three running sums of its eight damped line outputs, in the lines'
    order as one line after another would add them: lane 0 the plain sum, lane 1 the left
    output (alternate signs), lane 2 the right one (signs in pairs), lane 3 a spare. Lines 0..3
    come in `lower`, 4..7 in `upper`. Shared by both forms of the network's loop, so their
    sums cannot drift apart. */
namespace reverbLineSums
{
constexpr float signsL[8]{1, -1, 1, -1, 1, -1, 1, -1};
constexpr float signsR[8]{1, 1, -1, -1, 1, 1, -1, -1};

template <int lane>
inline FloatLanes splatLane (FloatLanes v) noexcept
{
    return __builtin_shuffle (v, IntLanes{lane, lane, lane, lane});
}

template <int line>
inline FloatLanes addLine (FloatLanes sums, FloatLanes lines) noexcept
{
    constexpr FloatLanes signs{1.0f, signsL[line], signsR[line], 0.0f};
    return sums + splatLane<line % 4> (lines) * signs;
}
} // namespace reverbLineSums

inline FloatLanes sumReverbLines (FloatLanes lower, FloatLanes upper) noexcept
{
    using namespace reverbLineSums;
    FloatLanes sums = splatLane<0> (lower) + FloatLanes{0.0f, -0.0f, -0.0f, -0.0f};
    sums = addLine<1> (sums, lower);
    sums = addLine<2> (sums, lower);
    sums = addLine<3> (sums, lower);
    sums = addLine<4> (sums, upper);
    sums = addLine<5> (sums, upper);
    sums = addLine<6> (sums, upper);
    return addLine<7> (sums, upper);
}

} // namespace tsr::dsp
