#include "MidiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The message thread rewrites bindings, pad notes and learn states while the audio thread
// dispatches. Without a lock, every slot the audio thread reads is a whole word: each call
// that reaches the sink is exactly one of the bindings the editor ever stored.

namespace tsr
{
namespace
{
using namespace test;

// Two families of bindings on controller 20: family A drives pad parameters 0..9 of pad 1,
// family B host parameters 0..9. A torn word would mix them: a pad parameter of pad 2, an
// index of 10 or more, or a host parameter sent with a pad.
MidiMapping::Binding familyBinding (int family, int i)
{
    if (family == 0)
        return {Source::controlChange, -1, 20, Mode::absolute, {TargetKind::padParam, i, 1}};
    return {Source::controlChange, -1, 20, Mode::relative, {TargetKind::hostParam, i, -1}};
}

TEST (ConcurrentEdit, TheAudioThreadSeesWholeBindingsOnly)
{
    MidiMapping mapping;
    std::atomic<bool> stop{false};
    const auto message = cc (0, 20, 65);

    std::thread audio (
        [&]
        {
            RecordingSink sink;
            while (!stop.load())
            {
                sink.count = 0;
                mapping.handleMidi (message, sink);
                for (int c = 0; c < std::min (sink.count, RecordingSink::capacity); ++c)
                {
                    const auto& call = sink.calls[(size_t)c];
                    ASSERT_LT (call.index, 10);
                    if (call.kind == SinkCall::padParam)
                    {
                        ASSERT_EQ (call.pad, 1);
                        ASSERT_FALSE (call.relative);
                    }
                    else
                    {
                        ASSERT_EQ (call.kind, SinkCall::hostParam);
                        ASSERT_TRUE (call.relative);
                        ASSERT_FLOAT_EQ (call.delta, 0.00625f);
                    }
                }
            }
        });

    for (int round = 0; round < 400; ++round)
    {
        for (int i = 0; i < 10; ++i)
            mapping.addBinding (familyBinding (round % 2, i));
        if (round % 10 == 0)
            mapping.readState (mapping.writeState());
        if (round % 7 == 0)
            mapping.reset();
        for (int i = 0; i < 10; i += 2)
            mapping.removeBinding (familyBinding ((round + 1) % 2, i).target);
        mapping.startBulkPadNoteLearn (round % 416);
        mapping.cancelLearn();
    }

    stop = true;
    audio.join();
}

// Learning completes on the audio thread while the editor restarts and cancels learns: a
// capture either lands whole or not at all, and never re-arms a learn that was cancelled.
TEST (ConcurrentEdit, LearnRacesWithCancel)
{
    MidiMapping mapping;
    std::atomic<bool> stop{false};

    std::thread audio (
        [&]
        {
            RecordingSink sink;
            int note = 0;
            while (!stop.load())
            {
                mapping.handleMidi (noteOn (0, note), sink);
                note = (note + 1) % 128;
            }
        });

    for (int round = 0; round < 2000; ++round)
    {
        mapping.startBulkPadNoteLearn ((round * 5) % 416);
        if (round % 3 == 0)
            mapping.startPadNoteLearn (round % 416);
        mapping.cancelLearn();
        ASSERT_FALSE (mapping.isLearning()) << round;
    }

    stop = true;
    audio.join();

    for (const auto& padNote : mapping.padNotes)
        ASSERT_TRUE (padNote.load() >= -1 && padNote.load() <= 127);
}

} // namespace
} // namespace tsr
