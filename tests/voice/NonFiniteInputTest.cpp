#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace tsr
{
namespace
{
using namespace test::voice;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr std::array nonFinite{nan, inf, -inf};

struct Setup
{
    int engine;
    float timeMode;
};
constexpr std::array setups{Setup{0, 0.0f}, Setup{1, 0.0f}, Setup{2, 0.0f},
                            Setup{0, 1.0f}, Setup{1, 1.0f}, Setup{2, 1.0f}};

bool sameSignal (const Stereo& a, const Stereo& b)
{
    return a.left == b.left && a.right == b.right;
}

/** A looping note on the poisoned asset, so that only the input under test can end it. */
ParamRow loopingPad (const Setup& setup)
{
    return padParams()
        .set ("engine", (float)setup.engine)
        .set ("timemode", setup.timeMode)
        .set ("loopmode", 1.0f)
        .set ("veltostart", 0.5f)
        .set ("drift", 0.5f);
}

// A pitch that is not a number has no place to read from: the sample's own tune, the
// trigger's pitch offset or a bank tune that is not finite leaves the voice silent and idle,
// and nothing outside the sample's guard frames is read (the wild index would crash the test
// or put a NaN into the output).
TEST (NonFiniteInput, ANonFinitePitchSilencesTheVoice)
{
    PoisonedAsset poisoned (6000, 2);
    enum Source
    {
        sampleTune,
        pitchOffset,
        bankTune
    };
    for (const auto source : {sampleTune, pitchOffset, bankTune})
        for (const float value : nonFinite)
            for (const auto& setup : setups)
            {
                const auto context = ::testing::Message()
                                     << "source " << source << ", value " << value << ", engine "
                                     << setup.engine << ", time mode " << setup.timeMode;
                std::array<float, 26> bankTunes{};
                VoiceClock clock = defaultClock;
                clock.bankTunes = bankTunes.data();
                poisoned.asset->tune = source == sampleTune ? value : 0.0f;
                auto trigger = triggerFor (poisoned.asset);
                trigger.pitchOffset = source == pitchOffset ? value : 0.0f;
                bankTunes[0] = source == bankTune ? value : 0.0f;
                const auto params = loopingPad (setup);

                Voice voice;
                voice.prepare (engineRate);
                test::runOnAudioThread ([&] { voice.start (trigger, params.data(), clock); });
                const auto out = render (voice, params, 2048, nullptr, clock);
                EXPECT_EQ (voice.state, 0) << context;
                EXPECT_EQ (test::fx::peakOf (out.left) + test::fx::peakOf (out.right), 0.0f) << context;
            }
    poisoned.asset->tune = 0.0f;
}

// A bank tune that turns non-finite while a note sounds ends the note within its 6 ms fast
// fade, without reading outside the sample and without a NaN in the output.
TEST (NonFiniteInput, APitchTurningNonFiniteMidNoteFadesTheVoiceOut)
{
    PoisonedAsset poisoned (6000, 2);
    for (const float value : nonFinite)
        for (const auto& setup : setups)
        {
            std::array<float, 26> bankTunes{};
            VoiceClock clock = defaultClock;
            clock.bankTunes = bankTunes.data();
            const auto params = loopingPad (setup);
            Voice voice;
            voice.prepare (engineRate);
            test::runOnAudioThread ([&] { voice.start (triggerFor (poisoned.asset), params.data(), clock); });
            const auto before = render (voice, params, 1024, nullptr, clock);
            ASSERT_NE (voice.state, 0);
            ASSERT_GT (test::fx::peakOf (before.left), 0.01f);

            bankTunes[0] = value;
            int ended = -1;
            const auto after = render (voice, params, 4800, &ended, clock, 64);
            EXPECT_TRUE (test::fx::allFinite (after.left) && test::fx::allFinite (after.right))
                << value << " engine " << setup.engine << " time mode " << setup.timeMode;
            EXPECT_GE (ended, 0) << value << " engine " << setup.engine << " time mode " << setup.timeMode;
            EXPECT_LE (ended, (int)(0.006 * engineRate) + 64);
        }
}

// A pad parameter that is not finite reads as the low end of its range: the note sounds
// exactly as with the low end set, from the start and when the value changes mid-note.
TEST (NonFiniteInput, ANonFiniteParameterReadsAsItsLowEnd)
{
    constexpr std::array ids{"volume",     "pan",      "tune",   "fine",    "attack",   "decay",
                             "sustain",    "release",  "fadein", "fadeout", "veltovol", "velcurve",
                             "veltostart", "speed",    "srcbpm", "drift",   "engine",   "loopmode",
                             "reverse",    "playmode", "grain",  "timemode"};
    PoisonedAsset poisoned (6000, 2);
    poisoned.asset->bpm = 100.0f;
    for (const auto* id : ids)
    {
        const float low = padParamTable[(size_t)dsp::padParamRow (id)].min;
        for (const auto& setup : setups)
        {
            const auto base = loopingPad (setup).set ("sync", 1.0f);
            auto lowRow = base;
            lowRow.set (id, low);
            const auto expected = play (triggerFor (poisoned.asset, 0.6f), lowRow, 3000);
            for (const float value : nonFinite)
            {
                auto row = base;
                row.set (id, value);
                const auto out = play (triggerFor (poisoned.asset, 0.6f), row, 3000);
                EXPECT_TRUE (sameSignal (out, expected)) << id << " = " << value << ", engine "
                                                         << setup.engine << ", time mode " << setup.timeMode;
            }

            // Turned non-finite while the note sounds: only the live parameters are read again,
            // so the rest of the note sounds as if the low end had been set at that moment.
            const auto liveNote = [&] (float laterValue)
            {
                Voice voice;
                voice.prepare (engineRate);
                test::runOnAudioThread (
                    [&] { voice.start (triggerFor (poisoned.asset, 0.6f), base.data(), defaultClock); });
                render (voice, base, 1024);
                auto later = base;
                later.set (id, laterValue);
                return render (voice, later, 2048);
            };
            const auto expectedLive = liveNote (low);
            for (const float value : nonFinite)
                EXPECT_TRUE (sameSignal (liveNote (value), expectedLive))
                    << id << " = " << value << " mid-note, engine " << setup.engine << ", time mode "
                    << setup.timeMode;
        }
    }
}

// The trigger's own numbers: a velocity that is not finite is velocity 0, and attack or
// decay scales that are not finite leave the envelope at the parameters' low ends; the note
// plays finite and the envelope still ends it after a note-off.
TEST (NonFiniteInput, NonFiniteTriggerValuesReadAsTheirLowEnds)
{
    PoisonedAsset poisoned (6000, 2);
    for (const auto& setup : setups)
    {
        const auto params = loopingPad (setup).set ("veltovol", 1.0f).set ("veltostart", 1.0f);
        const auto silentHit = play (triggerFor (poisoned.asset, 0.0f), params, 3000);
        for (const float value : nonFinite)
        {
            EXPECT_TRUE (sameSignal (play (triggerFor (poisoned.asset, value), params, 3000), silentHit))
                << "velocity " << value << ", engine " << setup.engine << ", time mode " << setup.timeMode;

            auto trigger = triggerFor (poisoned.asset);
            trigger.attackScale = value;
            trigger.decayScale = value;
            Voice voice;
            voice.prepare (engineRate);
            test::runOnAudioThread ([&] { voice.start (trigger, params.data(), defaultClock); });
            const auto held = render (voice, params, 2048);
            voice.noteOff();
            int ended = -1;
            const auto released = render (voice, params, 48000, &ended);
            EXPECT_TRUE (test::fx::allFinite (held.left) && test::fx::allFinite (released.left))
                << "scales " << value << ", engine " << setup.engine;
            EXPECT_GT (test::fx::peakOf (held.left), 0.01f)
                << "scales " << value << ", engine " << setup.engine;
            EXPECT_GE (ended, 0) << "scales " << value << ", engine " << setup.engine;
        }
    }
}

} // namespace
} // namespace tsr
