#pragma once

#include "VoiceClock.h"
#include "VoiceTrigger.h"
#include "engine/dsp/DcBlocker.h"
#include "engine/dsp/DspMath.h"
#include "engine/dsp/Svf.h"
#include "engine/dsp/WideVectors.h"
#include "engine/sample/SampleAsset.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace tsr
{
namespace dsp
{
class SincTables;
}

/** The targets of one block: playback rate (RESAMPLE), read speed and grain pitch
    (STRETCH), the mip level and sinc table that keep the read alias-free, and the output
    gains. */
struct VoiceRates
{
    double rate = 1.0;
    double speed = 1.0;
    double pitch = 1.0;
    int level = 0;
    int table = 0;
    double levelScale = 1.0; // 1 / 2^level
    float gainL = 1.0f;
    float gainR = 1.0f;
    bool finite = true; // false when the pitch is not finite: the voice falls silent
};

/** One note of one sample: a region played forwards or backwards with an optional loop, at a
    pitch made of the sample's tune, the pad's tuning, the bank tune and a per-note offset,
    through one of three converter characters (CLEAN windowed sinc, VINTAGE 16-bit linear,
    LO-FI 12-bit drop-sample on its own clock), or through the grain stretcher that keeps
    pitch and speed apart. Shaped by an analog-style envelope, region fades and anti-click
    ramps, panned, and added into a stereo pair.

    Threads: prepare runs while audio is stopped; start, render, advance, noteOff and fadeOut
    run on the one audio thread that owns the voice (the engine's or the offline render's).
    None of them allocates or locks. The voice holds a counted reference to its asset while it
    plays, so the asset outlives the note, and drops it on the audio thread when the note ends:
    whoever replaces a pad's sample keeps its own reference until the message thread frees it,
    so the voice's is never the last. The voice reads the pad's parameter row afresh every
    block, so knob moves act on sounding notes. Constructing a voice builds the shared sinc
    tables, so no audio thread ever does. */
class Voice
{
public:
    Voice();

    void prepare (double newSampleRate) noexcept;
    void start (const VoiceTrigger& trigger, const float* padParams, const VoiceClock& clock) noexcept;

    /** Adds n frames into left and right; nothing when idle. */
    void render (float* left, float* right, int n, const float* padParams, const VoiceClock& clock) noexcept;

    VoiceRates computeRates (const float* padParams, const VoiceClock& clock, double minRatio) const noexcept;

    /** Moves the play position (the read head when stretching) by step source frames in the
        play direction and applies the loop; false once a non-looping voice passes its end.
        Inline, as the render loop calls it every frame. */
    bool advance (double step) noexcept
    {
        double& p = stretch ? readPos : position;
        p += direction * step;
        if (loops())
        {
            if (direction > 0 ? p >= loopEnd : p < loopStart)
                wrapIntoLoop (p);
            return true;
        }
        return direction > 0 ? p < regionEnd - 1 : p > regionStart;
    }

    void noteOff() noexcept;
    void fadeOut() noexcept;

    struct Envelope
    {
        int stage = 0; // 0 off, 1 attack, 2 decay, 3 sustain, 4 release
        float level = 0.0f;
        float attackCoef = 0.0f;
        float decayCoef = 0.0f;
        float releaseCoef = 0.0f;
        float sustain = 1.0f;
    };

    struct Grain
    {
        bool active = false;
        double grainPos = 0.0; // full-rate source frames
        double grainEnd = 1.0e30;
        int age = 0;
        int fadeInLength = 1;
        int fadeOutStart = -1;
        int fadeOutLength = 1;
    };

    SampleAsset::Ptr asset;
    int state = 0; // 0 idle, 1 playing, 2 fast fade-out
    int pad = -1;
    int noteId = -1;
    std::uint64_t allocationStamp = 0;
    bool held = false;
    bool oneShot = false;
    bool raw = false;
    double sampleRate = 44100.0;
    int regionStart = 0, regionEnd = 0, loopStart = 0, loopEnd = 0;
    int loopMode = 0; // 0 OFF, 1 FWD, 2 PING-PONG
    bool reverse = false;
    double position = 0.0;
    double travelled = 0.0;
    int direction = 1;
    int loopCrossfade = 0;
    float regionFadeIn = 1.0f, regionFadeOut = 1.0f; // region fades in source frames
    int engine = 0;                                  // 0 CLEAN, 1 VINTAGE, 2 LO-FI
    float velocityGain = 1.0f, levelDrift = 1.0f;
    float pitchOffset = 0.0f, driftCents = 0.0f;
    float attackScale = 1.0f, decayScale = 1.0f;
    Envelope envelope;
    float killGain = 1.0f, killStep = 0.0f;
    double rate = 1.0, speed = 1.0, pitch = 1.0;
    double glideCoef = 0.01;
    float gainL = 1.0f, gainR = 1.0f, gainCoef = 0.0f;
    std::array<dsp::Svf, 4> filters; // [0], [1] left; [2], [3] right
    std::array<dsp::DcBlocker, 2> dcBlockers;
    double phase = 1.0, step = 26040.0 / 44100.0; // LO-FI converter clock
    float previousL = 0.0f, previousR = 0.0f, currentL = 0.0f, currentR = 0.0f;

    std::array<Grain, 4> grains;
    bool stretch = false;
    bool transientSync = false;
    bool similaritySearch = false;
    bool sineFades = false;
    double readPos = 0.0;
    double currentPitch = 1.0;
    int grainSize = 2048, hop = 1024, grainFade = 1024, hopCountdown = 1024;
    int transientIndex = 0;
    bool sourceEnded = false;

    int clickLength = 32;

    /** Where the voice is in its sample, for the pad's playhead. */
    double playhead() const noexcept { return stretch ? readPos : position; }

    /** The converters, as the pad's engine parameter numbers them. */
    static constexpr int clean = 0, vintage = 1, lofi = 2;

    /** Full scale of the converters' quantisers. */
    static constexpr float vintageSteps = 32767.0f;
    static constexpr float lofiSteps = 2047.0f;
    static constexpr double lofiClock = 26040.0;

    static float quantise (float x, float steps) noexcept
    {
        return dsp::roundHalfAway (std::clamp (x, -1.0f, 1.0f) * steps) * (1.0f / steps);
    }

private:
    template <int Engine, bool Stretch>
    void renderFrames (float* left, float* right, int n, bool gliding) noexcept;

    /** The CLEAN resampling loop compiled for AVX2 (call it only where useWideVectors() said
        yes): the sinc read in 256-bit registers, inlined, with the plain form's bits. */
    TSR_WIDE_VECTORS void renderFramesWide (float* left, float* right, int n, bool gliding) noexcept;

    /** The same loop compiled for AVX2 with FMA (call it only where useFusedVectors() said
        yes): the sinc read's blends and products, the gain, glide and envelope recursions,
        the seam crossfade and the mix each round once where the other forms round twice. */
    TSR_FUSED_VECTORS void renderFramesFused (float* left, float* right, int n, bool gliding) noexcept;

    /** The body of every form, inlined into each. */
    template <int Engine, bool Stretch, dsp::VectorForm Form>
    [[gnu::always_inline]] void renderFramesAs (float* left, float* right, int n, bool gliding) noexcept;

    /** What a block's frames fade by: the region fades' reciprocal lengths, whether the voice
        fades out towards its region's end (it does not loop) and whether it crossfades at its
        loop seam. */
    struct Fades
    {
        float inScale, outScale;
        bool out, seam;
    };

    /** Frames from i on while nothing but the read position moves (no glide, no fade, no
        kill, settled gains, the envelope holding or releasing, away from the loop's seam and,
        for a voice that Ends at its region's end, away from that end's fade); returns the
        first frame it did not render. */
    template <int Engine, dsp::VectorForm Form, bool Ends>
    [[gnu::always_inline]] int renderSteadyFrames (float* left, float* right, int i, int n,
                                                   const Fades& fades) noexcept;

    template <int Engine, dsp::VectorForm Form>
    [[gnu::always_inline]] void readResampled (double at, float& left, float& right) const noexcept;

    template <int Engine>
    [[gnu::always_inline]] void colour (float& left, float& right) noexcept;

    bool nearSeam (double at) const noexcept;
    void wrapIntoLoop (double& p) noexcept;

    bool lofiFrame (float& left, float& right) noexcept;
    bool stretchFrame (float& left, float& right) noexcept;
    void setUpStretch (const float* padParams) noexcept;
    double grainEndLimit (double x) const noexcept;
    void startGrain (double x, int fade, bool atTransient) noexcept;
    double alignToGrain (const Grain& youngest, double u, double limit) const noexcept;
    void fadeOutGrains (int fade) noexcept;
    int transientsUpTo (double x) const noexcept;

    void readEnvelopeTimes (const float* padParams) noexcept;
    void setEnvelopeTimes (float attackMs, float decayMs, float sustainLevel, float releaseMs) noexcept;
    void useLevel (const VoiceRates& rates) noexcept;
    bool loops() const noexcept { return loopMode != 0 && loopEnd - loopStart > 2; }
    void stop() noexcept;

    const dsp::SincTables* sincTables; // built by the constructor, on the constructing thread
    VoiceRates target;
    const float* levelLeft = nullptr;
    const float* levelRight = nullptr;
    int levelFrames = 0;
    bool stereo = false;
};

} // namespace tsr
