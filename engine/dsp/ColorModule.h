#pragma once

#include "AntiAliasedCurve.h"
#include "DcBlocker.h"
#include "FxModule.h"
#include "GuardedDelayLine.h"
#include "OnePoleLowpass.h"
#include "PinkNoise.h"
#include "RandomDrift.h"
#include "Svf.h"
#include "WideVectors.h"

#include <array>
#include <cstdint>

namespace tsr::dsp
{

/** Slot 4: a vintage signal path. Input transformer (only the lows saturate), even harmonics,
    output-stage bandwidth, a reduced-resolution converter with ladder-DAC bit errors, a tape
    transport with wow and flutter, a noise floor that follows the signal, a summing amplifier,
    an air shelf with a soft harmonic lift, and an output trim.

    Every module draws its own component tolerances and bit errors from its chain's id, so
    two pads never sound exactly alike, yet a render repeats exactly. */
class ColorModule final : public FxModule
{
public:
    /** Internal settings that the four macros and twelve details resolve into. */
    struct Settings
    {
        float transformerDrive = 0.0f;  // dB
        float transformerCorner = 0.0f; // Hz
        float even = 0.0f;
        float hfRolloff = 0.0f; // Hz
        float bits = 24.0f;
        float dacError = 0.0f;
        float converterDrive = 0.0f; // dB
        float airFrequency = 0.0f;   // Hz
        float airShelf = 0.0f;       // dB
        float airHarmonics = 0.0f;
        float wow = 0.0f;
        float flutter = 0.0f;
        float noise = 0.0f;
        float tolerance = 0.0f;
        float character = 0.0f; // summing-amp drive
        float output = 0.0f;    // dB
    };

    static constexpr int numBits = 24;

    /** The random component values of one channel. */
    struct Spread
    {
        std::array<float, numBits> bitErrors{};
        std::array<float, 2> tolerances{};
    };

    explicit ColorModule (int chainId);

    /** Folds the macros into the details; also called by the editor to display them. */
    static Settings& resolveMacros (Settings& out, const float* padParams) noexcept;

    void prepare (double sampleRate, int maxBlock) override;
    void reset() override;
    void process (float* left, float* right, int n, const float* padParams,
                  const FxTransport* transport) override;

    /** Two chains' plain paths (no converter, no transport modulation, no noise floor, the air
        harmonics on in both or in neither) run as one loop, the two chains on the lanes of one
        vector; anything else declines. */
    bool processPair (FxModule& partner, const FxPairSide& a, const FxPairSide& b, int n) override;

    const Spread& spread (int channel) const noexcept { return channels[(size_t)channel].spread; }
    std::uint32_t driftSeed() const noexcept { return seedForDrift; }

private:
    struct Channel
    {
        Spread spread;
        OnePoleLowpass transformer;
        Svf hfRolloff, airShelf, airHighpass;
        std::array<float, numBits> bitWeights{};
        float gain = 1.0f;
        float previousTransformer = 0.0f;
        AntiAliasedCurve converterCurve, summingCurve;
        float inputMeanSquare = 1.0e-6f, outputMeanSquare = 1.0e-6f, matchGain = 1.0f;
        float noiseEnvelope = 0.0f;
        DcBlocker dcBlocker;
        GuardedDelayLine transport;
        PinkNoise noise;
    };

    struct Block;
    struct ConverterLanes;
    struct Front;
    void setupChannel (Channel& c, const Settings& s, int bitCount) noexcept;

    /** The block's settings from the pad's row; changes nothing. */
    Block makeBlock (const float* padParams) const noexcept;
    /** The first block's modulation and both channels' coefficients for the block. */
    void beginBlock (const Block& b) noexcept;
    /** Whether the block runs the path processPair pairs. */
    bool pairable (const Block& b) const noexcept;

    /** The samples of one block, both channels on the lanes of one vector. */
    void run (float* left, float* right, int n, const Block& b) noexcept;
    /** run compiled for AVX2 with FMA. */
    TSR_FUSED_VECTORS void runFused (float* left, float* right, int n, const Block& b) noexcept;
    template <bool Fused>
    void runAs (float* left, float* right, int n, const Block& b) noexcept;

    /** The pairable path of two modules at once: a's channels on lanes 0 and 1, b's on 2 and 3;
        plain, or compiled for AVX2 with FMA. */
    static void runPair (ColorModule& a, ColorModule& b, const FxPairSide& sideA, const FxPairSide& sideB, int n,
                         const Block& blockA, const Block& blockB) noexcept;
    TSR_FUSED_VECTORS static void runPairFused (ColorModule& a, ColorModule& b, const FxPairSide& sideA,
                                                const FxPairSide& sideB, int n, const Block& blockA,
                                                const Block& blockB) noexcept;
    template <bool Fused>
    static void runPairAs (ColorModule& a, ColorModule& b, const FxPairSide& sideA, const FxPairSide& sideB, int n,
                           const Block& blockA, const Block& blockB) noexcept;

    std::array<Channel, 2> channels;
    RandomDrift wow, flutter;
    float flutterPhase = 0.0f;
    std::uint32_t seedForDrift = 0;
    float modulation = 0.0f, modulationCoefficient = 0.0f;
    float noiseCoefficient = 0.0f, matchCoefficient = 0.0f;
    double sampleRate = 44100.0;
    bool primed = false;
};

} // namespace tsr::dsp
