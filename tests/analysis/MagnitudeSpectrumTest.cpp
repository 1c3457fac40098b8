/*
 * Feeds identical noise, an offset sine and an impulse to the spectrum class and to a reference
 * transform at several sizes, compares bins 0 to size / 2, then checks that the input buffer is
 * unchanged.
 */
#include "engine/analysis/MagnitudeSpectrum.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace tsr
{
namespace
{
// JUCE's own frequency-only transform is the reference: same magnitudes, rounding aside.
TEST (MagnitudeSpectrum, MatchesTheFullSizeTransform)
{
    for (const int order : {3, 4, 5, 11, 12})
    {
        const int size = 1 << order;
        // One object serves all three signals, so state left over from an earlier perform() would
        // show in the next comparison.
        MagnitudeSpectrum spectrum (order);
        ASSERT_EQ (spectrum.size(), size);

        for (const int signal : {0, 1, 2})
        {
            // JUCE transforms in place and needs 2 x size floats, though only the first half holds
            // samples.
            std::vector<float> reference ((size_t)size * 2, 0.0f);
            uint32_t state = 0x2468aceu;
            for (int i = 0; i < size; ++i)
            {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                const auto noise = (float)state / 2147483648.0f - 1.0f;
                const auto tone = (float)std::sin (0.37 * i) + 0.25f;
                // The impulse has magnitude 1 in every bin; index 3 fits even the smallest size,
                // 8.
                reference[(size_t)i] = signal == 0 ? noise : signal == 1 ? tone : (i == 3 ? 1.0f : 0.0f);
                spectrum.input()[i] = reference[(size_t)i];
            }

            // Saved now because the reference transform overwrites its buffer.
            const std::vector<float> written (reference.begin(), reference.begin() + size);
            juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (reference.data(), true);
            const auto* magnitudes = spectrum.perform();

            float largest = 0.0f;
            for (int k = 0; k <= size / 2; ++k)
                largest = std::max (largest, reference[(size_t)k]);
            // Rounding error scales with the strongest bin, so the tolerance does too: a peak of
            // 100 allows 2.0e-4.
            for (int k = 0; k <= size / 2; ++k)
                ASSERT_NEAR (magnitudes[k], reference[(size_t)k], 2.0e-6f * largest)
                    << order << " " << signal << " " << k;

            // The transform works on copies: the samples it was given are still there.
            for (int i = 0; i < size; ++i)
                ASSERT_EQ (spectrum.input()[i], written[(size_t)i]) << order << " " << signal << " " << i;
        }
    }
}

} // namespace
} // namespace tsr
