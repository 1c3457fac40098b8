#pragma once

namespace tsr::dsp
{

/** Static make-up gain of a drive model at a linear drive: the RMS of a -12 dBFS reference
    sine over the RMS of that sine after the model's curve, so a -12 dBFS programme keeps its
    level whatever the drive. CRISP and MULTIBAND compensate per band and get 1. Pure and
    allocation-free; the drive module calls it once per block. */
float driveCompensation (int model, float drive) noexcept;

/** The same measure for the bands of MULTIBAND (0 low, 1 mid, 2 top) and the articulation
    band of CRISP (3); drives below 1 count as 1. */
float bandCompensation (int type, float drive) noexcept;

} // namespace tsr::dsp
