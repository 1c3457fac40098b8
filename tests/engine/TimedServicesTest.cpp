#include "EngineTestSupport.h"

#include <cmath>

namespace tsr::test::engine
{
namespace
{

// Note repeat, the metronome, the count-in and the audition bus, observed from outside: MIDI
// out for the notes, the rendered audio for the clicks.
class TimedServices : public EngineFixture
{
protected:
    struct Note
    {
        std::int64_t frame;
        bool on;
        bool operator== (const Note&) const = default;
    };

    /** Renders blocks and collects the MIDI out notes with their frames from the start. */
    void collectNotes (int blocks, const std::function<void (int)>& beforeBlock = {})
    {
        for (int b = 0; b < blocks; ++b)
        {
            if (beforeBlock)
                beforeBlock (b);
            guardedBlock();
            for (const auto m : midiOut)
            {
                const auto msg = m.getMessage();
                if (msg.isNoteOnOrOff())
                    notes.push_back ({rendered + m.samplePosition, msg.isNoteOn()});
            }
            rendered += blockSize;
        }
    }

    /** Renders frames into `audio` (the left channel), in blocks. */
    void renderAudio (int frames, const std::function<void (std::int64_t)>& beforeBlock = {})
    {
        for (int done = 0; done < frames; done += blockSize)
        {
            if (beforeBlock)
                beforeBlock (rendered);
            guardedBlock();
            audio.insert (audio.end(), left.begin(), left.begin() + blockSize);
            rendered += blockSize;
        }
    }

    /** Frames where sound starts after exact silence. */
    std::vector<std::int64_t> onsets() const
    {
        std::vector<std::int64_t> found;
        for (size_t i = 0; i < audio.size(); ++i)
            if (audio[i] != 0.0f && (i == 0 || audio[i - 1] == 0.0f))
                found.push_back ((std::int64_t)i);
        return found;
    }

    float peakAfter (std::int64_t frame, int frames = 60) const
    {
        float p = 0.0f;
        for (auto i = frame; i < std::min<std::int64_t> (frame + frames, (std::int64_t)audio.size()); ++i)
            p = std::max (p, std::abs (audio[(size_t)i]));
        return p;
    }

    void countIn (const SampleAsset::Ptr& asset, double bpm, int beats)
    {
        EngineCommand c;
        c.kind = EngineCommand::countInAudition;
        c.asset = asset.get();
        c.end = asset->length;
        c.bpm = bpm;
        c.count = beats;
        ASSERT_TRUE (engine.pushCommand (c));
    }

    /** Checks clicks (a click's first sample is sin 0, so sound starts one frame later)
        and their accents. */
    void expectClicks (const std::vector<std::int64_t>& frames, const std::vector<bool>& accents)
    {
        const auto found = onsets();
        ASSERT_GE (found.size(), frames.size());
        for (size_t k = 0; k < frames.size(); ++k)
        {
            SCOPED_TRACE (testing::Message() << "click " << k << " at " << frames[k]);
            EXPECT_EQ (found[k], frames[k] + 1);
            const float p = peakAfter (found[k]);
            if (accents[k])
                EXPECT_GT (p, 0.38f);
            else
                EXPECT_TRUE (p > 0.25f && p < 0.305f) << p;
        }
    }

