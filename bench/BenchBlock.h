#pragma once

// The sample rate, the block and the number of pads that most benchmarks run at.
inline constexpr double rate = 48000.0;
inline constexpr int frames = 512;
inline constexpr int numPads = 16;
