#pragma once

#include "DcBlocker.h"
#include "FxModule.h"
#include "OnePoleLowpass.h"
#include "Svf.h"
#include "WideVectors.h"

#include <array>

namespace tsr::dsp
{

/** Slot 2: a stereo-linked compressor with five models.

    GLUE      optical leveller; feedback detector, two-stage programme-dependent recovery.
    PUNCH     feedback compressor driven into a fixed threshold.
    DENSITY   feed-forward; compresses above the threshold and lifts quiet material below it.
    CRISP     feed-forward; holds its attack off after an onset and lifts the onset's mids.
    CHARACTER feedback, variable ratio, with harmonics and a top roll-off that grow with
              the reduction.

    The largest reduction of the last block (dB) is reported for the pad's meter. */
class CompModule final : public FxModule
{
public:
    enum Model
    {
        glue = 0,
        punch,
        density,
        crisp,
        character
    };

    void prepare (double sampleRate, int maxBlock) override;
    void reset() override;
    void process (float* left, float* right, int n, const float* padParams,
                  const FxTransport* transport) override;
    float getGainReduction() override { return meter; }

    /** GLUE beside GLUE runs as one loop, the two chains on the lanes of one vector; other
        models, where the processor has AVX2 with FMA, run their loops as one, frame by frame. */
    bool processPair (FxModule& partner, const FxPairSide& a, const FxPairSide& b, int n) override;

private:
    struct Block
    {
        int model = glue;
        int ratio = 0;
        float amount = 0.0f;
        float emphasis = 0.0f;
        float mix = 1.0f;
        float attackMs = 0.5f;
        float releaseMs = 250.0f;
        float makeup = 1.0f;
    };

    struct GlueLanes;
    struct ModelLanes;

    /** The block's settings from the pad's row, and the set-up process makes before its model
        runs: the detector filters, the first block's smoothers, a model change. Running it
        twice for one block leaves what running it once does. */
    Block beginBlock (const float* padParams) noexcept;

    void setGlueScale (float scale) noexcept;
    void clearModelState() noexcept;

    /** The block's model: runModelAs, plain or compiled for AVX2 with FMA (only where
        useFusedVectors() says yes), with every per-sample step inlined into it. */
    void runModel (float* left, float* right, int n, const Block& b) noexcept;
    TSR_FUSED_VECTORS void runModelFused (float* left, float* right, int n, const Block& b) noexcept;
    void runModelAs (float* left, float* right, int n, const Block& b) noexcept;

    /** The GLUE set-up of a block; true where the plain detector serves (no emphasis, and
        glueIsBounded). */
    bool beginGlue (const float* left, const float* right, int n, const Block& b) noexcept;
    /** Whether the block's inputs and the GLUE loop's state are finite and small enough that
        no step of the loop can overflow. */
    bool glueIsBounded (const float* left, const float* right, int n) const noexcept;
    /** The GLUE loop over two modules: a's frames and state on lanes 0 and 1, b's on 2 and 3. */
    template <bool PlainDetector>
    static void runGlueAs (CompModule& a, CompModule& b, const FxPairSide& sideA, const FxPairSide& sideB,
                           int n, const Block& blockA, const Block& blockB) noexcept;
    static void runGluePair (CompModule& a, CompModule& b, const FxPairSide& sideA, const FxPairSide& sideB,
                             int n, const Block& blockA, const Block& blockB, bool plainDetector) noexcept;
    TSR_FUSED_VECTORS static void runGluePairFused (CompModule& a, CompModule& b, const FxPairSide& sideA,
                                                    const FxPairSide& sideB, int n, const Block& blockA,
                                                    const Block& blockB, bool plainDetector) noexcept;

    /** One model of one module over a block, a frame at a time, so that a loop can run another
        module's model beside it: set up from the module and the block's settings as the model's
        own loop sets up, then step (i, left, right) for frame i in turn and finish (n) to store
        the state. `kind` numbers the models, GLUE twice (with the plain detector, then
        without). */
    template <int model, bool plainDetector = false>
    struct Steps;
    struct ModelSteps;
    /** body (steps) with the steps of block's model over module (GLUE's with the plain
        detector where plainDetector). */
    template <typename Body>
    static void withSteps (CompModule& module, const Block& block, bool plainDetector, Body&& body) noexcept;
    /** Two modules' models in one loop, frame by frame, each side's steps as its own loop takes
        them, for sides whose models cannot share vector lanes: while one waits on its feedback,
        the other runs. Compiled for AVX2 with FMA; only where useFusedVectors() says yes. */
    TSR_FUSED_VECTORS static void runModelsTogetherFused (CompModule& a, CompModule& b, const FxPairSide& sideA,
                                                          const FxPairSide& sideB, int n, const Block& blockA,
                                                          const Block& blockB, bool plainA, bool plainB) noexcept;

    double sampleRate = 44100.0;

    // Fixed envelope shares, 1 − exp (−1 / (τ r)), named after τ.
    float share0m8 = 0.0f, share8m = 0.0f, share10m = 0.0f, share600m = 0.0f, share5s = 0.0f, share5m = 0.0f,
          share20m = 0.0f, share0m3 = 0.0f, share12m = 0.0f, share60m = 0.0f, share4m = 0.0f;

    // GLUE recovery (60 ms, 1.2 s and 15 s, each times the release scale).
    float glueScale = 1.0f;
    float glueMediumRelease = 0.0f, glueSlowRelease = 0.0f, glueMemoryRelease = 0.0f;

    // Detector state.
    float glueFast = 0.0f, glueMedium = 0.0f, glueSlow = 0.0f, glueMemory = 0.0f;
    float peakEnv = 0.0f, meanSquare = 0.0f, levelEnv = 0.0f;
    float crispFast = 0.0f, crispSlow = 0.0f, onset = 0.0f;
    int holdCounter = 0;
    float reduction = 0.0f; // dB, of the last sample
    float gainState = 0.0f; // dB
    int lastModel = -1;
    std::array<float, 2> detectorInput{};
    float meter = 0.0f;

    std::array<OnePoleLowpass, 2> emphasisLowpass, detectorLowpass, toneLowpass;
    std::array<Svf, 2> contourLow, contourHigh, contourLowMid;
    std::array<DcBlocker, 2> dcBlockers;

    float mixValue = 0.0f, mixCoefficient = 0.0f;
    float makeupValue = 0.0f, makeupCoefficient = 0.0f;
    bool primed = false;
};

} // namespace tsr::dsp