    std::vector<Note> notes;
    std::vector<float> audio;
    std::int64_t rendered = 0;
};

TEST (NoteRepeatDivisions, TableOfBeats)
{
    constexpr std::array<std::pair<int, double>, 6> cases{
        {{0, 0.125}, {1, 1.0 / 6.0}, {2, 0.25}, {9, 1.5}, {11, 4.0}, {-3, 0.125}}};
    for (const auto& [division, beats] : cases)
        EXPECT_DOUBLE_EQ (SamplerEngine::noteRepeatBeats (division), beats) << division;
    EXPECT_DOUBLE_EQ (SamplerEngine::noteRepeatBeats (40), 4.0);
}

// 1/16 at 120 BPM and 48 kHz: a repeat every 6000 frames, each 3000 long, from the first
// sixteenth after the block of the press; releasing the pad ends them.
TEST_F (TimedServices, NoteRepeatSixteenthsAt120)
{
    load (0, sineAsset (96000));
    engine.midiOut.store (true);
    engine.noteRepeat.store (true);
    engine.noteRepeatDiv.store (2);
    push (EngineCommand::noteOn, 0);
    collectNotes (50);
    push (EngineCommand::noteOff, 0);
    collectNotes (30);

    const std::vector<Note> expected{{0, true},     {6000, true},  {9000, false},  {12000, true},
                                     {15000, false}, {18000, true}, {21000, false}, {24000, true},
                                     {25600, false}};
    EXPECT_EQ (notes, expected);
}

TEST_F (TimedServices, SwitchingNoteRepeatOffEndsTheRepeatsAtTheNextBlock)
{
    load (0, sineAsset (96000));
    engine.midiOut.store (true);
    engine.noteRepeat.store (true);
    engine.noteRepeatDiv.store (2);
    push (EngineCommand::noteOn, 0);
    collectNotes (24, [this] (int b) {
        if (b == 14) // 7168 frames: the repeat of 6000 sounds, its note-off waits for 9000
            engine.noteRepeat.store (false);
    });
    const std::vector<Note> expected{{0, true}, {6000, true}, {14 * blockSize, false}};
    EXPECT_EQ (notes, expected);
}

// Four beats at 100 BPM and 44.1 kHz: clicks 26460 frames apart, the first accented, then
// the audition; a tempo of 500 counts at 400 BPM.
TEST_F (TimedServices, CountInClicksThenAuditions)
{
    struct Case
    {
        double bpm;
        std::int64_t beat;
    };
    for (const auto& c : {Case{100.0, 26460}, Case{500.0, 6615}})
    {
        SCOPED_TRACE (c.bpm);
        engine.prepare (44100.0, blockSize);
        audio.clear();
        rendered = 0;
        const auto sample = sineAsset (8000, 200.0);
        countIn (sample, c.bpm, 4);
        bool auditioning = false;
        std::int64_t auditionBlock = -1;
        renderAudio ((int)(5 * c.beat + 4 * blockSize), [&] (std::int64_t at) {
            if (!auditioning && (engine.auditionVoice (0).state != 0 || engine.auditionVoice (1).state != 0))
            {
                auditioning = true;
                auditionBlock = at - blockSize;
            }
        });
        expectClicks ({0, c.beat, 2 * c.beat, 3 * c.beat}, {true, false, false, false});
        ASSERT_GE (auditionBlock, 0);
        EXPECT_LE (auditionBlock, 4 * c.beat);
        EXPECT_GT (auditionBlock + blockSize, 4 * c.beat) << "the audition starts in the block of beat 5";
        const auto found = onsets();
        ASSERT_GE (found.size(), 5u);
        EXPECT_NEAR ((double)found[4], (double)(4 * c.beat), 2.0);
    }
}

// A panic, like an audition stop, cancels an armed count-in: no click and no audition later.
TEST_F (TimedServices, PanicCancelsAnArmedCountIn)
{
    const auto sample = sineAsset (8000, 200.0);
    countIn (sample, 120.0, 4);
    renderAudio (30000);
    EXPECT_EQ (engine.countInBeats.load(), 3);
    push (EngineCommand::panic);
    audio.clear();
    renderAudio (5 * 24000);
    for (auto f : onsets())
        EXPECT_LT (f, 5000) << "only the second click's ring-out may remain";
    EXPECT_EQ (engine.auditionVoice (0).state, 0);
    EXPECT_EQ (engine.auditionVoice (1).state, 0);
    EXPECT_EQ (engine.countInBeats.load(), 0);
}

// The metronome clicks every beat; the accent falls on the bar: every third beat with the
// host in 3/4, every fourth on the free-running counter while nothing plays.
TEST_F (TimedServices, MetronomeAccentsTheBar)
{
    engine.metronome.store (true);
    struct Case
    {
        bool host;
        std::vector<bool> accents;
    };
    // Stopped first, while the free-running counter of the fresh engine starts at 0.
    for (const auto& c : {Case{false, {true, false, false, false, true, false, false}},
                          Case{true, {true, false, false, true, false, false, true}}})
    {
        SCOPED_TRACE (c.host ? "host in 3/4" : "stopped");
        audio.clear();
        for (int b = 0; b < 7 * 24000 / blockSize + 1; ++b)
        {
            HostTransport t;
            t.hasInfo = c.host;
            t.isPlaying = c.host;
            t.bpm = 120.0;
            t.quarterNotesPerBar = 3.0;
            t.ppqPosition = (double)(b * blockSize) / 24000.0;
            guardedBlock (blockSize, t);
            audio.insert (audio.end(), left.begin(), left.begin() + blockSize);
        }
        expectClicks ({0, 24000, 48000, 72000, 96000, 120000, 144000}, c.accents);
    }
}

} // namespace
} // namespace tsr::test::engine
